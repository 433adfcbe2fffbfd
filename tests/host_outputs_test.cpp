// The output folder of a run: replaced whole, so that a run killed at any step leaves the old set
// or the new set, and what a killed run left beside the folder is cleared by the next one.
#include "AtomicFile.h"
#include "host_test_support.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ExamplePath;
using testsupport::FileSet;
using testsupport::ReadFile;
using testsupport::ReadSet;
using testsupport::TempFolder;
using testsupport::WriteSet;

namespace
{

namespace fs = std::filesystem;

// Names beside target that a run keeps its temporaries under (those of any target in its folder).
std::vector<std::string> Temporaries(const fs::path& target)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        if (entry.path().filename().string().rfind(".wireloom-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// Runs the host program with environment settings in front; true when it was killed by SIGKILL
// (as a shell reports it, or directly), else its exit code goes to code.
bool RunKilled(const std::string& environment, const std::string& arguments, int& code)
{
    const int status = std::system(
        (environment + " " + testsupport::HostProgram() + " " + arguments + " >/dev/null 2>&1").c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || code == 128 + SIGKILL;
}

} // namespace

// The program is killed at every step of writing and swapping in the new set, with the atomic
// exchange and with the two-rename fallback: the folder then holds the old set or the new one, and
// the next start (here an OutputFolder's Begin) clears the rest or puts a finished set in place.
TEST(HostOutputs, KilledRunsLeaveTheOldSetOrTheNewSet)
{
    TempFolder folder;
    const fs::path out = folder.Path() / "out";
    int code = 0;
    ASSERT_FALSE(RunKilled("", "run " + ExamplePath("grid.json") + " --out " + out.string(), code));
    ASSERT_EQ(code, 0);
    const FileSet newSet = ReadSet(out);
    ASSERT_FALSE(RunKilled("", "run " + ExamplePath("cube.json") + " --out " + out.string(), code));
    const FileSet oldSet = ReadSet(out);
    ASSERT_EQ(oldSet.size(), 4u);
    ASSERT_NE(oldSet, newSet);

    enum class After
    {
        OLD,
        NEW,
        MISSING_UNTIL_NEXT_START,
    };
    struct Case
    {
        const char* point;
        bool exchange;
        After after;
    };
    const Case cases[] = {
        {"wrote-result.json", true, After::OLD},
        {"wrote-picture.png", true, After::OLD},
        {"carried-over", true, After::OLD},
        {"ready", true, After::OLD},
        {"exchanged", true, After::NEW},
        {"ready", false, After::OLD},
        {"moved-aside", false, After::MISSING_UNTIL_NEXT_START},
    };
    for (const Case& c : cases)
    {
        const std::string what = std::string(c.point) + (c.exchange ? "" : " (two renames)");
        WriteSet(oldSet, out);
        const std::string environment = std::string("WIRELOOM_HOST_KILL_AT=") + c.point +
                                        (c.exchange ? "" : " WIRELOOM_HOST_NO_EXCHANGE=1");
        ASSERT_TRUE(
            RunKilled(environment, "run " + ExamplePath("grid.json") + " --out " + out.string(), code))
            << what << ": exit " << code;
        switch (c.after)
        {
        case After::OLD:
            EXPECT_EQ(ReadSet(out), oldSet) << what;
            break;
        case After::NEW:
            EXPECT_EQ(ReadSet(out), newSet) << what;
            break;
        case After::MISSING_UNTIL_NEXT_START:
            EXPECT_FALSE(fs::exists(out)) << what;
            break;
        }
        EXPECT_FALSE(Temporaries(out).empty()) << what << ": the killed run left its temporaries";

        {
            host::OutputFolder next(out.string());
            std::string error;
            ASSERT_TRUE(next.Begin(error)) << what << ": " << error;
            EXPECT_EQ(ReadSet(out), c.after == After::OLD ? oldSet : newSet) << what;
            EXPECT_EQ(Temporaries(out).size(), 1u) << what << ": only the new run's own folder";
        }
        EXPECT_TRUE(Temporaries(out).empty()) << what << ": an unpublished set is removed";
    }
}

// A saved scene is written whole too: a kill before its rename leaves the old file, and the next
// write to it clears the temporary, whether the file is named by an absolute path, by its name alone
// (in the current folder) or relative to it.
TEST(HostOutputs, KilledSaveLeavesTheOldSceneFile)
{
    TempFolder folder;
    // The current folder is the test's while it runs, and the caller's again however it ends.
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> current(new fs::path(fs::current_path()),
                                                                             [](const fs::path* path)
                                                                             {
                                                                                 fs::current_path(*path);
                                                                                 delete path;
                                                                             });
    fs::current_path(folder.Path());
    for (const std::string& given :
         {folder / "saved.json", std::string("saved.json"), std::string("./saved.json")})
    {
        SCOPED_TRACE(given);
        const std::string saved = folder / "saved.json";
        folder.Write("saved.json", "old");
        int code = 0;
        ASSERT_TRUE(RunKilled(
            "WIRELOOM_HOST_KILL_AT=file-written",
            "run " + ExamplePath("cube.json") + " --out " + (folder / "out") + " --save " + given, code));
        EXPECT_EQ(ReadFile(saved), "old");
        EXPECT_EQ(Temporaries(saved).size(), 1u);
        std::string error;
        ASSERT_TRUE(host::WriteFileAtomically(given, "new", error)) << error;
        EXPECT_EQ(ReadFile(saved), "new");
        EXPECT_TRUE(Temporaries(saved).empty());
    }
}

TEST(HostOutputs, OtherFilesStayAndFoldersAreRefused)
{
    TempFolder folder;
    const fs::path out = folder.Path() / "out";
    fs::create_directories(out);
    std::ofstream(out / "notes.txt") << "mine";
    std::ofstream(out / "result.json") << "old";
    const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
    fs::permissions(out, mode);
    {
        host::OutputFolder outputs(out.string());
        std::string error;
        ASSERT_TRUE(outputs.Begin(error)) << error;
        ASSERT_TRUE(outputs.Write("result.json", "new", error)) << error;
        ASSERT_TRUE(outputs.Publish(error)) << error;
    }
    EXPECT_EQ(ReadSet(out), (FileSet{{"notes.txt", "mine"}, {"result.json", "new"}}));
    EXPECT_EQ(fs::status(out).permissions(), mode) << "the new folder keeps the old one's permissions";
    EXPECT_TRUE(Temporaries(out).empty());

    // A folder inside cannot be carried over, and the current folder cannot be replaced.
    fs::create_directories(out / "sub");
    struct Case
    {
        std::string dir;
        std::string expected;
    };
    const Case cases[] = {
        {out.string(), out.string() + ": the output folder holds a folder of its own (\"sub\"), and outputs "
                                      "replace it as a whole; give a folder for the outputs alone"},
        {".", ".: the output folder holds the current folder, and outputs replace it as a whole"},
        {folder / "notes/out",
         folder / "notes/out" + ": cannot make the output folder: " + folder / "notes" + ": Not a directory"},
    };
    std::ofstream(folder / "notes") << "a file where a folder would go";
    for (const Case& c : cases)
    {
        host::OutputFolder outputs(c.dir);
        std::string error;
        EXPECT_FALSE(outputs.Begin(error)) << c.dir;
        EXPECT_EQ(error, c.expected);
    }
    EXPECT_EQ(ReadSet(out).count("result.json"), 1u);
}

namespace
{

// The token of the ready and old sets of the target named name: its 64-bit FNV-1a hash in 16 hex
// digits, worked out here on its own.
std::string NameToken(const std::string& name)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 0x100000001b3ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// The pid of a process that has ended.
std::string EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return std::to_string(child);
}

} // namespace

// Temporaries of processes that still run are theirs; those of ended processes go: every made one
// (tmp, new) in the folder, and the ready and old sets of the folder written, not another's. A link
// of such a name goes, and what it names stays. Names of another form are not the host's.
TEST(HostOutputs, OnlyTemporariesOfEndedProcessesAreRemoved)
{
    TempFolder folder;
    const std::string ended = EndedProcess();
    const std::string running = std::to_string(::getppid());
    const std::string token = "0123456789abcdef";
    struct Case
    {
        std::string name;
        const char* kind; // "file", "folder" or "link"
        bool stays;
    };
    const Case cases[] = {
        {".wireloom-new-" + ended + "-" + token, "folder", false},
        {".wireloom-tmp-" + ended + "-" + token, "file", false},
        {".wireloom-tmp-" + ended + "-fedcba9876543210", "link", false},
        {".wireloom-ready-" + ended + "-" + NameToken("out"), "folder", false},
        {".wireloom-old-" + ended + "-" + NameToken("out"), "folder", false},
        {".wireloom-ready-" + ended + "-" + NameToken("other"), "folder", true},
        {".wireloom-new-" + running + "-" + token, "folder", true},
        {".wireloom-other-" + ended + "-" + token, "file", true},
        {".wireloom-tmp-" + ended + "-0123", "file", true},
        {".wireloom-tmp-" + ended, "file", true},
    };
    fs::create_directory(folder.Path() / "linked");
    folder.Write("linked/kept", "not the host's");
    folder.Write("out", "a file, so that no set is put in place");
    for (const Case& c : cases)
    {
        const fs::path path = folder.Path() / c.name;
        if (c.kind == std::string("folder"))
        {
            fs::create_directories(path);
            folder.Write(c.name + "/result.json", "half");
        }
        else if (c.kind == std::string("link"))
            fs::create_directory_symlink(folder.Path() / "linked", path);
        else
            folder.Write(c.name, "half");
    }
    std::string error;
    EXPECT_TRUE(host::WriteFileAtomically(folder / "out", "new", error)) << error;
    for (const Case& c : cases)
        EXPECT_EQ(fs::symlink_status(folder.Path() / c.name).type() != fs::file_type::not_found, c.stays)
            << c.name;
    EXPECT_EQ(ReadFile(folder / "linked/kept"), "not the host's");
}

// A set of another user's beside a missing output folder is never put in its place, though it is
// named as a killed run's would be.
TEST(HostOutputs, APlantedSetIsNeverPutInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the planted folders another owner";
    TempFolder folder;
    const std::string ended = EndedProcess();
    for (const char* kind : {"ready", "old"})
    {
        const fs::path planted =
            folder.Path() / (std::string(".wireloom-") + kind + "-" + ended + "-" + NameToken("out"));
        fs::create_directory(planted);
        folder.Write(planted.filename().string() + "/result.json", "planted");
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    host::OutputFolder outputs((folder.Path() / "out").string());
    std::string error;
    ASSERT_TRUE(outputs.Begin(error) && outputs.Write("result.json", "mine", error) && outputs.Publish(error))
        << error;
    EXPECT_EQ(ReadSet(folder.Path() / "out"), (FileSet{{"result.json", "mine"}}));
}

namespace
{

// Sets a sync hook for the life of the object.
struct SyncHookScope
{
    explicit SyncHookScope(host::SyncHook hook) { host::SetSyncHook(std::move(hook)); }
    ~SyncHookScope() { host::SetSyncHook({}); }
};

// Sets an environment switch for the life of the object (unset when value is null).
struct EnvironmentScope
{
    EnvironmentScope(const char* name, const char* value) : _name(name)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentScope() { ::unsetenv(_name); }
    const char* _name;
};

// What a sync hook saw: the synced path in words (a file's name; "folder: NAMES" for a folder
// beside out, with the names it holds; "parent" for out's parent), with the set out holds then.
std::string SyncEvent(const std::string& path, const fs::path& out)
{
    const fs::path synced(path);
    std::string what;
    if (synced == out.parent_path())
        what = "parent";
    else if (fs::is_directory(synced))
    {
        what = "folder:";
        for (const auto& [name, content] : ReadSet(synced))
            what += " " + name;
    }
    else
        what = synced.filename().string();
    const std::string held = ReadFile((out / "result.json").string());
    return what + " (out holds " + (held.empty() ? std::string("nothing") : held) + ")";
}

} // namespace

// Each written file and the new folder (with its carried-over links) reach the disk before the
// swap, the parent after it: with the exchange, with two renames, and for a folder made new.
TEST(HostOutputs, SyncsComeBeforeTheSwapAndAfterIt)
{
    TempFolder folder;
    const fs::path out = folder.Path() / "out";
    struct Case
    {
        const char* what;
        bool exchange;
        bool oldSet;
    };
    const Case cases[] = {
        {"exchange", true, true}, {"two renames", false, true}, {"new folder", true, false}};
    for (const Case& c : cases)
    {
        fs::remove_all(out);
        if (c.oldSet)
            WriteSet({{"notes.txt", "mine"}, {"result.json", "old"}}, out);
        const EnvironmentScope noExchange("WIRELOOM_HOST_NO_EXCHANGE", c.exchange ? nullptr : "1");
        std::vector<std::string> events;
        const SyncHookScope hook(
            [&](const std::string& path)
            {
                events.push_back(SyncEvent(path, out));
                return 0;
            });
        host::OutputFolder outputs(out.string());
        std::string error;
        ASSERT_TRUE(outputs.Begin(error)) << c.what << ": " << error;
        ASSERT_TRUE(outputs.Write("result.json", "new", error)) << c.what << ": " << error;
        ASSERT_TRUE(outputs.Write("picture.svg", "svg", error)) << c.what << ": " << error;
        ASSERT_TRUE(outputs.Publish(error)) << c.what << ": " << error;
        const std::string before = c.oldSet ? " (out holds old)" : " (out holds nothing)";
        EXPECT_EQ(events, (std::vector<std::string>{"result.json" + before, "picture.svg" + before,
                                                    std::string("folder:") + (c.oldSet ? " notes.txt" : "") +
                                                        " picture.svg result.json" + before,
                                                    "parent (out holds new)"}))
            << c.what;
    }

    // A single file: its data before the rename, its folder after.
    const std::string saved = folder.Write("saved.json", "old");
    std::vector<std::string> events;
    const SyncHookScope hook(
        [&](const std::string& path)
        {
            events.push_back(
                (fs::path(path) == folder.Path() ? std::string("folder") : "temporary " + ReadFile(path)) +
                " (saved.json holds " + ReadFile(saved) + ")");
            return 0;
        });
    std::string error;
    ASSERT_TRUE(host::WriteFileAtomically(saved, "new", error)) << error;
    EXPECT_EQ(events, (std::vector<std::string>{"temporary new (saved.json holds old)",
                                                "folder (saved.json holds new)"}));
}

// A sync that fails is a write that failed: the error names the file or folder, the old set stays
// and nothing is left behind. Only a failed sync of the parent after the swap leaves the new set,
// and says so.
TEST(HostOutputs, FailedSyncsAreFailedWrites)
{
    TempFolder folder;
    const fs::path out = folder.Path() / "out";
    const FileSet oldSet = {{"notes.txt", "mine"}, {"result.json", "old"}};
    const std::string staging = ".wireloom-new-" + std::to_string(::getpid()) + "-";
    struct Case
    {
        std::string failing; // the start of the name of the synced path that fails
        std::string error;
        bool published;
    };
    const std::string given = out.string();
    const Case cases[] = {
        {"result.json",
         given + "/result.json: cannot be written: cannot be synced to disk: Input/output error", false},
        {"picture.svg",
         given + "/picture.svg: cannot be written: cannot be synced to disk: Input/output error", false},
        {staging,
         given +
             ": cannot replace the output folder: the new set cannot be synced to disk: Input/output error",
         false},
        {folder.Path().filename().string(),
         given + ": the new set is in place, but the folder holding it cannot be synced to disk: "
                 "Input/output error",
         true},
    };
    for (const Case& c : cases)
    {
        WriteSet(oldSet, out);
        const SyncHookScope hook(
            [&](const std::string& path)
            { return fs::path(path).filename().string().rfind(c.failing, 0) == 0 ? EIO : 0; });
        std::string error;
        bool done = false;
        {
            host::OutputFolder outputs(given);
            done = outputs.Begin(error) && outputs.Write("result.json", "new", error) &&
                   outputs.Write("picture.svg", "svg", error) && outputs.Publish(error);
        }
        EXPECT_FALSE(done) << c.failing;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ReadSet(out),
                  c.published
                      ? FileSet({{"notes.txt", "mine"}, {"picture.svg", "svg"}, {"result.json", "new"}})
                      : oldSet)
            << c.failing;
        EXPECT_TRUE(Temporaries(out).empty()) << c.failing;
    }

    // The command reports it and exits with 1.
    {
        WriteSet(oldSet, out);
        const SyncHookScope hook([&](const std::string& path)
                                 { return fs::path(path).filename() == "picture.png" ? EIO : 0; });
        host::SceneCommandOptions options;
        options.input = ExamplePath("cube.json");
        options.outDir = given;
        const testsupport::Outcome outcome = testsupport::Invoke(host::RunScene, options);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.err, "wireloom-host: " + given +
                                   "/picture.png: cannot be written: cannot be synced to disk: "
                                   "Input/output error\n");
        EXPECT_EQ(ReadSet(out), oldSet);
        EXPECT_TRUE(Temporaries(out).empty());
    }

    // A single file whose data cannot be synced keeps the old one.
    const std::string saved = folder.Write("saved.json", "old");
    {
        const SyncHookScope hook([&](const std::string& path) { return fs::is_directory(path) ? 0 : EIO; });
        std::string error;
        EXPECT_FALSE(host::WriteFileAtomically(saved, "new", error));
        EXPECT_EQ(error, saved + ": cannot be written: cannot be synced to disk: Input/output error");
        EXPECT_EQ(ReadFile(saved), "old");
        EXPECT_TRUE(Temporaries(saved).empty());
    }
    {
        const SyncHookScope hook([&](const std::string& path) { return fs::is_directory(path) ? EIO : 0; });
        std::string error;
        EXPECT_FALSE(host::WriteFileAtomically(saved, "new", error));
        EXPECT_EQ(error, saved + ": written, but its folder cannot be synced to disk: Input/output error");
        EXPECT_EQ(ReadFile(saved), "new");
    }
}

// Memory running out at any allocation of a write (each allocation in turn finds none) ends it
// before the new set or file replaces the old one: the old one stays and no temporary is left.
// Once the swap or the rename is done, nothing is left to allocate, so the write is whole.
TEST(HostOutputs, MemoryRunningOutLeavesTheOldSetOrTheNewOne)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    TempFolder folder;
    const fs::path out = folder.Path() / "out";
    const std::string saved = folder / "saved.json";
    const FileSet oldSet = {{"notes.txt", "mine"}, {"result.json", "old"}};
    const FileSet newSet = {{"notes.txt", "mine"}, {"picture.svg", "svg"}, {"result.json", "new"}};
    struct Case
    {
        const char* what;
        std::function<void()> reset;
        std::function<bool()> write;
        std::function<bool(bool)> holds; // whether the target holds the new one (true) or the old
        fs::path target;
    };
    const Case cases[] = {
        {"folder", [&] { WriteSet(oldSet, out); },
         [&]
         {
             host::OutputFolder outputs(out.string());
             std::string error;
             return outputs.Begin(error) && outputs.Write("result.json", "new", error) &&
                    outputs.Write("picture.svg", "svg", error) && outputs.Publish(error);
         },
         [&](bool isNew) { return ReadSet(out) == (isNew ? newSet : oldSet); }, out},
        {"file", [&] { folder.Write("saved.json", "old"); },
         [&]
         {
             std::string error;
             return host::WriteFileAtomically(saved, "new", error);
         },
         [&](bool isNew) { return ReadFile(saved) == (isNew ? "new" : "old"); }, saved},
    };
    for (const Case& c : cases)
    {
        c.reset();
        sdktest::FailAllocationAt(INT64_MAX);
        ASSERT_TRUE(c.write()) << c.what;
        const Int64 counted = sdktest::CountedAllocations();
        sdktest::FailAllocationAt(0);
        ASSERT_GT(counted, 5) << c.what;
        for (Int64 n = 1; n <= counted; ++n)
        {
            c.reset();
            bool written = false;
            sdktest::FailAllocationAt(n);
            try
            {
                written = c.write();
            }
            catch (const std::bad_alloc&)
            {
            }
            sdktest::FailAllocationAt(0);
            SCOPED_TRACE(std::string(c.what) + ", allocation " + std::to_string(n) + " of " +
                         std::to_string(counted));
            EXPECT_TRUE(c.holds(written));
            EXPECT_TRUE(Temporaries(c.target).empty());
        }
    }
}

