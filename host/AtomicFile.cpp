#include "AtomicFile.h"
#include "FileNames.h"
#include "FolderList.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace fs = std::filesystem;

namespace
{

const char* const kKinds[] = {"tmp", "new", "ready", "old"};
const std::string kMark = ".wireloom-";
constexpr std::size_t kTokenDigits = 16;

// 64 bits as 16 hex digits.
std::string Hex(std::uint64_t bits)
{
    std::string digits(kTokenDigits, '0');
    for (std::size_t k = kTokenDigits; k-- > 0; bits >>= 4)
        digits[k] = "0123456789abcdef"[bits & 15];
    return digits;
}

// A token that another process cannot foresee, so that it cannot plant anything at a temporary's
// name before it is made (the exclusive create is what makes that safe; this keeps it from
// failing). Without the kernel's random numbers (older than 3.17), the clock and a count.
std::string RandomToken()
{
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits))
    {
        static std::uint64_t count = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = std::uint64_t(now.tv_nsec) ^ std::uint64_t(now.tv_sec) << 30 ^ ++count << 52 ^
               std::uint64_t(::getpid());
        // splitmix64's finaliser spreads the few bits that change
        bits = (bits ^ bits >> 30) * 0xbf58476d1ce4e5b9ull;
        bits = (bits ^ bits >> 27) * 0x94d049bb133111ebull;
        bits ^= bits >> 31;
    }
    return Hex(bits);
}

// The token of the ready and old sets of the target named name: its FNV-1a hash.
std::string NameToken(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return Hex(hash);
}

// ".wireloom-KIND-PID-TOKEN" in folder, for this process.
fs::path TemporaryPath(const fs::path& folder, const char* kind, const std::string& token)
{
    return folder / (kMark + kind + "-" + std::to_string(::getpid()) + "-" + token);
}

