// Text scanning shared by the strict mesh readers (MeshReaders.h): the words of a line,
// whole-token numbers, and messages that stay one line whatever the file holds.
#pragma once

#include "MeshReaders.h"
#include "MeshSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace host
{
namespace meshtext
{

constexpr long long kMaxCount = std::numeric_limits<Int32>::max();

// ' ', '\t', '\r', '\f' or '\v': every one at most ' ', so that most bytes take one comparison.
inline bool IsBlank(char c)
{
    constexpr std::uint64_t kBlanks = 1ULL << ' ' | 1ULL << '\t' | 1ULL << '\r' | 1ULL << '\f' | 1ULL << '\v';
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (kBlanks >> byte & 1) != 0;
}

inline bool IsBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlank);
}

// token for a message: quoted, cut short, non-printing bytes shown as '?', so that a message stays
// one line whatever the file holds.
inline std::string Quoted(std::string_view token)
{
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        out += c >= 32 && c < 127 ? char(c) : '?';
    }
    return out + (token.size() > kShown ? "...\"" : "\"");
}

inline std::string AtLine(std::size_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

inline std::string AtByte(std::size_t offset, const std::string& what)
{
    return "byte " + std::to_string(offset) + ": " + what;
}

// The whole of token as a decimal integer (an optional sign); false on anything else or overflow.
inline bool ParseInteger(std::string_view token, long long& value)
{
    // Most indices are a few plain digits.
    if (!token.empty() && token.size() <= 18)
    {
        long long digits = 0;
        std::size_t i = 0;
        for (; i < token.size() && unsigned(token[i] - '0') < 10; ++i)
            digits = digits * 10 + (token[i] - '0');
        if (i == token.size())
        {
            value = digits;
            return true;
        }
    }
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// A plain decimal [-]D+[.D*] of at most 15 significant digits and 22 decimals, as most mesh files
// write coordinates, read by one exact division: both operands are exact doubles, so the quotient
// is the correctly rounded value from_chars gives. False for any other form.
inline bool ParseShortDecimal(std::string_view token, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = token.data();
    const char* const end = p + token.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    const char* const digits = p;
    std::uint64_t mantissa = 0;
    for (; p != end && unsigned(*p - '0') < 10; ++p)
        mantissa = mantissa * 10 + unsigned(*p - '0');
    std::size_t count = std::size_t(p - digits);
    std::size_t decimals = 0;
    if (count == 0)
        return false;
    if (p != end && *p == '.')
        for (++p; p != end && unsigned(*p - '0') < 10; ++p, ++decimals)
            mantissa = mantissa * 10 + unsigned(*p - '0');
    count += decimals;
    if (p != end || count > 15 || decimals > 22)
        return false;
    const double magnitude = decimals ? double(mantissa) / kPowers[decimals] : double(mantissa);
    value = negative ? -magnitude : magnitude;
    return true;
}

// The whole of token as a real number (decimal, exponent, inf or nan allowed; a value beyond the
// double range reads as infinite, one below it as zero).
inline bool ParseReal(std::string_view token, double& value)
{
    if (ParseShortDecimal(token, value))
        return true;
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    if (result.ptr != end || begin == end)
        return false;
    if (result.ec == std::errc::result_out_of_range)
    {
        value = std::strtod(std::string(begin, end).c_str(), nullptr);
        return true;
    }
    return result.ec == std::errc();
}

// The words of one line, split at blanks.
class Words
{
public:
    Words() = default;
    explicit Words(std::string_view line) : _p(line.data()), _end(line.data() + line.size()) {}
    bool Next(std::string_view& word)
    {
        while (_p != _end && IsBlank(*_p))
            ++_p;
        if (_p == _end)
            return false;
        const char* start = _p;
        while (_p != _end && !IsBlank(*_p))
            ++_p;
        word = std::string_view(start, std::size_t(_p - start));
        return true;
    }
    // Words left, without taking them.
    std::size_t Left() const
    {
        Words copy = *this;
        std::size_t count = 0;
        for (std::string_view word; copy.Next(word);)
            ++count;
        return count;
    }

private:
    const char* _p = nullptr;
    const char* _end = nullptr;
};

// Grows items' capacity for MakeRoom: first to 64 KB worth (fewer small steps), then by doubling;
// past limit only when count needs it.
template <typename Items> [[gnu::noinline]] void GrowRoom(Items& items, std::size_t count, std::size_t limit)
{
    constexpr std::size_t kFirst = (std::size_t(64) << 10) / sizeof(typename Items::value_type);
    const std::size_t room = std::max(2 * items.capacity(), std::max(items.size() + count, kFirst));
    items.reserve(std::max(std::min(room, limit), items.size() + count));
}

// Room in items for count more, the whole never needing more than limit (a count the file
// declared): the capacity doubles with what was read, so that memory follows the items read and
// not the size the file claims; it stops at limit, so that a file true to its counts fills it
// exactly.
template <typename Items>
inline void MakeRoom(Items& items, std::size_t count,
                     std::size_t limit = std::numeric_limits<std::size_t>::max())
{
    if (items.capacity() - items.size() < count)
        GrowRoom(items, count, limit);
}

inline bool Push(RawMesh& raw, Int32 index, std::string& fault)
{
    if (Int64(raw.corners.size()) >= kMaxCount)
    {
        fault = "more than 2^31 - 1 polygon corners";
        return false;
    }
    MakeRoom(raw.corners, 1);
    raw.corners.push_back(index);
    return true;
}

inline void EndPolygon(RawMesh& raw)
{
    MakeRoom(raw.starts, 1);
    raw.starts.push_back(Int32(raw.corners.size()));
}

} // namespace meshtext
} // namespace host
