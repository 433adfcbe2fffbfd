/*
 * Words names for one-line error messages, checks and repairs UTF-8, and opens and resolves input
 * files. WriteName does all the escaping for ShownFileName and QuotedName. Utf8SequenceLength does
 * all the decoding for IsUtf8 and AsUtf8. OpenRegularFile checks the file's kind with stat before
 * opening it, and RegularFileSize checks again with fstat on the opened descriptor, so a path
 * replaced between the two is still caught. ResolvePath normalizes a path, follows the links of
 * its last component with FollowLinks and leaves the rest to weakly_canonical; SameFile relies on
 * it only when neither name exists.
 */
#include "FileNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace
{

bool IsControl(unsigned char c)
{
    // Bytes from 0x80 up are not control characters, so the bytes of a UTF-8 name pass through
    // unescaped.
    return c < 0x20 || c == 0x7f;
}

// Writes name to out, quoted and escaped when quoted is set.
void WriteName(std::ostream& out, const std::string& name, bool quoted)
{
    if (!quoted)
    {
        out << name;
        return;
    }
    out << '"';
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Quote and backslash go first, then the three named escapes, and any other control byte
        // becomes three octal digits: 0x1B gives 0, 3, 3, written "\033", and 0x7F gives "\177".
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (c == '\r')
            out << "\\r";
        else if (IsControl(byte))
            out << '\\' << char('0' + (byte >> 6)) << char('0' + (byte >> 3 & 7)) << char('0' + (byte & 7));
        else
            out << c;
    }
    out << '"';
}

// The default range accepts any continuation byte; the callers narrow it only for the byte after
// E0, ED, F0 or F4.
bool Continues(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the UTF-8 sequence at the start of text (1 to 4 bytes): well formed, shortest
// form, no surrogate, at most U+10FFFF; 0 when text is empty or does not start with such a
// sequence.
std::size_t Utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    // A byte past the end reads as 0, which is no continuation byte, so a cut-off sequence such as
    // a lone "\xC3" yields 0 without reading past text.
    const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads start at C2; 80 to C1
    // fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return Continues(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        // E0 would be an overlong form below A0, ED a surrogate from A0 on.
        const bool second = lead == 0xE0   ? Continues(at(1), 0xA0)
                            : lead == 0xED ? Continues(at(1), 0x80, 0x9F)
                                           : Continues(at(1));
        return second && Continues(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        // F0 would be an overlong form below 90, F4 past U+10FFFF from 90 on.
        const bool second = lead == 0xF0   ? Continues(at(1), 0x90)
                            : lead == 0xF4 ? Continues(at(1), 0x80, 0x8F)
                                           : Continues(at(1));
        return second && Continues(at(2)) && Continues(at(3)) ? 4 : 0;
    }
    // F5 to FF are rejected here, as they would lead past U+10FFFF.
    return 0;
}

} // namespace

std::string NotRegularFile(unsigned mode)
{
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO (named pipe)"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string(kind) + ", not a regular file";
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t k = 0; k < text.size();)
    {
        const std::size_t length = Utf8SequenceLength(text.substr(k));
        if (length == 0)
            return false;
        k += length;
    }
    return true;
}

std::string AsUtf8(std::string_view text, std::string_view replacement)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();)
    {
        const std::size_t length = Utf8SequenceLength(text.substr(k));
        if (length == 0)
            out += replacement;
        else
            out.append(text.substr(k, length));
        // A bad byte advances by one, so each byte gets its own replacement: "\xE2\x82" at the end
        // gives two, since E2 lacks its third byte and 82 then leads nothing.
        k += length == 0 ? 1 : length;
    }
    return out;
}

void WriteShownFileName(std::ostream& out, const std::string& name)
{
    // Quoting is needed only for a control byte or a quote; a name with a lone backslash is shown
    // as it is.
    WriteName(out, name,
              std::any_of(name.begin(), name.end(),
                          [](char c) { return c == '"' || IsControl(static_cast<unsigned char>(c)); }));
}

std::string ShownFileName(const std::string& name)
{
    // A string stream keeps what it holds when memory runs out; the name must be whole or throw.
    std::ostringstream out;
    out.exceptions(std::ios::badbit);
    WriteShownFileName(out, name);
    return out.str();
}

void WriteQuotedName(std::ostream& out, const std::string& name)
{
    WriteName(out, name, true);
}

std::string QuotedName(const std::string& name)
{
    std::ostringstream out;
    out.exceptions(std::ios::badbit);
    WriteQuotedName(out, name);
    return out.str();
}