// The folder holding target: "." for a bare name.
fs::path FolderOf(const fs::path& target)
{
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

bool ProcessRuns(long pid)
{
    if (pid == long(::getpid()))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the file at path, or the folder there with the files in it (the folders of outputs hold
// no folders), without allocating, so that it serves when memory ran out and an exception is on
// its way; what cannot be removed stays, for a later run to take as a killed run's leftover. A
// link is removed, never followed.
void RemoveQuietly(const fs::path& path) noexcept
{
    const char* const folder = path.c_str();
    if (::unlink(folder) == 0)
        return;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::closedir(dir);
    }
    else if (fd >= 0)
        ::close(fd);
    ::rmdir(folder);
}

// A temporary's name taken apart: ".wireloom-KIND-PID-TOKEN".
struct TemporaryName
{
    std::string kind;
    long pid = 0;
    std::string token;
};

bool ParseTemporaryName(const std::string& name, TemporaryName& parsed)
{
    if (name.compare(0, kMark.size(), kMark) != 0)
        return false;
    const std::size_t kindEnd = name.find('-', kMark.size());
    const std::size_t pidEnd = kindEnd == std::string::npos ? kindEnd : name.find('-', kindEnd + 1);
    if (pidEnd == std::string::npos)
        return false;
    parsed.kind = name.substr(kMark.size(), kindEnd - kMark.size());
    const std::string digits = name.substr(kindEnd + 1, pidEnd - kindEnd - 1);
    parsed.token = name.substr(pidEnd + 1);
    if (std::find(std::begin(kKinds), std::end(kKinds), parsed.kind) == std::end(kKinds) || digits.empty() ||
        digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
        parsed.token.size() != kTokenDigits ||
        parsed.token.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    parsed.pid = std::stol(digits);
    return true;
}

// Whether path is a folder of this process's user, not a link: only such a set is put in place of
// an output folder, never one another user planted.
bool OwnFolder(const fs::path& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

// Removes the temporaries in target's folder that processes no longer running left: every made
// one (tmp, new), whatever its target, and the ready and old sets of target. For an output folder
// killed between the two renames of the fallback swap (target missing, both the complete new set
// and the old folder left), the new set is put in place first.
void RemoveStaleTemporaries(const fs::path& target, bool outputFolder)
{
    const std::string mine = NameToken(target.filename().string());
    struct Stale
    {
        long pid;
        std::string kind;
        fs::path path;
    };
    std::vector<Stale> stale;
    std::vector<FolderEntry> entries;
    const fs::path folder = FolderOf(target);
    ListFolder(folder, entries);
    for (const FolderEntry& entry : entries)
    {
        TemporaryName name;
        if (!ParseTemporaryName(entry.name, name) || ProcessRuns(name.pid))
            continue;
        if (name.kind == "tmp" || name.kind == "new" || name.token == mine)
            stale.push_back({name.pid, name.kind, folder / entry.name});
    }
    std::error_code code;
    if (outputFolder && !fs::exists(target, code))
        for (Stale& ready : stale)
            if (ready.kind == "ready" &&
                std::any_of(stale.begin(), stale.end(),
                            [&](const Stale& old) { return old.kind == "old" && old.pid == ready.pid; }) &&
                OwnFolder(ready.path) && ::rename(ready.path.c_str(), target.c_str()) == 0)
            {
                ready.path.clear();
                break;
            }
    for (const Stale& left : stale)
        if (!left.path.empty())
            RemoveQuietly(left.path);
}

// Makes a temporary file (kind "tmp") in folder, exclusively and never through a link, under a
// name of its own: its descriptor and path, or -1 with why set.
int CreateTemporaryFile(const fs::path& folder, mode_t mode, std::string& path, std::string& why)
{
    for (int attempt = 0;; ++attempt)
    {
        path = TemporaryPath(folder, "tmp", RandomToken()).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt == 100)
        {
            if (fd < 0)
                why = std::string("cannot create a temporary file beside it: ") + std::strerror(errno);
            return fd;
        }
    }
}

bool Flag(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

SyncHook& TheSyncHook()
{
    static SyncHook hook;
    return hook;
}

// Flushes fd, open on path, to its disk. Empty, or what went wrong. A file system that cannot sync
// (EINVAL, ENOTSUP) has nothing to flush.
std::string SyncOpened(int fd, const std::string& path)
{
    if (const SyncHook& hook = TheSyncHook())
        if (const int fault = hook(path))
            return std::string("cannot be synced to disk: ") + std::strerror(fault);
    if (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP)
        return {};
    return std::string("cannot be synced to disk: ") + std::strerror(errno);
}

// A descriptor to sync the file or folder at path with; -1 (errno set) when it cannot be opened.
int OpenToSync(const std::string& path, bool folder)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
}

// Flushes the file or folder at path to its disk, as SyncOpened.
std::string Sync(const std::string& path, bool folder)
{
    const int fd = OpenToSync(path, folder);
    if (fd < 0)
        return std::string("cannot be opened to sync it: ") + std::strerror(errno);
    const std::string fault = SyncOpened(fd, path);
    ::close(fd);
    return fault;
}

// What a write to a path meets there.
struct WriteTarget
{
    enum class Kind
    {
        FILE,       // a regular file or none: replaced, or made, as file
        STREAM,     // a FIFO or a character device: written straight through
        DESCRIPTOR, // the process's standard output or error: written through descriptor
        REFUSED,    // anything else: why says what it is
    };
    Kind kind = Kind::FILE;
    std::string file;        // FILE: the path with the links of its last component followed
    bool exists = false;     // FILE: whether a file is there, status telling of it
    struct stat status = {}; //
    int descriptor = -1;     // DESCRIPTOR: 1 or 2
    std::string why;         // REFUSED
};

// Whether the missing folder is made, as madeBefore or on its way, before the write.
bool MadeBefore(const fs::path& folder, const fs::path& madeBefore)
{
    fs::path place, made;
    std::string why;
    if (madeBefore.empty() || !ResolvePath(folder.string(), place, why) ||
        !ResolvePath(madeBefore.string(), made, why))
        return false;
    return std::mismatch(place.begin(), place.end(), made.begin(), made.end()).first == place.end();
}

// What a write to path meets. The process's own standard streams are written where they stand
// (a shell appending both to one log, say); another FIFO or device takes the content as it comes,
// as a shell's redirection gives it to them (the kernel follows the links of /dev/stdout and its
// kin, which name no file of their own); any other file that is no regular file is not ours to
// replace. A link stays a link: the file it names is the one replaced, or made where a dangling
// link points. A file is made in its folder, which must let the process do so, and replaces only
// a file the process may write, as a shell's redirection would. madeBefore as CheckWriteTarget's.
WriteTarget FindWriteTarget(const std::string& path, const fs::path& madeBefore)
{
    WriteTarget target;
    const auto refuse = [&](const std::string& why)
    {
        target.kind = WriteTarget::Kind::REFUSED;
        target.why = why;
        return target;
    };
    struct stat& status = target.status;
    target.exists = ::stat(path.c_str(), &status) == 0;
    if (!target.exists && errno != ENOENT)
        return refuse(std::strerror(errno));
    if (target.exists)
    {
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
            if (struct stat stream;
                ::fstat(fd, &stream) == 0 && stream.st_dev == status.st_dev && stream.st_ino == status.st_ino)
            {
                target.kind = WriteTarget::Kind::DESCRIPTOR;
                target.descriptor = fd;
                return target;
            }
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))
        {
            target.kind = WriteTarget::Kind::STREAM;
            return target;
        }
        if (!S_ISREG(status.st_mode))
            return refuse(NotRegularFile(status.st_mode));
    }
    std::string why;
    if (!FollowLinks(path, target.file, why))
        return refuse(why);
    if (struct stat named; target.exists && (::stat(target.file.c_str(), &named) != 0 ||
                                             named.st_dev != status.st_dev || named.st_ino != status.st_ino))
        return refuse("the file it links to has no name of its own to replace");
    const fs::path folder = FolderOf(fs::path(target.file));
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    {
        const int fault = errno;
        if (fault == ENOENT && MadeBefore(folder, madeBefore))
            return target;
        return refuse("the folder " + ShownFileName(folder.string()) + ": " + std::strerror(fault));
    }
    if (target.exists && ::faccessat(AT_FDCWD, target.file.c_str(), W_OK, AT_EACCESS) != 0)
        return refuse(std::strerror(errno));
    return target;
}

// Gives the new file fd the old file's owner and group where the process may, and its permission
// bits, so that a save makes the file no more open than it was: set-user-ID goes with an owner
// that cannot be kept, and the group's own bits with a group. Empty, or what went wrong.
std::string KeepProtection(int fd, const struct stat& old)
{
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid); // a member of the group may keep it
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return std::string("cannot keep its permissions: ") + std::strerror(errno);
    if (made.st_uid != old.st_uid)
        mode &= ~mode_t(S_ISUID);
    // Another group gets no more than others had.
    if (made.st_gid != old.st_gid)
        mode = (mode & ~mode_t(S_ISGID | S_IRWXG)) | (mode & S_IRWXG & (mode & S_IRWXO) << 3);
    // A file system whose files all have one mode (FAT) refuses the change, and needs none: the
    // new file is no more open than the old one.
    if (::fchmod(fd, mode) != 0 && (::fstat(fd, &made) != 0 || (made.st_mode & 0777 & ~mode) != 0))
        return std::string("cannot keep its permissions: ") + std::strerror(errno);
    return {};
}

