#include "AtomicFile.h"
#include "FileNames.h"
#include "FolderList.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{

namespace fs = std::filesystem;

namespace
{

const char* const kKinds[] = {"tmp", "new", "ready", "old"};

// ".NAME.wireloom-KIND-PID" beside target, for this process.
fs::path TemporaryPath(const fs::path& target, const char* kind)
{
    return target.parent_path() /
           ("." + target.filename().string() + ".wireloom-" + kind + "-" + std::to_string(::getpid()));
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
// its way; what cannot be removed stays, for a later run to take as a killed run's leftover.
void RemoveQuietly(const fs::path& path) noexcept
{
    const char* const folder = path.c_str();
    if (::unlink(folder) == 0)
        return;
    if (DIR* dir = ::opendir(folder))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::closedir(dir);
    }
    ::rmdir(folder);
}

// Removes the temporaries of target left by processes that no longer run. For an output folder
// killed between the two renames of the fallback swap (target missing, both the complete new set
// and the old folder left), the new set is put in place first.
void RemoveStaleTemporaries(const fs::path& target, bool outputFolder)
{
    const std::string prefix = "." + target.filename().string() + ".wireloom-";
    std::map<long, std::map<std::string, fs::path>> stale; // by process, by kind
    std::vector<FolderEntry> entries;
    const fs::path folder = FolderOf(target);
    ListFolder(folder, entries);
    for (const FolderEntry& entry : entries)
    {
        const std::string& name = entry.name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos || dash + 1 == rest.size())
            continue;
        const std::string kind = rest.substr(0, dash);
        const std::string digits = rest.substr(dash + 1);
        if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds) ||
            digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const long pid = std::stol(digits);
        if (!ProcessRuns(pid))
            stale[pid][kind] = folder / name;
    }
    std::error_code code;
    for (auto& [pid, kinds] : stale)
    {
        (void)pid;
        if (outputFolder && kinds.count("ready") && kinds.count("old") && !fs::exists(target, code) &&
            ::rename(kinds["ready"].c_str(), target.c_str()) == 0)
            kinds.erase("ready");
        for (const auto& [kind, path] : kinds)
            RemoveQuietly(path);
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
        FILE,    // a regular file or none: replaced, or made, as file
        STREAM,  // a FIFO or a character device: written straight through
        REFUSED, // anything else: why says what it is
    };
    Kind kind = Kind::FILE;
    std::string file; // FILE: the path with the links of its last component followed
    std::string why;  // REFUSED
};

// What a write to path meets. A FIFO or a device takes the content as it comes, as a shell's
// redirection gives it to them (the kernel follows the links of /dev/stdout and its kin, which
// name no file of their own); any other file that is no regular file is not ours to replace. A
// link stays a link: the file it names is the one replaced, or made where a dangling link points.
WriteTarget FindWriteTarget(const std::string& path)
{
    WriteTarget target;
    struct stat status;
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)))
        target.kind = WriteTarget::Kind::STREAM;
    else if (exists && !S_ISREG(status.st_mode))
    {
        target.kind = WriteTarget::Kind::REFUSED;
        target.why = NotRegularFile(status.st_mode);
    }
    else if (!FollowLinks(path, target.file, target.why))
        target.kind = WriteTarget::Kind::REFUSED;
    else if (struct stat named; exists && (::stat(target.file.c_str(), &named) != 0 ||
                                           named.st_dev != status.st_dev || named.st_ino != status.st_ino))
    {
        target.kind = WriteTarget::Kind::REFUSED;
        target.why = "the file it links to has no name of its own to replace";
    }
    return target;
}

std::string WriteWhole(const std::string& path, const std::string& content)
{
    std::string fault;
    const int fd = CreateFileToWrite(path, fault);
    if (fd < 0)
        return fault;
    int failure = WriteAll(fd, content.data(), content.size());
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    return failure == 0 ? std::string() : std::string("write failed: ") + std::strerror(failure);
}

} // namespace

int CreateFileToWrite(const std::string& path, std::string& why)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        why = std::string("cannot create the file: ") + std::strerror(errno);
    return fd;
}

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

void KillPoint(const char* point)
{
    static const char* const wanted = std::getenv("WIRELOOM_HOST_KILL_AT");
    if (wanted && std::strcmp(wanted, point) == 0)
        std::raise(SIGKILL);
}

