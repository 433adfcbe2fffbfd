// The bytes of a mesh file as its readers take them: from memory, or read from an open file one
// block at a time, so that a file of any size passes through one small buffer instead of a copy of
// its own size in fresh memory. Text is taken as lines, binary data as runs of bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace host
{

class MeshSource
{
public:
    // The size bytes at data, which outlive the source.
    MeshSource(const char* data, std::size_t size);
    // The first size bytes of the open file descriptor fd (read from its start; not closed here).
    MeshSource(int fd, std::size_t size);
    MeshSource(const MeshSource&) = delete;
    MeshSource& operator=(const MeshSource&) = delete;

    // The whole size, the bytes taken so far and the bytes left.
    std::size_t Size() const { return _size; }
    std::size_t Offset() const { return _offset + std::size_t(_p - _begin); }
    std::size_t Left() const { return _size - Offset(); }

    // The next line without its '\n', valid until the next call; false at the end. Lines are
    // numbered from 1.
    bool NextLine(std::string_view& line);
    std::size_t LineNumber() const { return _line; }
    // Whether the last line ended with a '\n' (the last line of a file may not).
    bool EndedWithNewline() const { return _newline; }
    // The line a reader at the end of the text stands on: after a final '\n', the one past it.
    std::size_t EndLine() const { return _line + (_newline || _line == 0 ? 1 : 0); }

    // The next count bytes, valid until the next call; null (nothing taken) when fewer are left.
    const char* Take(std::size_t count)
    {
        if (std::size_t(_end - _p) < count && !Fill(count))
            return nullptr;
        const char* taken = _p;
        _p += count;
        return taken;
    }

    // Back to the first byte and line.
    void Rewind();
    // Whether the file gave fewer bytes than its size (it changed while it was read, or a read
    // failed): the readers then saw a cut text.
    bool CutShort() const { return _cut; }

private:
    // Makes at least count bytes from _p on available in the buffer, as far as the file has them.
    bool Fill(std::size_t count);

    const char* _begin; // the buffer's first byte, at file offset _offset
    const char* _p;     // the next byte
    const char* _end;   // past the buffer's last byte read
    std::size_t _offset = 0;
    std::size_t _size;
    int _fd = -1;                    // -1: all of it in memory
    std::unique_ptr<char[]> _buffer; // not zeroed: reading fills it
    std::size_t _capacity = 0;
    std::size_t _line = 0;
    bool _newline = false;
    bool _cut = false;
};

} // namespace host
