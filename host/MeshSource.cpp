#include "MeshSource.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host
{

namespace
{

// The first '\n', '\r' or NUL byte in [p, end), or end. Sixteen bytes a step where the machine
// allows it: most lines of a mesh file are a few dozen bytes.
[[gnu::always_inline]] inline const char* FindLineStop(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
        const int found = _mm_movemask_epi8(_mm_or_si128(ends, _mm_cmpeq_epi8(bytes, nul)));
        if (found != 0)
            return p + __builtin_ctz(unsigned(found));
    }
#endif
    while (p != end && *p != '\n' && *p != '\r' && *p != '\0')
        ++p;
    return p;
}

// ' ', '\t', '\f' or '\v': what separates words on a line.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

constexpr const char* kNulByte = "a NUL byte, which text does not hold";

} // namespace

std::string MeshSource::OverLimit(const char* what)
{
    return std::string(what) + " of more than " + std::to_string(kMaxLine >> 20) + " MB";
}

MeshSource::MeshSource(const char* data, std::size_t size)
    : _begin(data), _p(data), _end(data + size), _size(size)
{
}

MeshSource::MeshSource(int fd, std::size_t size, std::size_t block)
    : _begin(nullptr), _p(nullptr), _end(nullptr), _size(size), _fd(fd)
{
    block = block < 1 ? 1 : block;
    _capacity = size < block ? size : block;
    _buffer.reset(new char[_capacity]);
    Rewind();
}

void MeshSource::Rewind()
{
    _line = 0;
    _lineEnd = LineEnd::NONE;
    _continues = false;
    _refusal.clear();
    if (_fd < 0)
    {
        _p = _begin;
        return;
    }
    if (_offset == 0 && _begin == _buffer.get())
    {
        // The buffer still starts at the file's first byte (a format probe looked only there).
        _p = _begin;
        return;
    }
    _offset = 0;
    _begin = _p = _end = _buffer.get();
    if (!_cut && ::lseek(_fd, 0, SEEK_SET) != 0)
    {
        _cut = true;
        _readError = errno;
    }
}

bool MeshSource::Fill(std::size_t count)
{
    if (std::size_t(_end - _p) >= count)
        return true;
    if (_fd < 0 || _cut || Offset() + std::size_t(_end - _p) == _size)
        return false;
    // Keep the bytes not yet taken at the front, then read behind them.
    const std::size_t kept = std::size_t(_end - _p);
    if (_capacity < count)
    {
        // A line longer than the buffer: doubling, up to the longest line and its line end.
        const std::size_t doubled = 2 * _capacity < kMaxLine ? 2 * _capacity : kMaxLine + 2;
        _capacity = count < doubled ? doubled : count;
        std::unique_ptr<char[]> larger(new char[_capacity]);
        std::memcpy(larger.get(), _p, kept);
        _buffer = std::move(larger);
    }
    else
        std::memmove(_buffer.get(), _p, kept);
    _offset = Offset();
    _begin = _p = _buffer.get();
    _end = _begin + kept;
    ReadMore();
    return std::size_t(_end - _p) >= count;
}

void MeshSource::ReadMore()
{
    const std::size_t kept = std::size_t(_end - _begin);
    const std::size_t fileLeft = _size - _offset - kept;
    std::size_t room = _capacity - kept;
    if (room > fileLeft)
        room = fileLeft;
    while (room > 0)
    {
        const ssize_t got = ::read(_fd, _buffer.get() + (_end - _begin), room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            _cut = true;
            _readError = got < 0 ? errno : 0;
            return;
        }
        _end += got;
        room -= std::size_t(got);
    }
    if (_offset + std::size_t(_end - _begin) < _size)
        return;
    // Every byte of the size seen at the start is in: a file that has more now grew while it was
    // read, a change as much as shrinking is.
    char extra;
    ssize_t got;
    do
        got = ::read(_fd, &extra, 1);
    while (got < 0 && errno == EINTR);
    if (got != 0)
    {
        _cut = true;
        _readError = got < 0 ? errno : 0;
    }
}

bool MeshSource::Refuse(const std::string& what)
{
    _refusal = "line " + std::to_string(_line + 1) + ": " + what;
    return false;
}

void MeshSource::SkipMark()
{
    if (_line == 0 && Offset() == 0 && Fill(3) && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0)
        _p += 3;
}

inline bool MeshSource::TakeLine(const char* end, std::string_view& line)
{
    const std::size_t length = std::size_t(end - _p);
    // A line end last in the buffer: the next byte may pair with it.
    if (end + 1 == _end)
        Fill(length + 2);
    line = std::string_view(_p, length);
    const char* next = _p + length + 1;
    const bool lf = next[-1] == '\n';
    _lineEnd = lf ? LineEnd::LF : LineEnd::CR;
    if (next != _end && *next == (lf ? '\r' : '\n'))
    {
        ++next;
        _lineEnd = lf ? LineEnd::LFCR : LineEnd::CRLF;
    }
    _p = next;
    ++_line;
    return true;
}

bool MeshSource::TakeRun(const char* end, std::string_view& run)
{
    run = std::string_view(_p, std::size_t(end - _p));
    _p = end;
    _continues = true;
    return true;
}

inline bool MeshSource::Scan(std::string_view& text, bool words)
{
    // Most lines lie whole in the buffer, their line end's next byte too.
    if (_refusal.empty() && _line != 0)
    {
        const std::size_t held = std::size_t(_end - _p);
        const char* limit = _p + (held < kMaxLine + 1 ? held : kMaxLine + 1);
        const char* found = FindLineStop(_p, limit);
        if (found + 1 < limit && *found != '\0')
        {
            _continues = false;
            return TakeLine(found, text);
        }
    }
    return ScanFurther(text, words);
}

bool MeshSource::NextLine(std::string_view& line)
{
    return Scan(line, false);
}

bool MeshSource::NextRun(std::string_view& run)
{
    return Scan(run, true);
}

bool MeshSource::ScanFurther(std::string_view& text, bool words)
{
    if (!_refusal.empty())
        return false;
    if (_line == 0)
        SkipMark();
    _continues = false;
    std::size_t searched = 0;
    for (;;)
    {
        const std::size_t held = std::size_t(_end - _p);
        const char* limit = _p + (held < kMaxLine + 1 ? held : kMaxLine + 1);
        const char* found = FindLineStop(_p + searched, limit);
        if (found != limit && *found != '\0')
            return TakeLine(found, text);
        if (found != limit)
        {
            if (!words || found == _p)
                return Refuse(kNulByte);
            // The words before a NUL byte first: the next run is refused.
            return TakeRun(found, text);
        }
        if (words && (held > kMaxLine || (_fd >= 0 && held == _capacity)))
        {
            // A line longer than the buffer holds: its whole words so far, the rest after them.
            // Blanks before the first word take no room.
            const char* first = _p;
            while (first != limit && IsSpace(*first))
                ++first;
            if (first != _p)
            {
                searched = std::size_t(limit - first);
                _p = first;
                continue;
            }
            const char* blank = limit - 1;
            while (blank != _p && !IsSpace(*blank))
                --blank;
            if (blank != _p)
                return TakeRun(blank, text);
        }
        if (held > kMaxLine)
            return Refuse(OverLimit(words ? "a word" : "a line"));
        searched = held;
        if (!Fill(held + 1))
            break;
    }
    if (_p == _end)
        return false;
    text = std::string_view(_p, std::size_t(_end - _p));
    _p = _end;
    _lineEnd = LineEnd::NONE;
    ++_line;
    return true;
}

} // namespace host