bool WriteFileAtomically(const std::string& path, const std::function<std::string(const std::string&)>& write,
                         std::string& error)
{
    const auto cannot = [&](const std::string& why)
    {
        error = ShownFileName(path) + ": cannot be written: " + why;
        return false;
    };
    const WriteTarget found = FindWriteTarget(path);
    if (found.kind == WriteTarget::Kind::REFUSED)
        return cannot(found.why);
    if (found.kind == WriteTarget::Kind::STREAM)
    {
        const std::string fault = write(path);
        return fault.empty() || cannot(fault);
    }
    const std::string& file = found.file;

    // The temporary file stays in the target's folder, so the rename is atomic; its name carries
    // the process id, so two processes writing one file do not collide.
    const fs::path target(file);
    RemoveStaleTemporaries(target, false);
    const std::string temporary = TemporaryPath(target, "tmp").string();
    std::string fault;
    std::error_code code;
    try
    {
        // Its data is on the disk before its name replaces the old file's, and the folder is synced
        // after the rename: a power cut leaves the old file or the new one, never an empty one.
        fault = write(temporary);
        if (fault.empty())
            fault = Sync(temporary, false);
        if (fault.empty())
        {
            // Made before the rename: once the new file is in place, nothing may run out of memory.
            const std::string folder = FolderOf(target).string();
            KillPoint("file-written");
            fs::rename(temporary, file, code);
            if (code)
                fault = code.message();
            else
            {
                fault = Sync(folder, true);
                if (fault.empty())
                    return true;
                error = ShownFileName(path) + ": written, but its folder " + fault;
                return false;
            }
        }
    }
    catch (...)
    {
        ::unlink(temporary.c_str());
        throw;
    }
    fs::remove(temporary, code);
    return cannot(fault);
}

bool WritesBesideItsName(const std::string& path)
{
    const WriteTarget found = FindWriteTarget(path);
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

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error)
{
    return WriteFileAtomically(
        path, [&](const std::string& temporary) { return WriteWhole(temporary, content); }, error);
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
    std::error_code code;
    fs::path dir = fs::absolute(_given, code).lexically_normal();
    if (!code && !dir.has_filename())
        dir = dir.parent_path();
    // A link to the folder stays a link: the folder it names is replaced, or made where a dangling
    // link points.
    std::string followed, why;
    if (!code && !FollowLinks(dir.string(), followed, why))
        return cannot(why);
    if (!code)
        dir = fs::weakly_canonical(followed, code);
    if (code)
        return cannot(code.message());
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
    _staging = TemporaryPath(dir, "new");
    RemoveQuietly(_staging);
    if (!fs::create_directory(_staging, code))
        return cannot(code ? code.message() : std::string("a file of its name is in the way"));
    _begun = true;
    _written.clear();
    CloseUnsynced();
    // The new folder takes the old one's permissions.
    if (exists)
        fs::permissions(_staging, fs::status(dir, code).permissions(), code);
    return true;
}

bool OutputFolder::Write(const std::string& name, const std::string& content, std::string& error)
{
    return Write(
        name, [&](const std::string& path) { return WriteWhole(path, content); }, error);
}

bool OutputFolder::Write(const std::string& name, const std::function<std::string(const std::string&)>& write,
                         std::string& error)
{
    const std::string path = (_staging / name).string();
    std::string fault = _begun ? write(path) : "no output folder";
    // The disk starts writing the file now, while the next ones are made; Publish waits for it.
    const int fd = fault.empty() ? OpenToSync(path, false) : -1;
    if (fault.empty() && fd < 0)
        fault = std::string("cannot be opened to sync it: ") + std::strerror(errno);
    if (fd >= 0)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!fault.empty())
    {
        error = ShownFileName((fs::path(_given) / name).string()) + ": cannot be written: " + fault;
        return false;
    }
    _written.push_back(name);
    _unsynced.push_back(fd);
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
    // The files were synced as written; carried-over files' data is on the disk already, their
    // new names are with the folder's.
    const std::string unsynced = Sync(_staging.string(), true);
    if (!unsynced.empty())
        return fail("the new set " + unsynced);
    KillPoint("carried-over");

    // Complete: the new set is renamed "ready", which a later run may put in place.
    const fs::path ready = TemporaryPath(_dir, "ready");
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
    const fs::path old = TemporaryPath(_dir, "old");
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
