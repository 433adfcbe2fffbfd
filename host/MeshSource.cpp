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

// The first '\n' or '\r' in [p, end), or end. Sixteen bytes a step where the machine allows it:
// most lines of a mesh file are a few dozen bytes.
const char* FindLineEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0)
            return p + __builtin_ctz(unsigned(found));
    }
#endif
    while (p != end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

} // namespace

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
        // A line longer than the buffer.
        _capacity = count < 2 * _capacity ? 2 * _capacity : count;
        std::unique_ptr<char[]> larger(new char[_capacity]);
        std::memcpy(larger.get(), _p, kept);
        _buffer = std::move(larger);
    }
    else
        std::memmove(_buffer.get(), _p, kept);
    _offset = Offset();
    _begin = _p = _buffer.get();
    _end = _begin + kept;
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
            break;
        }
        _end += got;
        room -= std::size_t(got);
        if (std::size_t(_end - _p) >= count)
            break;
    }
    return std::size_t(_end - _p) >= count;
}

bool MeshSource::NextLine(std::string_view& line)
{
    if (_line == 0 && Offset() == 0 && Fill(3) && std::memcmp(_p, "\xEF\xBB\xBF", 3) == 0)
        _p += 3;
    std::size_t searched = 0;
    for (;;)
    {
        const char* found = FindLineEnd(_p + searched, _end);
        if (found != _end)
        {
            std::size_t length = std::size_t(found - _p);
            // A '\r' last in the buffer: the next byte tells "\r" from "\r\n".
            if (*found == '\r' && found + 1 == _end)
                Fill(length + 2);
            line = std::string_view(_p, length);
            const char* next = _p + length + 1;
            _lineEnd = *(next - 1) == '\n' ? LineEnd::LF : LineEnd::CR;
            if (_lineEnd == LineEnd::CR && next != _end && *next == '\n')
            {
                ++next;
                _lineEnd = LineEnd::CRLF;
            }
            _p = next;
            ++_line;
            return true;
        }
        searched = std::size_t(_end - _p);
        if (!Fill(searched + 1))
            break;
    }
    if (_p == _end)
        return false;
    line = std::string_view(_p, std::size_t(_end - _p));
    _p = _end;
    _lineEnd = LineEnd::NONE;
    ++_line;
    return true;
}

} // namespace host
