// The bytes of a mesh file as its readers take them: from memory, or read from an open file one
// block at a time, so that a file of any size passes through one small buffer instead of a copy of
// its own size in fresh memory. Text is taken as lines (or runs of words), binary data as runs of
// bytes. Text stays within bounds whatever the file holds: a NUL byte, or a line (a word, in runs)
// longer than kMaxLine, ends the text there (see Refusal), so the buffer never grows much past
// kMaxLine.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host
{

class MeshSource
{
public:
    // The bytes read from a file at a time: few calls, and small enough to stay in the cache while
    // they are parsed.
    static constexpr std::size_t kBlock = std::size_t(512) << 10;
    // The longest line (or word) taken as text: far beyond any real mesh file's, small beside
    // the memory a mesh takes.
    static constexpr std::size_t kMaxLine = std::size_t(4) << 20;
    // "WHAT of more than 4 MB": how text past kMaxLine is refused.
    static std::string OverLimit(const char* what);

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

    // How a line ends: "\n", "\r", "\r\n", "\n\r", or at the end of the bytes. A pair is one line
    // end, taken from the left: "\r\n\r" is CRLF then CR.
    enum class LineEnd
    {
        NONE,
        LF,
        CR,
        CRLF,
        LFCR
    };

    // The next line without its line end, valid until the next call; false at the end, or when the
    // line holds a NUL byte or is longer than kMaxLine (Refused). Lines are numbered from 1. A
    // UTF-8 byte-order mark at the very start is skipped.
    bool NextLine(std::string_view& line);
    std::size_t LineNumber() const { return _line; }
    // The next run of whole words (split at ' ', '\t', '\f', '\v') of a line, for text read as
    // words whatever its lines: the rest of the line when the buffer holds it, else the words it
    // holds (RunContinues then: a line may be as long as the file). Valid until the next call;
    // false at the end, at a NUL byte (after the words before it, see RunEndsAtNul) or at a word
    // longer than kMaxLine (Refused).
    bool NextRun(std::string_view& run);
    // Whether the line of the last run goes on in the next.
    bool RunContinues() const { return _continues; }
    // Whether the last run stopped at a NUL byte, which the next call refuses: its last word is
    // cut short there unless a blank came before the NUL.
    bool RunEndsAtNul() const { return _continues && _p != _end && *_p == '\0'; }
    // The line of the last run.
    std::size_t RunLine() const { return _line + (_continues ? 1 : 0); }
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
    // Gives back the last byte taken by NextLine (the second byte of a line-end pair that belongs
    // to binary data after a header whose lines end in one byte); only right after NextLine.
    void UntakeLastByte() { --_p; }

    // Why the text ended before the bytes did, as "line N: ..."; empty when it did not.
    const std::string& Refusal() const { return _refusal; }

    // Back to the first byte and line, the refusal forgotten.
    void Rewind();
    // Whether the file gave fewer bytes than its size, or held more once they were read (it
    // changed while it was read, or a read failed): the readers then saw a cut text. ReadError
    // tells the system's error of a failed read (0 when the file just changed).
    bool CutShort() const { return _cut; }
    int ReadError() const { return _readError; }

private:
    // Makes at least count bytes from _p on available in the buffer, as far as the file has them.
    bool Fill(std::size_t count);
    // Reads into the buffer behind its bytes, up to the file's size; then looks for a byte past it.
    void ReadMore();
    // NextLine, or NextRun when words: the common case, then ScanFurther.
    bool Scan(std::string_view& text, bool words);
    [[gnu::noinline]] bool ScanFurther(std::string_view& text, bool words);
    // Takes the line before its line end at end.
    bool TakeLine(const char* end, std::string_view& line);
    // Takes the run of words up to end, the line going on after it.
    bool TakeRun(const char* end, std::string_view& run);
    // Ends the text: NextLine and NextRun give false until a Rewind.
    bool Refuse(const std::string& what);
    // Skips a byte-order mark at the very start.
    void SkipMark();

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
    bool _continues = false; // the last run's line goes on
    std::string _refusal;
    bool _cut = false;
    int _readError = 0;
};

} // namespace host