// Closes fd after a write through it: the write's fault, else close's.
std::string Closed(int fd, std::string fault)
{
    if (::close(fd) != 0 && fault.empty() && errno != EINTR)
        fault = std::string("write failed: ") + std::strerror(errno);
    return fault;
}

// Writes found, a FILE, by a temporary file renamed over it; path as given, for error.
bool ReplaceFile(const std::string& path, const WriteTarget& found, const FileWriter& write,
                 std::string& error)
{
    const fs::path target(found.file);
    const std::string folder = FolderOf(target).string();
    RemoveStaleTemporaries(target, false);
    // The temporary file stays in the target's folder, so the rename is atomic. A file it replaces
    // passes on its protection before anything is written; a new one has the umask's.
    std::string temporary;
    std::string fault;
    const int fd = CreateTemporaryFile(folder, found.exists ? 0600 : 0666, temporary, fault);
    if (fd >= 0)
    {
        bool open = true;
        try
        {
            if (found.exists)
                fault = KeepProtection(fd, found.status);
            if (fault.empty())
                fault = write(fd);
            // Its data is on the disk before its name replaces the old file's, and the folder is
            // synced after the rename: a power cut leaves the old file or the new one, never an
            // empty one.
            if (fault.empty())
                fault = SyncOpened(fd, temporary);
            open = false;
            fault = Closed(fd, fault);
        }
        catch (...)
        {
            if (open)
                ::close(fd);
            ::unlink(temporary.c_str());
            throw;
        }
        if (fault.empty())
        {
            KillPoint("file-written");
            if (::rename(temporary.c_str(), found.file.c_str()) == 0)
            {
                fault = Sync(folder, true);
                if (fault.empty())
                    return true;
                error = ShownFileName(path) + ": written, but its folder " + fault;
                return false;
            }
            fault = std::strerror(errno);
        }
        ::unlink(temporary.c_str());
    }
    error = ShownFileName(path) + ": cannot be written: " + fault;
    return false;
}

} // namespace

int WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? errno : ENOSPC;
        data += wrote;
        size -= std::size_t(wrote);
    }
    return 0;
}

void SetSyncHook(SyncHook hook)
{
    TheSyncHook() = std::move(hook);
}

StepHook& TheStepHook()
{
    static StepHook hook;
    return hook;
}

void SetStepHook(StepHook hook)
{
    TheStepHook() = std::move(hook);
}

void KillPoint(const char* point)
{
    if (const StepHook& hook = TheStepHook())
        hook(point);
    static const char* const wanted = std::getenv("WIRELOOM_HOST_KILL_AT");
    if (wanted && std::strcmp(wanted, point) == 0)
        std::raise(SIGKILL);
}

bool WriteFileAtomically(const std::string& path, const FileWriter& write, std::string& error)
{
    const auto cannot = [&](const std::string& why)
    {
        error = ShownFileName(path) + ": cannot be written: " + why;
        return false;
    };
    WriteTarget found = FindWriteTarget(path, {});
    if (found.kind == WriteTarget::Kind::STREAM)
    {
        // Opened without truncating: should the path be no stream by now, nothing of it changed.
        KillPoint("stream-found");
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT)
            return cannot(std::strerror(errno));
        struct stat opened;
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && (S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode)))
        {
            std::string fault;
            try
            {
                fault = write(fd);
            }
            catch (...)
            {
                ::close(fd);
                throw;
            }
            fault = Closed(fd, fault);
            return fault.empty() || cannot(fault);
        }
        if (fd >= 0)
            ::close(fd);
        found = FindWriteTarget(path, {});
        if (found.kind == WriteTarget::Kind::STREAM)
            return cannot("it changed while it was opened");
    }
    if (found.kind == WriteTarget::Kind::REFUSED)
        return cannot(found.why);
    if (found.kind == WriteTarget::Kind::DESCRIPTOR)
    {
        const std::string fault = write(found.descriptor);
        return fault.empty() || cannot(fault);
    }
    return ReplaceFile(path, found, write, error);
}

bool CheckWriteTarget(const std::string& path, const fs::path& madeBefore, std::string& error)
{
    const WriteTarget found = FindWriteTarget(path, madeBefore);
    if (found.kind != WriteTarget::Kind::REFUSED)
        return true;
    error = ShownFileName(path) + ": cannot be written: " + found.why;
    return false;
}

bool WritesBesideItsName(const std::string& path)
{
    const WriteTarget found = FindWriteTarget(path, {});
    if (found.kind != WriteTarget::Kind::FILE)
        return found.kind == WriteTarget::Kind::REFUSED; // a refused write fails anyway
    if (found.file == path)
        return true;
    const auto folderOf = [](const std::string& file)
    {
        std::error_code code;
        return fs::weakly_canonical(fs::absolute(file, code).parent_path(), code);
    };
    return folderOf(path) == folderOf(found.file);
}