OpenFile::~OpenFile()
{
    // A negative descriptor owns nothing, as with the -1 that a failed OpenRegularFile returns.
    if (_fd >= 0)
        ::close(_fd);
}

std::string CannotBeRead(const std::string& name, int why)
{
    return ShownFileName(name) + ": cannot be read: " + std::strerror(why);
}

std::string ChangedWhileRead(const std::string& name)
{
    return ShownFileName(name) + ": cannot be read: the file changed or a read failed while it was read";
}

int OpenRegularFile(const std::string& path, std::string& error)
{
    // The kind of file first: opening a FIFO would wait for a writer, a device could be endless.
    struct stat status;
    // stat follows symbolic links, so a link to a regular file passes, and a link loop gets here
    // as ELOOP through CannotBeRead.
    if (::stat(path.c_str(), &status) != 0)
    {
        const int why = errno;
        error = why == ENOENT ? ShownFileName(path) + ": no such file" : CannotBeRead(path, why);
        return -1;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = ShownFileName(path) + ": " + NotRegularFile(status.st_mode);
        return -1;
    }
    // Not waiting either should the path have become a FIFO since: the caller checks the open
    // file again (RegularFileSize).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // On failure error is set and -1 returned; otherwise error is untouched and the descriptor is
    // the caller's to close.
    if (fd < 0)
        error = CannotBeRead(path, errno);
    return fd;
}

bool FollowLinks(const std::string& path, std::string& followed, std::string& why)
{
    constexpr int kMostLinks = 40; // the kernel's own limit on a path's links
    followed = path;
    // Returns true at the first name that lstat cannot see (a missing name or a dangling target)
    // or that is no link; after 40 links followed, a 41st gives ELOOP.
    for (int links = 0;; ++links)
    {
        struct stat status;
        if (::lstat(followed.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        if (links == kMostLinks)
        {
            why = std::strerror(ELOOP);
            return false;
        }
        // Links under /proc tell no size.
        std::string target(std::size_t(std::max<off_t>(status.st_size, PATH_MAX)) + 1, '\0');
        // The buffer holds at least PATH_MAX + 1 bytes; a result filling all of it may be cut off,
        // so it counts as too long.
        const ssize_t length = ::readlink(followed.c_str(), target.data(), target.size());
        if (length < 0 || std::size_t(length) == target.size())
        {
            why = std::strerror(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        target.resize(std::size_t(length));
        // A relative target is read from the link's folder: "/a/b/l" pointing to "c" gives
        // "/a/b/c". A link named without a slash keeps the target as it is.
        const std::size_t slash = followed.find_last_of('/');
        followed =
            target[0] == '/' || slash == std::string::npos ? target : followed.substr(0, slash + 1) + target;
    }
}

bool ResolvePath(const std::string& path, std::filesystem::path& resolved, std::string& why)
{
    namespace fs = std::filesystem;
    std::error_code code;
    // lexically_normal keeps a trailing slash as an empty file name ("x/../y/" becomes CWD/y/), so
    // the next step drops it, leaving the root as it is.
    fs::path whole = fs::absolute(path, code).lexically_normal();
    if (!code && !whole.has_filename() && whole != whole.root_path())
        whole = whole.parent_path();
    std::string followed;
    if (!code && !FollowLinks(whole.string(), followed, why))
        return false;
    // weakly_canonical resolves the links of the existing leading folders and keeps the missing
    // tail as written.
    if (!code)
        resolved = fs::weakly_canonical(followed, code);
    if (code)
        why = code.message();
    return !code;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first, second;
    const bool firstExists = ::stat(a.c_str(), &first) == 0;
    const bool secondExists = ::stat(b.c_str(), &second) == 0;
    // If only one of them exists they differ; comparing device and inode makes hard links one
    // file.
    if (firstExists || secondExists)
        return firstExists && secondExists && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    std::filesystem::path firstPlace, secondPlace;
    std::string why;
    // When either path fails to resolve, the two count as different.
    return ResolvePath(a, firstPlace, why) && ResolvePath(b, secondPlace, why) && firstPlace == secondPlace;
}

bool RegularFileSize(int fd, const std::string& name, std::size_t& size, std::string& error)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
    {
        error = CannotBeRead(name, errno);
        return false;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = ShownFileName(name) + ": " + NotRegularFile(status.st_mode);
        return false;
    }
    size = std::size_t(status.st_size);
    return true;
}

} // namespace host
