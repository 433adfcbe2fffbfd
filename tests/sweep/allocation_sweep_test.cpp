// Every allocation of a command fails in turn: the command on each example ends with the whole
// result, or with one line naming memory, exit 3, and the output folder and the --save file as
// they were; never a signal, never another exit code, never a temporary left beside them.
//
// The command runs once in this process with a hook at each allocation the host core counts
// (sdktest::SetAllocationHook). At allocation n the hook forks: the child fails allocation n,
// counts nothing further, runs the command to its end and exits with the command's exit code; this
// process waits, checks the child's outcome and what it left on disk, puts the files and its own
// file offsets back as they were at the fork, and goes on with allocation n granted. A sweep of
// every n thus costs one run and a short tail per allocation, not a whole run each.
//
// Failing every allocation covers both kinds of failure, those that throw std::bad_alloc
// (operator new) and those that answer null (array storage, CoreAlloc): each allocation of either
// kind has its turn. Address sanitizer builds leave operator new to the sanitizer, so there only
// the allocations that answer null are counted and failed (each child costs several times as
// much there); WIRELOOM_SWEEP_NULL_ANSWERS=1 does the same in any build.
//
// Commands share their start: every command on every example loads the plug-in and its symbols
// alike, and run, describe and press on one example read and evaluate it alike. Where a command's
// allocations, by size and call stack, are those of another case's command (its sibling: cube.json's
// run for the other runs, an example's run for its other commands), that case sweeps them and this
// one starts where they part; WIRELOOM_SWEEP_EVERY_COMMAND=1 sweeps them here too. Each case may be
// split into shards (allocations n with n % shards == shard), tests of their own that run in
// parallel.
//
// One allocation alone, in this process without forking (for a debugger), with the same count:
//   WIRELOOM_SWEEP_AT=N LD_BIND_NOW=1 wireloom_sweep_tests --gtest_filter=Examples/AllocationSweep.NAME
#include "Info.h"
#include "host_test_support.h"

#include "sdk/testing.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>

namespace
{

namespace fs = std::filesystem;
using testsupport::FileSet;
using testsupport::ReadFile;
using testsupport::ReadSet;
using testsupport::TempFolder;
using testsupport::WriteSet;

// What the output folder and the --save file held before each run: an older result and a note of
// the user's, an older scene.
const FileSet& kOldSet = testsupport::kOldOutputSet;
const std::string kOldSave = "{\"old scene\": true}\n";
// Every name the folder holds, before or after a run.
const char* const kFolderNames[] = {"result.json", "result.obj", "picture.svg", "picture.png", "notes.txt"};

// Anonymous pages of their own, untouched (and so not copied by a fork) until written; shared
// with forked children or private to each process.
class Pages
{
public:
    Pages(std::size_t bytes, bool shared) : _size(bytes)
    {
        void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                            (shared ? MAP_SHARED : MAP_PRIVATE) | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        _data = data == MAP_FAILED ? nullptr : static_cast<char*>(data);
    }
    ~Pages()
    {
        if (_data)
            ::munmap(_data, _size);
    }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    char* Data() const { return _data; }
    std::size_t Size() const { return _data ? _size : 0; }

private:
    char* _data = nullptr;
    std::size_t _size;
};

// A stream buffer in pages taken before the command runs, so that what the command prints needs
// no allocation, as on the program's standard streams.
class FixedBuffer : public std::streambuf
{
public:
    explicit FixedBuffer(std::size_t bytes) : _pages(bytes, false)
    {
        setp(_pages.Data(), _pages.Data() + _pages.Size());
    }
    std::string_view Text() const { return std::string_view(pbase(), std::size_t(pptr() - pbase())); }
    bool Overflowed() const { return _overflowed; }

protected:
    int_type overflow(int_type) override
    {
        _overflowed = true;
        return traits_type::eof();
    }

private:
    Pages _pages;
    bool _overflowed = false;
};

// An allocation as a run makes it: its size and where it is made from.
struct Signature
{
    std::uint64_t bytes = 0;
    std::uint64_t stack = 0;
    bool operator==(const Signature& other) const { return bytes == other.bytes && stack == other.stack; }
};

// The frames from the caller of this function out to main.
[[gnu::noinline]] int CallerDepth()
{
    void* frames[256];
    return ::backtrace(frames, int(std::size(frames))) - 1;
}

// A hash of the return addresses of an allocation from the host core's allocator out to the
// command's callee: neither the frames of this program's hooks before it (they differ between
// hooks), nor a sanitizer's that stands in for backtrace, nor the command's own frame and its
// caller's (callerDepth frames: they differ between commands that call the same code). Each
// address counts within its library.
std::uint64_t StackHash(int callerDepth)
{
    static void* const program = []
    {
        Dl_info info{};
        return ::dladdr(reinterpret_cast<void*>(&CallerDepth), &info) ? info.dli_fbase : nullptr;
    }();
    void* frames[256];
    const int count = ::backtrace(frames, int(std::size(frames)));
    // The first frame is this function's, or the sanitizer's in its place.
    Dl_info info{};
    void* const backtracer = count > 0 && ::dladdr(frames[0], &info) ? info.dli_fbase : nullptr;
    int first = 0;
    while (first < count && ::dladdr(frames[first], &info) &&
           (info.dli_fbase == program || info.dli_fbase == backtracer))
        ++first;
    std::uint64_t hash = 1469598103934665603ull;
    for (int k = first; k < count - callerDepth - 1; ++k)
    {
        const std::uintptr_t base =
            ::dladdr(frames[k], &info) ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0;
        hash = (hash ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(frames[k]) - base)) * 1099511628211ull;
    }
    return hash;
}