namespace
{

// The writer of content.
FileWriter WholeText(const std::string& content)
{
    return [&content](int fd)
    {
        const int failure = WriteAll(fd, content.data(), content.size());
        return failure == 0 ? std::string() : std::string("write failed: ") + std::strerror(failure);
    };
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error)
{
    return WriteFileAtomically(path, WholeText(content), error);
}

void OutputFolder::CloseUnsynced()
{
    for (const int fd : _unsynced)
        ::close(fd);
    _unsynced.clear();
}

OutputFolder::~OutputFolder()
{
    CloseUnsynced();
    if (_begun)
        RemoveQuietly(_staging);
}

bool OutputFolder::Begin(std::string& error)
{
    const auto cannot = [&](const std::string& why)
    {
        error = ShownFileName(_given) + ": cannot make the output folder: " + why;
        return false;
    };
    // A link to the folder stays a link: the folder it names is replaced, or made where a dangling
    // link points.
    fs::path dir;
    std::string why;
    if (!ResolvePath(_given, dir, why))
        return cannot(why);
    std::error_code code;
    if (!dir.has_filename() || dir == dir.root_path())
        return cannot("the root folder cannot be replaced");
    const bool exists = fs::exists(dir, code);
    if (exists && !fs::is_directory(dir, code))
        return cannot("a file of that name is in the way");
    const fs::path current = fs::canonical(fs::current_path(code), code);
    const auto inside = std::mismatch(dir.begin(), dir.end(), current.begin(), current.end());
    if (!code && inside.first == dir.end())
    {
        error = ShownFileName(_given) +
                ": the output folder holds the current folder, and outputs replace it as a whole";
        return false;
    }
    fs::create_directories(dir.parent_path(), code);
    if (code)
        return cannot(ShownFileName(dir.parent_path().string()) + ": " + code.message());
    RemoveStaleTemporaries(dir, true);
    std::vector<FolderEntry> entries;
    if (exists)
        ListFolder(dir, entries);
    for (const FolderEntry& entry : entries)
        if (entry.folder)
        {
            error = ShownFileName(_given) + ": the output folder holds a folder of its own (" +
                    QuotedName(entry.name) +
                    "), and outputs replace it as a whole; give a folder for the outputs alone";
            return false;
        }
    _dir = dir;
    _parent = dir.parent_path().string();
    // The new set's folder is its owner's alone until it is complete; then it takes the old one's
    // permissions, or a new folder's.
    if (struct stat status; exists && ::stat(dir.c_str(), &status) == 0)
        _mode = status.st_mode & 07777;
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        _mode = 0777 & ~mask;
    }
    for (int attempt = 0;; ++attempt)
    {
        _staging = TemporaryPath(_parent, "new", RandomToken());
        if (::mkdir(_staging.c_str(), 0700) == 0)
            break;
        if (errno != EEXIST || attempt == 100)
            return cannot(std::strerror(errno));
    }
    _begun = true;
    _written.clear();
    CloseUnsynced();
    return true;
}

bool OutputFolder::Write(const std::string& name, const std::string& content, std::string& error)
{
    return Write(name, WholeText(content), error);
}

bool OutputFolder::Write(const std::string& name, const FileWriter& write, std::string& error)
{
    const std::string path = (_staging / name).string();
    std::string fault;
    int fd = -1;
    if (!_begun)
        fault = "no output folder";
    else if ((fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)) < 0)
        fault = std::string("cannot create the file: ") + std::strerror(errno);
    // Kept open until Publish syncs it; a failure before that closes it.
    try
    {
        if (fd >= 0)
            fault = write(fd);
        if (fault.empty())
        {
            _unsynced.push_back(fd);
            fd = -1;
            _written.push_back(name);
        }
    }
    catch (...)
    {
        if (fd >= 0)
            ::close(fd);
        if (_unsynced.size() > _written.size())
        {
            ::close(_unsynced.back());
            _unsynced.pop_back();
        }
        throw;
    }
    if (!fault.empty())
    {
        if (fd >= 0)
            ::close(fd);
        error = ShownFileName((fs::path(_given) / name).string()) + ": cannot be written: " + fault;
        return false;
    }
    // The disk starts writing the file now, while the next ones are made; Publish waits for it.
    ::sync_file_range(_unsynced.back(), 0, 0, SYNC_FILE_RANGE_WRITE);
    KillPoint(("wrote-" + name).c_str());
    return true;
}

