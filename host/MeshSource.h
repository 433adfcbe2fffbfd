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
    // The bytes read from a file at a time: few calls, and small enough to stay in the cache while
    // they are parsed.
    static constexpr std::size_t kBlock = std::size_t(512) << 10;

    // The size bytes at data, which outlive the source.
    MeshSource(const char* data, std::size_t size);
    // The first size bytes of the open file descriptor fd (read from its start; not closed here),
    // block bytes at a time (at least 1; a line or run longer than a block grows the buffer).
    MeshSource(int fd, std::size_t size, std::size_t block = kBlock);
    MeshSource(const MeshSource&) = delete;
    MeshSource& operator=(const MeshSource&) = delete;

    // The whole size, the bytes taken so far and the bytes left.
    std::size_t Size() const { return _size; }
    std::size_t Offset() const { return _offset + std::size_t(_p - _begin); }
    std::size_t Left() const { return _size - Offset(); }

    // How a line ends: "\n", "\r", "\r\n", or at the end of the bytes.
    enum class LineEnd
    {
        NONE,
        LF,
        CR,
        CRLF
    };

    // The next line without its line end ("\n", "\r" or "\r\n"), valid until the next call; false
    // at the end. Lines are numbered from 1. A UTF-8 byte-order mark at the very start is skipped.
    bool NextLine(std::string_view& line);
    std::size_t LineNumber() const { return _line; }
    // How the last line ended (the last line of a file may end without a line end).
    LineEnd LastLineEnd() const { return _lineEnd; }
    bool EndedWithLineEnd() const { return _lineEnd != LineEnd::NONE; }
    // The line a reader at the end of the text stands on: after a final line end, the one past it.
    std::size_t EndLine() const { return _line + (EndedWithLineEnd() || _line == 0 ? 1 : 0); }

    // The next count bytes, valid until the next call; null (nothing taken) when fewer are left.
    const char* Take(std::size_t count)
    {
        if (std::size_t(_end - _p) < count && !Fill(count))
            return nullptr;
        const char* taken = _p;
        _p += count;
        return taken;
    }
    // Gives back the last byte taken by NextLine (the '\n' of a "\r\n" that belongs to binary data
    // after a header whose lines end in '\r'); only right after NextLine.
    void UntakeLastByte() { --_p; }

    // Back to the first byte and line.
    void Rewind();
    // Whether the file gave fewer bytes than its size (it changed while it was read, or a read
    // failed): the readers then saw a cut text. ReadError tells the system's error of a failed
    // read (0 when the file just ended early).
    bool CutShort() const { return _cut; }
    int ReadError() const { return _readError; }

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
    LineEnd _lineEnd = LineEnd::NONE;
    bool _cut = false;
    int _readError = 0;
};

} // namespace host