// What a child hands back in the shared pages: what the command printed, and the signatures of a
// recorded run.
struct SharedHeader
{
    static constexpr std::size_t kNone = ~std::size_t(0);
    std::size_t outSize = kNone; // kNone: the child ended before handing anything back
    std::size_t errSize = 0;
    bool overflowed = false;
    std::size_t signatures = 0;
};
constexpr std::size_t kHeaderBytes = 4096;
constexpr std::size_t kOutBytes = std::size_t(4) << 20;
constexpr std::size_t kErrBytes = std::size_t(1) << 20;
constexpr std::size_t kMaxSignatures = std::size_t(4) << 20;
constexpr std::size_t kSharedBytes =
    kHeaderBytes + kOutBytes + kErrBytes + kMaxSignatures * sizeof(Signature);

enum class Command
{
    kRun,       // run EXAMPLE --out DIR
    kRunSave,   // run EXAMPLE --out DIR --save FILE
    kDescribe,  // describe EXAMPLE
    kPressSave, // press EXAMPLE BUTTON --save FILE
    kInfo,      // info
    kParams,    // params (of a new generator)
};

struct SweepCase
{
    const char* example = nullptr; // in examples/; none for info and params
    Command command;
    const char* button = ""; // press: a button the example's generators have
    int shards = 1;
    // Fails the first allocation of each call stack only, not each allocation: for a command that
    // repeats the same steps very many times (params explores millions of allocations' worth of
    // description states), each place that allocates fails once.
    bool eachStackOnce = false;
};

// The case whose command makes the same allocations first: none for cube.json's run, which sweeps
// from the first allocation, nor for info, which loads the plug-in its own way; cube.json's run
// for another example's run and for params (they load the plug-in alike); the example's run for
// its other commands (they read and evaluate it alike).
bool SiblingOf(const SweepCase& sweep, SweepCase& sibling)
{
    const bool root = sweep.command == Command::kInfo ||
                      (sweep.command == Command::kRun && std::strcmp(sweep.example, "cube.json") == 0);
    if (root)
        return false;
    const bool byRun = sweep.command == Command::kRun || sweep.command == Command::kParams;
    sibling = SweepCase{byRun ? "cube.json" : sweep.example, Command::kRun};
    return true;
}

// One shard of a case.
struct ShardCase
{
    SweepCase sweep;
    int shard = 0;
};

// The commands' names in the tests' names.
const char* const kCommandNames[] = {"Run", "RunSave", "Describe", "PressSave", "Info", "Params"};

void PrintTo(const ShardCase& shard, std::ostream* out)
{
    *out << (shard.sweep.example ? shard.sweep.example : "no input") << " "
         << kCommandNames[int(shard.sweep.command)] << " shard " << shard.shard << " of "
         << shard.sweep.shards;
}