bool OutputFolder::Publish(std::string& error)
{
    const auto fail = [&](const std::string& why)
    {
        error = ShownFileName(_given) + ": cannot replace the output folder: " + why;
        return false;
    };
    if (!_begun)
        return fail("nothing was written");
    for (std::size_t k = 0; k < _unsynced.size(); ++k)
    {
        const std::string fault = SyncOpened(_unsynced[k], (_staging / _written[k]).string());
        if (!fault.empty())
        {
            error =
                ShownFileName((fs::path(_given) / _written[k]).string()) + ": cannot be written: " + fault;
            return false;
        }
    }
    CloseUnsynced();
    std::error_code code;
    // Files of the old folder that the new set does not replace stay, as links to the same data.
    std::vector<FolderEntry> entries;
    if (fs::exists(_dir, code) && !ListFolder(_dir, entries))
        return fail(std::strerror(errno));
    for (const FolderEntry& entry : entries)
    {
        if (std::find(_written.begin(), _written.end(), entry.name) != _written.end())
            continue;
        if (::linkat(AT_FDCWD, (_dir / entry.name).c_str(), AT_FDCWD, (_staging / entry.name).c_str(), 0) !=
            0)
            return fail(QuotedName(entry.name) + " cannot be kept: " + std::strerror(errno));
    }
    if (::chmod(_staging.c_str(), _mode) != 0)
        return fail(std::string("the new set cannot take the folder's permissions: ") + std::strerror(errno));
    // The files were synced as written; carried-over files' data is on the disk already, their
    // new names and permissions are with the folder's.
    const std::string unsynced = Sync(_staging.string(), true);
    if (!unsynced.empty())
        return fail("the new set " + unsynced);
    KillPoint("carried-over");

    // Complete: the new set is renamed "ready", which a later run may put in place.
    const std::string token = NameToken(_dir.filename().string());
    const fs::path ready = TemporaryPath(_parent, "ready", token);
    fs::path staged = ready; // copied before the rename: the swap after it cannot fail
    RemoveQuietly(ready);
    if (::rename(_staging.c_str(), ready.c_str()) != 0)
        return fail(std::strerror(errno));
    _staging.swap(staged);
    KillPoint("ready");

    if (!fs::exists(_dir, code))
    {
        if (::rename(ready.c_str(), _dir.c_str()) == 0)
        {
            _begun = false;
            return SyncParent(error);
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return fail(std::strerror(errno));
    }
    if (!Flag("WIRELOOM_HOST_NO_EXCHANGE"))
    {
        if (::renameat2(AT_FDCWD, ready.c_str(), AT_FDCWD, _dir.c_str(), RENAME_EXCHANGE) == 0)
        {
            // The old folder now has the "ready" name; it goes.
            KillPoint("exchanged");
            _begun = false;
            const bool synced = SyncParent(error);
            RemoveQuietly(ready);
            return synced;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return fail(std::strerror(errno));
    }
    // Without an atomic exchange: the old folder steps aside, the new one takes its name. A kill
    // between the two leaves both beside the missing folder; the next run puts the new one in.
    const fs::path old = TemporaryPath(_parent, "old", token);
    RemoveQuietly(old);
    if (::rename(_dir.c_str(), old.c_str()) != 0)
        return fail(std::strerror(errno));
    KillPoint("moved-aside");
    if (::rename(ready.c_str(), _dir.c_str()) != 0)
    {
        const std::string why = std::strerror(errno);
        ::rename(old.c_str(), _dir.c_str());
        return fail(why);
    }
    _begun = false;
    const bool synced = SyncParent(error);
    RemoveQuietly(old);
    return synced;
}

bool OutputFolder::SyncParent(std::string& error)
{
    const std::string fault = Sync(_parent, true);
    if (fault.empty())
        return true;
    error = ShownFileName(_given) + ": the new set is in place, but the folder holding it " + fault;
    return false;
}

} // namespace host
