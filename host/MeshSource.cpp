#include "MeshSource.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace host
{

namespace
{

// Big enough that reading costs few calls, small enough to stay in the cache while it is parsed.
constexpr std::size_t kBlock = std::size_t(512) << 10;

} // namespace

MeshSource::MeshSource(const char* data, std::size_t size)
    : _begin(data), _p(data), _end(data + size), _size(size)
{
}

MeshSource::MeshSource(int fd, std::size_t size)
    : _begin(nullptr), _p(nullptr), _end(nullptr), _size(size), _fd(fd)
{
    _capacity = size < kBlock ? size : kBlock;
    _buffer.reset(new char[_capacity]);
    Rewind();
}

void MeshSource::Rewind()
{
    _line = 0;
    _newline = false;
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
    _cut = _cut || ::lseek(_fd, 0, SEEK_SET) != 0;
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
    std::size_t searched = 0;
    for (;;)
    {
        const std::size_t unsearched = std::size_t(_end - _p) - searched;
        const char* newline =
            unsearched ? static_cast<const char*>(std::memchr(_p + searched, '\n', unsearched)) : nullptr;
        if (newline)
        {
            line = std::string_view(_p, std::size_t(newline - _p));
            _p = newline + 1;
            _newline = true;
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
    _newline = false;
    ++_line;
    return true;
}

} // namespace host