// "cube-faces.json", kPressSave, shard 1 of 3 -> "CubeFacesPressSave1".
std::string CaseName(const ShardCase& shard)
{
    std::string name;
    bool upper = true;
    for (const char* c = shard.sweep.example ? shard.sweep.example : ""; *c && *c != '.'; ++c)
    {
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            upper = true;
        else
        {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
    }
    name += kCommandNames[int(shard.sweep.command)];
    if (shard.sweep.shards > 1)
        name += std::to_string(shard.shard);
    return name;
}

// The command's options, with the folder and the file of this sweep.
host::SceneCommandOptions OptionsOf(const SweepCase& sweep, const fs::path& dir, const fs::path& save)
{
    host::SceneCommandOptions options;
    if (sweep.example)
        options.input = testsupport::ExamplePath(sweep.example);
    options.pluginPath = testsupport::PluginLibrary(25);
    options.outDir = dir.string();
    if (sweep.command == Command::kRunSave || sweep.command == Command::kPressSave)
        options.savePath = save.string();
    options.button = sweep.button;
    return options;
}

// info's options, made before the command runs, so that calling it allocates nothing.
host::InfoOptions gInfoOptions;

// info as the other commands are called, with gInfoOptions.
int Info(const host::SceneCommandOptions&, std::ostream& out, std::ostream& err)
{
    return host::RunInfo(gInfoOptions, out, err);
}

testsupport::SceneCommand CommandOf(const SweepCase& sweep)
{
    switch (sweep.command)
    {
    case Command::kDescribe:
        return host::DescribeScene;
    case Command::kPressSave:
        return host::PressButton;
    case Command::kInfo:
        return Info;
    case Command::kParams:
        return host::ListSceneParameters;
    default:
        return host::RunScene;
    }
}

// Whether the command lists (info, describe, params): its memory line says nothing was listed.
bool Lists(Command command)
{
    return command == Command::kDescribe || command == Command::kInfo || command == Command::kParams;
}

// text without its last line when that is the saved line ("saved FILE").
std::string WithoutSavedLine(const std::string& text)
{
    const std::size_t start = text.size() < 2 ? 0 : text.rfind('\n', text.size() - 2) + 1;
    return text.compare(start, 6, "saved ") == 0 ? text.substr(0, start) : text;
}

// How a child ended.
struct ChildEnd
{
    int signal = 0; // the signal that ended it, or 0
    int code = -1;  // its exit code when it exited
    bool handedBack = false;
    std::string out, err;
    bool overflowed = false;
};

std::string SignalName(int signal)
{
    const char* name = ::strsignal(signal);
    return std::to_string(signal) + (name ? std::string(" (") + name + ")" : std::string());
}

// Whether name is a temporary of the host's writes (".NAME.wireloom-KIND-PID").
bool IsTemporary(const std::string& name)
{
    return name.find(".wireloom-") != std::string::npos;
}

// The names in folder, without "." and "..", sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the file or the folder of files at path.
void Remove(const fs::path& path)
{
    std::error_code code;
    fs::remove_all(path, code);
}

// Makes to the file at from, or a folder of the files in the folder at from, by hard links (the
// same files, which a process that has them open goes on writing).
void Link(const std::string& from, const std::string& to)
{
    if (!fs::is_directory(from))
    {
        ::link(from.c_str(), to.c_str());
        return;
    }
    fs::create_directory(to);
    for (const std::string& file : NamesIn(from))
        ::link((from + "/" + file).c_str(), (to + "/" + file).c_str());
}

// What a file's stat tells of its identity and content.
struct Stamp
{
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t modified = 0; // ns
    bool operator==(const Stamp& other) const
    {
        return inode == other.inode && size == other.size && modified == other.modified;
    }
};

Stamp StampOf(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return Stamp{};
    return Stamp{status.st_ino, status.st_size,
                 std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The folder's and the file's stamps and the folder's names: a change to either shows in them
// (the host writes new files and renames, never in place).
struct Print
{
    Stamp folder;
    std::vector<std::string> names;
    std::array<Stamp, std::size(kFolderNames)> files;
    Stamp save;
    bool SameFolder(const Print& other) const
    {
        return folder == other.folder && names == other.names && files == other.files;
    }
};

// One shard of a command on one example, with its allocations failed in turn (Run).
class Sweep
{
public:
    Sweep(const ShardCase& shard, const TempFolder& folder)
        : _case(shard.sweep), _shard(shard.shard), _root((folder.Path() / "work").string()),
          _dir(_root + "/out"), _save(_root + "/saved.json"), _backup((folder.Path() / "backup").string()),
          _shared(kSharedBytes, true)
    {
        fs::create_directories(_root);
        _options = OptionsOf(_case, _dir, _save);
        _command = CommandOf(_case);
        gInfoOptions.pluginPath = _options.pluginPath;
        gInfoOptions.hostVersion = _options.hostVersion;
        for (std::size_t k = 0; k < std::size(kFolderNames); ++k)
            _folderFiles[k] = _dir + "/" + kFolderNames[k];
        _childOutputPath = folder / "child-output.txt";
        _childOutput =
            ::open(_childOutputPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    }
    ~Sweep()
    {
        if (_childOutput >= 0)
            ::close(_childOutput);
    }

    // The command as the program takes it, with this sweep's paths.
    std::string CommandLine() const
    {
        static const char* const kWords[] = {"run", "run", "describe", "press", "info", "params"};
        std::string line = std::string("wireloom-host ") + kWords[int(_case.command)];
        if (_case.example)
            line += std::string(" examples/") + _case.example;
        if (_case.command == Command::kPressSave)
            line += std::string(" ") + _case.button;
        if (_case.command == Command::kRun || _case.command == Command::kRunSave)
            line += " --out DIR";
        if (!_options.savePath.empty())
            line += " --save FILE";
        return line;
    }

    // Runs the command whole (in a child, so that this process starts the sweep as the program
    // starts), records its sibling's allocations (in another), then runs it once more in this
    // process with every allocation of this shard failed in turn in a child; or, when failAt > 0,
    // with allocation failAt alone failed, without a child. What went wrong is reported through
    // the test.
    void Run(Int64 failAt, bool everyCommand, bool onlyNullAnswers)
    {
        ASSERT_NE(_shared.Data(), nullptr);
        ASSERT_GE(_childOutput, 0);
        StackHash(0); // the unwinder is loaded now, not in the middle of the command
        PutBack(true, true);
        const ChildEnd whole = InChild(_command, _options, false);
        ASSERT_EQ(whole.signal, 0) << CommandLine() << " ended by signal " << SignalName(whole.signal) << ": "
                                   << whole.err << ChildOutput();
        ASSERT_EQ(whole.code, 0) << CommandLine() << ": " << whole.err << ChildOutput();
        ASSERT_TRUE(whole.handedBack && !whole.overflowed);
        _whole.out = whole.out;
        _whole.err = whole.err;
        _whole.set = ReadSet(_dir);
        _whole.save = ReadFile(_save);
        const bool run = _case.command == Command::kRun || _case.command == Command::kRunSave;
        ASSERT_EQ(_whole.set != kOldSet, run);
        if (run)
        {
            ASSERT_EQ(_whole.set.at("notes.txt"), kOldSet.at("notes.txt"));
        }
        ASSERT_EQ(_whole.save != kOldSave, !_options.savePath.empty());
        PutBack(true, true);

        SweepCase sibling;
        if (!everyCommand && failAt == 0 && SiblingOf(_case, sibling))
        {
            _onlyNullAnswers = onlyNullAnswers;
            const ChildEnd recorded = InChild(CommandOf(sibling), OptionsOf(sibling, _dir, _save), true);
            ASSERT_EQ(recorded.code, 0) << recorded.err << ChildOutput();
            const SharedHeader& header = Header();
            const Signature* signatures = reinterpret_cast<const Signature*>(SignaturesData());
            _sibling.assign(signatures, signatures + header.signatures);
            _following = true;
            PutBack(true, true);
        }

        const auto start = std::chrono::steady_clock::now();
        FixedBuffer out(kOutBytes), err(kErrBytes);
        std::ostream outStream(&out), errStream(&err);
        _buffers[0] = &out;
        _buffers[1] = &err;
        if (failAt > 0)
            sdktest::FailAllocationAt(failAt, onlyNullAnswers);
        else
            sdktest::SetAllocationHook(&Sweep::AtAllocation, this, onlyNullAnswers);
        int code = -1;
        _callerDepth = CallerDepth();
        try
        {
            code = _command(_options, outStream, errStream);
        }
        catch (...)
        {
            code = kEscaped;
        }
        if (_inChild)
            ExitChild(code);
        const Int64 counted = sdktest::CountedAllocations();
        sdktest::SetAllocationHook(nullptr, nullptr);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failAt > 0)
        {
            std::printf("%s, allocation %lld of %lld failed: exit %d\nout: %s\nerr: %s\n",
                        CommandLine().c_str(), static_cast<long long>(failAt),
                        static_cast<long long>(counted), code, std::string(out.Text()).c_str(),
                        std::string(err.Text()).c_str());
            return;
        }

        // The run that every child branched off from is whole.
        EXPECT_EQ(code, 0) << CommandLine() << " without a failed allocation: " << err.Text();
        EXPECT_EQ(out.Text(), _whole.out);
        EXPECT_EQ(err.Text(), _whole.err);
        EXPECT_EQ(ReadSet(_dir), _whole.set);
        EXPECT_EQ(ReadFile(_save), _whole.save);

        std::printf("%s, shard %d of %d: %lld allocations%s, %lld shared with %s run first, %lld failed in "
                    "turn here in %.1f s: %lld whole, %lld ran out, %zu wrong\n",
                    CommandLine().c_str(), _shard, _case.shards, static_cast<long long>(counted),
                    onlyNullAnswers || !sdktest::BigBlocksAreKept() ? " that answer null" : "",
                    static_cast<long long>(_sharedCount), sibling.example ? sibling.example : "no",
                    static_cast<long long>(_forked), seconds, static_cast<long long>(_wholeRuns),
                    static_cast<long long>(_ranOut), _wrong.size());
        std::fflush(stdout);
        // The hook saw the command (where only the allocations that answer null count, info makes
        // but a few, and describe makes none but its run's).
        EXPECT_GT(counted, 0);
        EXPECT_TRUE(_forked > 0 || _sharedCount == counted)
            << _sharedCount << " of " << counted << " allocations shared, none failed here";
        if (!_wrong.empty())
            ADD_FAILURE() << Report(counted);
    }

private:
    static constexpr int kEscaped = 125; // an exception left the command
    static constexpr int kSeconds = 300; // a child still running then is stopped (SIGALRM)

    static Bool AtAllocation(Int64 n, std::size_t bytes, void* context)
    {
        return static_cast<Sweep*>(context)->At(n, bytes);
    }

    // Allocation n of the command in this process: passed over while it is the sibling's, or
    // another shard's; else failed in a child.
    bool At(Int64 n, std::size_t bytes)
    {
        if (_following)
        {
            const Signature signature{bytes, StackHash(_callerDepth)};
            if (std::size_t(n) <= _sibling.size() && _sibling[std::size_t(n) - 1] == signature)
            {
                ++_sharedCount;
                return false;
            }
            _following = false;
        }
        if (_case.eachStackOnce)
        {
            // Small blocks come from malloc, those of 4 KB or more may answer null, those of 2 MB or
            // more come from the big-block pool: a stack fails once in each.
            const std::uint64_t stack = StackHash(_callerDepth) * 3 + (bytes < 4096         ? 0
                                                                       : bytes < (2u << 20) ? 1
                                                                                            : 2);
            if (stack % std::uint64_t(_case.shards) != std::uint64_t(_shard) || !_stacks.insert(stack).second)
                return false;
            return Fork(n);
        }
        if (n % _case.shards != _shard)
            return false;
        return Fork(n);
    }

    // Records allocation n of the sibling's run, in a child.
    static Bool Record(Int64, std::size_t bytes, void* context)
    {
        Sweep& sweep = *static_cast<Sweep*>(context);
        SharedHeader& header = sweep.Header();
        if (header.signatures < kMaxSignatures)
            reinterpret_cast<Signature*>(sweep.SignaturesData())[header.signatures++] =
                Signature{bytes, StackHash(sweep._callerDepth)};
        return false;
    }

    SharedHeader& Header() const { return *reinterpret_cast<SharedHeader*>(_shared.Data()); }
    char* OutData() const { return _shared.Data() + kHeaderBytes; }
    char* ErrData() const { return OutData() + kOutBytes; }
    char* SignaturesData() const { return ErrData() + kErrBytes; }

    // Allocation n: a child fails it and goes on; this process checks the child, puts the files
    // and its file offsets back and goes on with the allocation granted.
    bool Fork(Int64 n)
    {
        // The folder and the file hold the old set and scene until this process's command replaces
        // them (with new inodes).
        const bool dirWasOld = StampOf(_dir).inode == _oldDir,
                   saveWasOld = StampOf(_save).inode == _oldSaveFile;
        const Print before = PrintNow();
        KeepTemporaries();
        SaveOffsets();
        new (&Header()) SharedHeader();
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            EnterChild();
            return true;
        }
        ++_forked;
        const ChildEnd end = Collect(pid);
        const Print after = PrintNow();
        Check(n, end, before, after, dirWasOld, saveWasOld);
        RestoreOffsets();
        RestoreTemporaries();
        if (!before.SameFolder(after) || !(before.save == after.save))
            PutBack(dirWasOld, saveWasOld);
        return false;
    }

    // In a fresh child: its own output goes to the output file, the sweep stops.
    void EnterChild()
    {
        _inChild = true;
        ::dup2(_childOutput, 1);
        ::dup2(_childOutput, 2);
        ::alarm(kSeconds);
        sdktest::SetAllocationHook(nullptr, nullptr);
    }

    // The child's end: what the command printed goes to the shared pages; nothing is flushed.
    [[noreturn]] void ExitChild(int code)
    {
        SharedHeader& header = Header();
        const std::string_view out = _buffers[0]->Text(), err = _buffers[1]->Text();
        std::memcpy(OutData(), out.data(), out.size());
        std::memcpy(ErrData(), err.data(), err.size());
        header.errSize = err.size();
        header.overflowed = _buffers[0]->Overflowed() || _buffers[1]->Overflowed();
        header.outSize = out.size();
        ::_exit(code);
    }

    // Waits for the child; how it ended and what it printed.
    ChildEnd Collect(pid_t pid)
    {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        ChildEnd end;
        end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const SharedHeader& header = Header();
        end.handedBack = header.outSize != SharedHeader::kNone;
        if (end.handedBack)
        {
            end.out.assign(OutData(), header.outSize);
            end.err.assign(ErrData(), header.errSize);
            end.overflowed = header.overflowed;
        }
        return end;
    }

    // command whole in a child (recording its allocations' signatures when record is set), this
    // process waiting for it.
    ChildEnd InChild(testsupport::SceneCommand command, const host::SceneCommandOptions& options, bool record)
    {
        new (&Header()) SharedHeader();
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            FixedBuffer out(kOutBytes), err(kErrBytes);
            std::ostream outStream(&out), errStream(&err);
            _buffers[0] = &out;
            _buffers[1] = &err;
            EnterChild();
            if (record)
                sdktest::SetAllocationHook(&Sweep::Record, this, _onlyNullAnswers);
            int code = kEscaped;
            _callerDepth = CallerDepth();
            try
            {
                code = command(options, outStream, errStream);
            }
            catch (...)
            {
            }
            sdktest::SetAllocationHook(nullptr, nullptr);
            ExitChild(code);
        }
        return Collect(pid);
    }

    // What the children wrote on their own standard streams since it was last read (signal
    // messages, sanitizer reports), the file emptied.
    std::string ChildOutput()
    {
        struct stat status;
        if (::fstat(_childOutput, &status) != 0 || status.st_size == 0)
            return {};
        std::string text(std::size_t(status.st_size), '\0');
        const ssize_t got = ::pread(_childOutput, text.data(), text.size(), 0);
        text.resize(got > 0 ? std::size_t(got) : 0);
        ::ftruncate(_childOutput, 0);
        return text;
    }

    // The file offsets of this process, which a child moves when it goes on reading or writing a
    // file this process has open.
    void SaveOffsets()
    {
        _offsets.clear();
        DIR* dir = ::opendir("/proc/self/fd");
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir))
        {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] == '.' || fd == ::dirfd(dir) || fd == _childOutput)
                continue;
            if (const off_t offset = ::lseek(fd, 0, SEEK_CUR); offset >= 0)
                _offsets.emplace_back(fd, offset);
        }
        ::closedir(dir);
    }
    void RestoreOffsets()
    {
        for (const auto& [fd, offset] : _offsets)
            ::lseek(fd, offset, SEEK_SET);
    }

    Print PrintNow() const
    {
        Print print;
        print.folder = StampOf(_dir);
        print.names = NamesIn(_dir);
        for (std::size_t k = 0; k < std::size(kFolderNames); ++k)
            print.files[k] = StampOf(_folderFiles[k]);
        print.save = StampOf(_save);
        return print;
    }

    // Links to what this process's command has written so far beside the folder and the file (its
    // new folder, a temporary file), which a failing child removes as its own.
    void KeepTemporaries()
    {
        _kept.clear();
        for (const std::string& name : NamesIn(_root))
            if (IsTemporary(name))
                _kept.push_back(name);
        if (_kept.empty())
            return;
        Remove(_backup);
        fs::create_directory(_backup);
        for (const std::string& name : _kept)
            Link(_root + "/" + name, _backup + "/" + name);
    }

    // Removes every temporary a child left and puts this process's back.
    void RestoreTemporaries()
    {
        for (const std::string& name : NamesIn(_root))
            if (IsTemporary(name))
                Remove(_root + "/" + name);
        for (const std::string& name : _kept)
            Link(_backup + "/" + name, _root + "/" + name);
    }

    // Makes the folder and the file hold the old set and scene (oldDir, oldSave), else the whole
    // run's, where they do not.
    void PutBack(bool oldDir, bool oldSave)
    {
        const FileSet& set = oldDir ? kOldSet : _whole.set;
        if (StampOf(_dir).inode == 0 || ReadSet(_dir) != set)
        {
            WriteSet(set, _dir);
            if (oldDir)
                _oldDir = StampOf(_dir).inode;
        }
        const std::string& save = oldSave ? kOldSave : _whole.save;
        if (StampOf(_save).inode == 0 || ReadFile(_save) != save)
        {
            std::ofstream(_save, std::ios::binary | std::ios::trunc) << save;
            if (oldSave)
                _oldSaveFile = StampOf(_save).inode;
        }
    }

    // Checks how the child of allocation n ended and what it left (the stamps before it forked and
    // after it ended); what is wrong is noted.
    void Check(Int64 n, const ChildEnd& end, const Print& before, const Print& after, bool dirWasOld,
               bool saveWasOld)
    {
        const bool listing = Lists(_case.command);
        const bool saving = !_options.savePath.empty();
        // What the folder and the file hold: as before the fork, or read.
        const bool sameFolder = before.SameFolder(after), sameSave = before.save == after.save;
        const FileSet set = sameFolder ? FileSet() : ReadSet(_dir);
        const std::string save = sameSave ? std::string() : ReadFile(_save);
        const bool folderOld = sameFolder ? dirWasOld || _whole.set == kOldSet : set == kOldSet;
        const bool folderWhole = sameFolder ? !dirWasOld || _whole.set == kOldSet : set == _whole.set;
        const bool saveOld = sameSave ? saveWasOld : save == kOldSave;
        const bool saveWhole = !saving || (sameSave ? !saveWasOld : save == _whole.save);

        std::string wrong;
        const auto note = [&](const std::string& what)
        {
            if (wrong.empty())
                wrong = what;
        };
        if (end.signal != 0)
            note("ended by signal " + SignalName(end.signal) +
                 (end.signal == SIGALRM ? " (ran too long)" : ""));
        else if (end.code == 0)
        {
            ++_wholeRuns;
            if (!end.handedBack || end.out != _whole.out || end.err != _whole.err)
                note("exit 0, but what it printed differs from a whole run's");
            else if (!folderWhole)
                note("exit 0, but the folder is not the whole run's");
            else if (!saveWhole)
                note("exit 0, but the saved scene is not the whole run's");
        }
        else if (end.code == host::kExitOutOfMemory)
        {
            ++_ranOut;
            const std::string& err = end.err;
            const auto endsWith = [&](const std::string& tail) {
                return err.size() >= tail.size() &&
                       err.compare(err.size() - tail.size(), tail.size(), tail) == 0;
            };
            // Once the results are in place, a run says what it wrote before the line, as a whole run
            // does (the saved line only once the scene is saved).
            const bool unsaved =
                !listing && endsWith("; the results were written, the scene was not saved\n");
            const bool written = unsaved || (!listing && endsWith("; the results were written\n"));
            const std::string& told = written ? _whole.err : std::string();
            const std::string out = !written  ? std::string()
                                    : unsaved ? WithoutSavedLine(_whole.out)
                                              : _whole.out;
            const std::string line = err.compare(0, told.size(), told) == 0 ? err.substr(told.size()) : "";
            const bool oneLine = !line.empty() && line.find('\n') == line.size() - 1 &&
                                 line.rfind("wireloom-host: ", 0) == 0 &&
                                 line.find("memory ran out") != std::string::npos;
            if (!oneLine)
                note(written
                         ? "exit 3 after the results without what the run wrote and one line naming memory"
                         : "exit 3 without one line naming memory");
            else if (end.out != out)
                note(written ? "exit 3 after the results, but standard output is not what the run wrote"
                             : "exit 3, but it printed on standard output");
            else if (endsWith(listing ? "; nothing was listed\n" : "; nothing was written\n"))
            {
                if (!folderOld)
                    note(std::string("exit 3, nothing written, but the folder ") +
                         (folderWhole ? "holds the new set" : "changed"));
                else if (!saveOld)
                    note("exit 3, nothing written, but the saved scene changed");
            }
            else if (unsaved)
            {
                if (!saving || !folderWhole || !saveOld)
                    note("exit 3 after the results, but the folder is not the new set or the scene changed");
            }
            else if (written)
            {
                if (!folderWhole || !saveWhole)
                    note("exit 3 after the results, but the folder or the saved scene is not the new one");
            }
            else
                note("exit 3 with a line that says neither that nothing was written nor what was");
        }
        else if (end.code == kEscaped)
            note("an exception left the command");
        else
            note("exit " + std::to_string(end.code));
        if (wrong.empty() && end.overflowed)
            note("printed more than the test keeps");
        if (wrong.empty())
            for (const std::string& name : NamesIn(_root))
                if (IsTemporary(name))
                {
                    note("left " + name);
                    break;
                }
        const std::string output = ChildOutput();
        if (!wrong.empty())
            _wrong.push_back(
                Wrong{n, wrong, end.err,
                      output.size() > 2000 ? "..." + output.substr(output.size() - 2000) : output});
    }

    // The report of the wrong outcomes: how many, the first ones in full, every n.
    std::string Report(Int64 counted) const
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ostringstream text;
        text << CommandLine() << ": " << _wrong.size() << " of " << counted
             << " failed allocations did not end in the whole result or one line naming memory with the "
                "files as they were (n counts the command's allocations in this test; one alone, without a "
                "child: WIRELOOM_SWEEP_AT=n bin/wireloom_sweep_tests --gtest_filter="
             << info->test_suite_name() << "." << info->name() << ")\n";
        const std::size_t shown = std::min<std::size_t>(_wrong.size(), 10);
        for (std::size_t k = 0; k < shown; ++k)
        {
            const Wrong& w = _wrong[k];
            text << "allocation " << w.n << ": " << w.what << "\n  error output: " << w.err
                 << (w.err.empty() || w.err.back() != '\n' ? "\n" : "");
            if (!w.output.empty())
                text << "  process output: " << w.output << (w.output.back() != '\n' ? "\n" : "");
        }
        // Every n, by what went wrong.
        std::map<std::string, std::vector<Int64>> byKind;
        for (const Wrong& w : _wrong)
            byKind[w.what].push_back(w.n);
        for (const auto& [what, ns] : byKind)
        {
            text << what << ": " << ns.size() << " at";
            for (Int64 n : ns)
                text << " " << n;
            text << "\n";
        }
        return text.str();
    }

    struct Wrong
    {
        Int64 n;
        std::string what, err, output;
    };

    // The outcome the checks compare against: a whole run's.
    struct Whole
    {
        std::string out, err;
        FileSet set;      // the output folder
        std::string save; // the --save file
    };

    SweepCase _case;
    int _shard;
    host::SceneCommandOptions _options;
    testsupport::SceneCommand _command = nullptr;
    std::string _root, _dir, _save, _backup, _childOutputPath;
    std::array<std::string, std::size(kFolderNames)> _folderFiles;
    int _childOutput = -1;
    Pages _shared;
    Whole _whole;
    ino_t _oldDir = 0, _oldSaveFile = 0;
    std::vector<Signature> _sibling;
    bool _following = false;
    bool _onlyNullAnswers = false;
    int _callerDepth = 0;
    std::vector<std::string> _kept;
    std::vector<std::pair<int, off_t>> _offsets;
    FixedBuffer* _buffers[2] = {nullptr, nullptr};
    bool _inChild = false;
    std::unordered_set<std::uint64_t> _stacks; // eachStackOnce: the call stacks failed already
    Int64 _sharedCount = 0, _forked = 0, _wholeRuns = 0, _ranOut = 0;
    std::vector<Wrong> _wrong;
};

