// Text scanning shared by the strict mesh readers (MeshReaders.h): lines and words with their
// line numbers, whole-token numbers, and messages that stay one line whatever the file holds.
#pragma once

#include "MeshReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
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
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The whole of token as a real number (decimal, exponent, inf or nan allowed; a value beyond the
// double range reads as infinite, one below it as zero).
inline bool ParseReal(std::string_view token, double& value)
{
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

inline bool IsFinite(const Vector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The lines of a text, numbered from 1, each without its '\n'.
class Lines
{
public:
    Lines(const char* begin, const char* end) : _p(begin), _end(end) {}
    // The next line; false at the end of the text.
    bool Next(std::string_view& line)
    {
        if (_p == _end)
            return false;
        const char* newline = static_cast<const char*>(std::memchr(_p, '\n', std::size_t(_end - _p)));
        const char* stop = newline ? newline : _end;
        line = std::string_view(_p, std::size_t(stop - _p));
        _p = newline ? newline + 1 : _end;
        _newline = newline != nullptr;
        ++_number;
        return true;
    }
    // The next line holding more than white space; false at the end of the text.
    bool NextFilled(std::string_view& line)
    {
        while (Next(line))
            if (!IsBlankText(line))
                return true;
        return false;
    }
    std::size_t Number() const { return _number; }
    const char* Rest() const { return _p; }
    bool EndedWithNewline() const { return _newline; }

private:
    const char* _p;
    const char* _end;
    std::size_t _number = 0;
    bool _newline = false;
};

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

inline bool Push(RawMesh& raw, Int32 index, std::string& fault)
{
    if (Int64(raw.corners.size()) >= kMaxCount)
    {
        fault = "more than 2^31 - 1 polygon corners";
        return false;
    }
    raw.corners.push_back(index);
    return true;
}

inline void EndPolygon(RawMesh& raw)
{
    raw.starts.push_back(Int32(raw.corners.size()));
}

} // namespace meshtext
} // namespace host