namespace
{

// What stands at a path: its kind (links not followed), and for a link what it names.
std::string KindAt(const fs::path& path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return "nothing";
    if (S_ISLNK(status.st_mode))
        return "link to " + fs::read_symlink(path).string();
    return S_ISREG(status.st_mode)    ? "file"
           : S_ISDIR(status.st_mode)  ? "folder"
           : S_ISFIFO(status.st_mode) ? "FIFO"
           : S_ISCHR(status.st_mode)  ? "character device"
           : S_ISBLK(status.st_mode)  ? "block device"
           : S_ISSOCK(status.st_mode) ? "socket"
                                      : "other";
}

// A Unix socket bound at path, open while it lives.
class BoundSocket
{
public:
    explicit BoundSocket(const std::string& path) : _fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        _bound = _fd >= 0 && path.size() < sizeof address.sun_path &&
                 ::bind(_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BoundSocket()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool Bound() const { return _bound; }

private:
    int _fd;
    bool _bound = false;
};

// The FIFO at path opened to read before anything writes it, so that a writer's open finds a
// reader and does not wait; what was written, once the writer is done.
class FifoReader
{
public:
    explicit FifoReader(const std::string& path) : _fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {}
    ~FifoReader()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    std::string Text() const
    {
        std::string text;
        char block[4096];
        for (ssize_t got; _fd >= 0 && (got = ::read(_fd, block, sizeof block)) > 0;)
            text.append(block, std::size_t(got));
        return text;
    }

private:
    int _fd;
};

} // namespace

// A save replaces only a file of its own. A regular file is replaced whole; a link stays a link and
// the file it names is saved in that file's folder, or made where a dangling link points; a FIFO or a
// character device is written straight through, as a shell's redirection would; a folder, a socket,
// a block device or a link loop is refused, and stays as it was. Every node is made here, in a folder
// of the test's.
TEST(HostOutputs, ASaveReplacesOnlyAFileOfItsOwn)
{
    TempFolder folder;
    const fs::path at = folder.Path();
    fs::create_directory(at / "elsewhere");
    const bool root = ::geteuid() == 0; // mknod of a device node needs it
    struct Case
    {
        const char* what;
        std::function<bool()> make; // makes the node "target" (false: cannot be made here)
        std::string written;        // where the saved text lands ("" for a refusal)
        std::string fault;          // a refusal's reason
        std::vector<std::pair<std::string, std::string>> after; // name, its kind after the save
    };
    const auto file = [&](const std::string& name)
    { return [&, name] { return folder.Write(name, "old"), true; }; };
    const auto link = [&](const std::string& to)
    { return ::symlink(to.c_str(), (at / "target").c_str()) == 0; };
    const Case cases[] = {
        {"a regular file", file("target"), "target", "", {{"target", "file"}}},
        {"no file", [] { return true; }, "target", "", {{"target", "file"}}},
        {"a link",
         [&] { return folder.Write("real", "old"), link("real"); },
         "real",
         "",
         {{"target", "link to real"}, {"real", "file"}}},
        {"a link into another folder",
         [&] { return folder.Write("elsewhere/real", "old"), link("elsewhere/real"); },
         "elsewhere/real",
         "",
         {{"target", "link to elsewhere/real"}, {"elsewhere/real", "file"}}},
        {"a link to a link",
         [&] {
             return folder.Write("real", "old"),
                    ::symlink("real", (at / "middle").c_str()) == 0 && link("middle");
         },
         "real",
         "",
         {{"target", "link to middle"}, {"middle", "link to real"}, {"real", "file"}}},
        {"a dangling link",
         [&] { return link("missing"); },
         "missing",
         "",
         {{"target", "link to missing"}, {"missing", "file"}}},
        {"a FIFO",
         [&] { return ::mkfifo((at / "target").c_str(), 0644) == 0; },
         "target",
         "",
         {{"target", "FIFO"}}},
        {"a link to a FIFO",
         [&] { return ::mkfifo((at / "pipe").c_str(), 0644) == 0 && link("pipe"); },
         "pipe",
         "",
         {{"target", "link to pipe"}, {"pipe", "FIFO"}}},
        {"a character device",
         [&] { return root && ::mknod((at / "target").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; },
         "",
         "",
         {{"target", "character device"}}},
        {"a folder",
         [&] { return fs::create_directory(at / "target"); },
         "",
         "a directory, not a regular file",
         {{"target", "folder"}}},
        {"a link to a folder",
         [&] { return fs::create_directory(at / "dir") && link("dir"); },
         "",
         "a directory, not a regular file",
         {{"target", "link to dir"}, {"dir", "folder"}}},
        {"a block device",
         [&] { return root && ::mknod((at / "target").c_str(), S_IFBLK | 0600, ::makedev(7, 0)) == 0; },
         "",
         "a block device, not a regular file",
         {{"target", "block device"}}},
        {"a link loop",
         [&] { return ::symlink("target", (at / "other").c_str()) == 0 && link("other"); },
         "",
         "Too many levels of symbolic links",
         {{"target", "link to other"}, {"other", "link to target"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(at))
            if (entry.path().filename() != "elsewhere")
                fs::remove_all(entry.path());
        fs::remove_all(at / "elsewhere/real");
        if (!c.make())
        {
            std::printf("not tested here: %s (no right to make it)\n", c.what);
            continue;
        }
        const std::string target = folder / "target";
        std::unique_ptr<FifoReader> reader;
        if (c.what == std::string("a FIFO") || c.what == std::string("a link to a FIFO"))
            reader = std::make_unique<FifoReader>(folder / c.written);
        std::string error;
        const bool saved = host::WriteFileAtomically(target, "new", error);
        const bool refused = !c.fault.empty();
        EXPECT_EQ(saved, !refused) << error;
        if (refused)
        {
            EXPECT_EQ(error, target + ": cannot be written: " + c.fault);
        }
        else if (reader)
        {
            EXPECT_EQ(reader->Text(), "new");
        }
        else if (!c.written.empty())
        {
            EXPECT_EQ(ReadFile(folder / c.written), "new");
        }
        for (const auto& [name, kind] : c.after)
            EXPECT_EQ(KindAt(at / name), kind) << name;
        for (const fs::path& place : {at, at / "elsewhere"})
            for (const auto& entry : fs::directory_iterator(place))
                EXPECT_EQ(entry.path().filename().string().find(".wireloom-"), std::string::npos)
                    << entry.path();
    }
    // A socket in a folder of its own: its path must be short.
    const std::string socketPath = "/tmp/wireloom-socket-" + std::to_string(::getpid());
    fs::remove(socketPath);
    {
        const BoundSocket socket(socketPath);
        ASSERT_TRUE(socket.Bound());
        std::string error;
        EXPECT_FALSE(host::WriteFileAtomically(socketPath, "new", error));
        EXPECT_EQ(error, socketPath + ": cannot be written: a socket, not a regular file");
        EXPECT_EQ(KindAt(socketPath), "socket");
    }
    fs::remove(socketPath);
}

// The program's standard output is reached through links the kernel follows (/dev/stdout, then
// /proc/self/fd/1, a link that names a pipe, not a file): a save there writes into the pipe. Shown
// on a pipe of the test's own, through its descriptor's link.
TEST(HostOutputs, ASaveThroughADescriptorsLinkWritesIntoItsPipe)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string error;
    const bool saved =
        host::WriteFileAtomically("/proc/self/fd/" + std::to_string(ends[1]), "through the pipe", error);
    ::close(ends[1]);
    std::string text(64, '\0');
    const ssize_t got = ::read(ends[0], text.data(), text.size());
    ::close(ends[0]);
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(text.substr(0, std::size_t(std::max<ssize_t>(got, 0))), "through the pipe");
}

// An output folder reached through a link keeps the link: the folder it names holds the new set,
// and a dangling link's folder is made where it points.
TEST(HostOutputs, AnOutputFolderThroughALinkKeepsTheLink)
{
    TempFolder folder;
    const fs::path at = folder.Path();
    const FileSet newSet = {{"result.json", "new"}};
    for (const bool dangling : {false, true})
    {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a folder");
        fs::remove_all(at / "real");
        fs::remove_all(at / "out");
        if (!dangling)
            WriteSet(testsupport::kOldOutputSet, at / "real");
        fs::create_directory_symlink("real", at / "out");
        host::OutputFolder outputs(folder / "out");
        std::string error;
        ASSERT_TRUE(outputs.Begin(error) && outputs.Write("result.json", "new", error) &&
                    outputs.Publish(error))
            << error;
        EXPECT_EQ(KindAt(at / "out"), "link to real");
        FileSet expected = newSet;
        if (!dangling)
            expected["notes.txt"] = testsupport::kOldOutputSet.at("notes.txt");
        EXPECT_EQ(ReadSet(at / "real"), expected);
        for (const auto& entry : fs::directory_iterator(at))
            EXPECT_EQ(entry.path().filename().string().find(".wireloom-"), std::string::npos) << entry.path();
    }
}

// A scene saved through a link into another folder is read back through the link (mesh files
// relative to the link's folder) or by its own name (relative to its folder): its mesh files are
// named by absolute paths then, so both read them. Saved beside its link, names stay relative.
TEST(HostOutputs, ASceneSavedThroughALinkReadsBackByEitherName)
{
    TempFolder folder;
    const fs::path at = folder.Path();
    fs::create_directory(at / "elsewhere");
    folder.Write("house.obj", ReadFile(ExamplePath("house.obj")));
    host::SceneCommandOptions options;
    options.input = folder.Write(
        "scene.json",
        R"({"objects": [{"type": "wireloom", "children": [{"type": "mesh", "file": "house.obj"}]}]})");
    options.outDir = folder / "out";
    for (const char* real : {"elsewhere/saved.json", "saved.json"})
    {
        SCOPED_TRACE(real);
        fs::remove(at / "link.json");
        fs::remove(at / real);
        fs::create_symlink(real, at / "link.json");
        options.savePath = folder / "link.json";
        const testsupport::Outcome saved = testsupport::Invoke(host::RunScene, options);
        ASSERT_EQ(saved.code, 0) << saved.err;
        const std::string results = ReadFile(folder / "out/result.json");
        const std::string named =
            nlohmann::json::parse(ReadFile(folder / real))["objects"][0]["children"][0]["file"];
        EXPECT_EQ(named, real == std::string("saved.json") ? "house.obj" : (at / "house.obj").string());
        for (const std::string& input : {folder / "link.json", folder / real})
        {
            host::SceneCommandOptions again = options;
            again.input = input;
            again.savePath.clear();
            const testsupport::Outcome outcome = testsupport::Invoke(host::RunScene, again);
            ASSERT_EQ(outcome.code, 0) << outcome.err;
            EXPECT_EQ(ReadFile(folder / "out/result.json"), results) << input;
        }
    }
}