class AllocationSweep : public ::testing::TestWithParam<ShardCase>
{
};

TEST_P(AllocationSweep, EveryFailedAllocationEndsTheCommandOrLeavesItWhole)
{
    TempFolder folder;
    // The host looks at the current folder (an output folder may not hold it), whose path's length
    // then counts in the allocations: the same folder wherever the test starts, so that each n is
    // the same allocation in every run of the test.
    const fs::path current = fs::current_path();
    fs::current_path(folder.Path());
    Sweep sweep(GetParam(), folder);
    const char* at = std::getenv("WIRELOOM_SWEEP_AT");
    const auto flag = [](const char* name)
    {
        const char* value = std::getenv(name);
        return value && *value && std::strcmp(value, "0") != 0;
    };
    sweep.Run(at ? std::atoll(at) : 0, flag("WIRELOOM_SWEEP_EVERY_COMMAND"),
              flag("WIRELOOM_SWEEP_NULL_ANSWERS"));
    fs::current_path(current);
}

// Each example's run and describe, and a press of a button its generators have with --save (one
// example's run with --save too), with the shards that keep each test short. The buttons differ,
// so that the presses take different ways: a new camera, a camera linked, a new selection, hidden
// sources, a changed parameter, a new seed, the help page. params, a long test, comes first, so that
// the last to start are short ones: a long one last would run alone while the other cores idle.
const SweepCase kCases[] = {
    {nullptr, Command::kParams, "", 1, true},
    {"cube.json", Command::kRun, "", 3},
    {"cube.json", Command::kDescribe},
    {"cube.json", Command::kPressSave, "WIRELOOM_HIDE_SOURCES", 2},
    {"house.json", Command::kRun, "", 2},
    {"house.json", Command::kRunSave},
    {"house.json", Command::kDescribe},
    {"house.json", Command::kPressSave, "WIRELOOM_LOCK_VIEW", 2},
    {"cube-faces.json", Command::kRun, "", 2},
    {"cube-faces.json", Command::kDescribe},
    {"cube-faces.json", Command::kPressSave, "WIRELOOM_CAMERA_CREATE", 2},
    {"edge-threshold.json", Command::kRun, "", 2},
    {"edge-threshold.json", Command::kDescribe},
    {"edge-threshold.json", Command::kPressSave, "WIRELOOM_RANDOMIZE_SEED", 2},
    {"field.json", Command::kRun},
    {"field.json", Command::kDescribe},
    {"field.json", Command::kPressSave, "WIRELOOM_HELP", 2},
    {"grid.json", Command::kRun},
    {"grid.json", Command::kDescribe},
    {"grid.json", Command::kPressSave, "WIRELOOM_CAMERA_CREATE", 2},
    {"original-points.json", Command::kRun},
    {"original-points.json", Command::kDescribe},
    {"original-points.json", Command::kPressSave, "WIRELOOM_PRESET_FRONT", 3},
    {"sphere-outline.json", Command::kRun, "", 2},
    {"sphere-outline.json", Command::kDescribe},
    {"sphere-outline.json", Command::kPressSave, "WIRELOOM_CAMERA_CREATE", 2},
    {"sphere-selection.json", Command::kRun, "", 2},
    {"sphere-selection.json", Command::kDescribe},
    {"sphere-selection.json", Command::kPressSave, "WIRELOOM_POLYGON_SELECTION_CREATE_1", 2},
    {nullptr, Command::kInfo},
};

// The shards of every case; one each where only the allocations that answer null are counted (a
// few hundred a command).
std::vector<ShardCase> Shards()
{
    std::vector<ShardCase> shards;
    for (SweepCase sweep : kCases)
    {
        if (!sdktest::BigBlocksAreKept())
            sweep.shards = 1;
        for (int shard = 0; shard < sweep.shards; ++shard)
            shards.push_back(ShardCase{sweep, shard});
    }
    return shards;
}

INSTANTIATE_TEST_SUITE_P(Examples, AllocationSweep, ::testing::ValuesIn(Shards()),
                         [](const ::testing::TestParamInfo<ShardCase>& info)
                         { return CaseName(info.param); });

} // namespace
