// Names (files, folders, objects) as the host's error and report lines show them, and input files
// opened with their faults worded alike for every kind of input.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace host
{

// name as an error line shows it: unchanged, unless it holds a control character or a double
// quote, when it is put in double quotes with those characters and backslashes escaped as in C
// ("\n", "\t", "\r", "\"", "\\", others as 3-digit octal), so that the line stays one line and
// shows where the name ends.
std::string ShownFileName(const std::string& name);
// Writes ShownFileName(name) to out piece by piece, needing no memory of its own (for the line
// that says memory ran out).
void WriteShownFileName(std::ostream& out, const std::string& name);

// name always in double quotes, escaped as ShownFileName escapes it: an object's name, which a
// line shows quoted whatever it holds ("QAV Wireloom").
std::string QuotedName(const std::string& name);
// Writes QuotedName(name) to out piece by piece, needing no memory of its own.
void WriteQuotedName(std::ostream& out, const std::string& name);

// Whether text is UTF-8 through and through (well formed, shortest forms, no surrogates, at most
// U+10FFFF), as JSON text and cairo take it.
bool IsUtf8(std::string_view text);
// text with each byte that starts no UTF-8 sequence replaced by replacement: a name made from a
// file name, which may be any bytes, as text that a scene or result file (U+FFFD) or a picture's
// caption can hold.
std::string AsUtf8(std::string_view text, std::string_view replacement = "\xEF\xBF\xBD");

// A file descriptor, closed with its owner.
class OpenFile
{
public:
    explicit OpenFile(int fd) : _fd(fd) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Descriptor() const { return _fd; }

private:
    int _fd;
};

// Opens path to read when it is a regular file: else -1, with error one line naming the file
// (ShownFileName): "no such file", what it is instead ("a directory, not a regular file", a FIFO,
// a device; looked at before opening, so that a FIFO never waits for a writer nor a device runs
// on), or "cannot be read: " and the system's reason (a symbolic link loop, no permission).
int OpenRegularFile(const std::string& path, std::string& error);

// The size of the open file fd when it is a regular file; else false, with error worded as
// OpenRegularFile's, name standing for the file.
bool RegularFileSize(int fd, const std::string& name, std::size_t& size, std::string& error);

// "NAME: cannot be read: REASON" for the system's error number why.
std::string CannotBeRead(const std::string& name, int why);
// "NAME: cannot be read: ..." for a file that ended before the size it had when opened, or held
// more once that size was read.
std::string ChangedWhileRead(const std::string& name);

// What a file of the given stat mode is when it is no regular file: "a directory, not a regular
// file", "a FIFO (named pipe), not a regular file", a device, a socket.
std::string NotRegularFile(unsigned mode);

// path with the symbolic links of its last component followed to the name that is no link: an
// existing file or folder, or a missing name (where a dangling link points). A relative link is
// read from the folder holding it. False with why set to the system's reason for a link loop (more
// than 40 links) or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& followed, std::string& why);

// Where path leads: absolute, "." and ".." and a trailing slash taken out, the links of its last
// component followed (FollowLinks) and those of its existing folders resolved. False, with why set,
// for a link loop or a link that cannot be read.
bool ResolvePath(const std::string& path, std::filesystem::path& resolved, std::string& why);

// Whether a and b name one file, whatever their spelling (links, "./", a hard link): the same
// device and inode where both exist; where neither does, the same place (ResolvePath).
bool SameFile(const std::string& a, const std::string& b);

} // namespace host
