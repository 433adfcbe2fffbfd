// Memory running out during a run: the run ends with one line and exit code 3, and the output
// folder stays as it was, or the run is whole. Never a signal, never exit 0 with a short result.
#include "host_test_support.h"
#include "large_meshes.h"

#include "AtomicFile.h"
#include "sdk/testing.h"

#include <array>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::FileSet;
using testsupport::Outcome;
using testsupport::ReadFile;
using testsupport::ReadSet;
using testsupport::TempFolder;
using testsupport::WriteSet;

namespace
{

namespace fs = std::filesystem;

// What the folder held before each run.
const FileSet& kOldSet = testsupport::kOldOutputSet;

// The names in folder's parent other than folder itself and the inputs (what a run left beside
// it).
std::vector<std::string> LeftBeside(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.parent_path()))
    {
        const std::string name = entry.path().filename().string();
        if (entry.path() != folder && name.find(".wireloom-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// The outcome of a command run in a child process: how it ended and its error output.
struct ChildRun
{
    bool signalled = false;
    int code = -1;
    std::string err;
    Int64 counted = 0; // allocations counted in the child
};

// Runs host::RunScene in a child process of this one, whose failAt-th allocation from the
// command's start fails (0: none; the allocations are counted all the same). With onlyNullAnswers
// only the allocations that answer null count and fail (sdktest::FailAllocationAt).
ChildRun RunSceneInChild(const host::SceneCommandOptions& options, Int64 failAt, bool onlyNullAnswers = false)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return ChildRun{};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(pipe[0]);
        sdktest::FailAllocationAt(failAt > 0 ? failAt : INT64_MAX, onlyNullAnswers);
        std::ostringstream out, err;
        int code = 125; // an exception out of the command: the child must not go on as the tests
        try
        {
            code = host::RunScene(options, out, err);
        }
        catch (...)
        {
            ::_exit(code);
        }
        const Int64 counted = sdktest::CountedAllocations();
        sdktest::FailAllocationAt(0);
        const std::string text = std::to_string(counted) + "\n" + err.str();
        for (std::size_t done = 0; done < text.size();)
        {
            const ssize_t wrote = ::write(pipe[1], text.data() + done, text.size() - done);
            if (wrote <= 0)
                break;
            done += std::size_t(wrote);
        }
        ::_exit(code);
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun run;
    run.signalled = WIFSIGNALED(status);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos)
    {
        run.counted = std::stoll(text.substr(0, newline));
        run.err = text.substr(newline + 1);
    }
    return run;
}

// Runs the host program in a child process limited to limitBytes of address space, its output in
// out.txt and err.txt of folder.
ChildRun RunProgramWithin(const TempFolder& folder, std::vector<std::string> arguments, rlim_t limitBytes)
{
    const std::string program = testsupport::HostProgram();
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string outPath = folder / "out.txt", errPath = folder / "err.txt";
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_AS, &limit);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun run;
    run.signalled = WIFSIGNALED(status);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errPath);
    return run;
}

std::size_t LineCount(const std::string& text)
{
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

// The three modes of the generator, as --set takes them, and address-space limits (MB) at which a
// run on a grid of 250,000 quads runs out of memory while the generator is evaluated (the program
// itself takes some 30 MB).
struct ModeCase
{
    const char* name;
    std::vector<std::string> sets;
    std::vector<rlim_t> limits;
};

const ModeCase kModes[] = {
    {"Edge", {"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_ANGLE_THRESHOLD=30deg"}, {40, 64, 100}},
    {"Polygon", {"WIRELOOM_MODE=MODE_POLYGON"}, {40, 64}},
    {"Outline", {"WIRELOOM_MODE=MODE_OUTLINE"}, {40, 48}},
};

class HostMemory : public ::testing::TestWithParam<ModeCase>
{
};

// The generator's modes and variants whose evaluations take different ways, as --set takes them.
struct SweepCase
{
    const char* name;
    std::vector<std::string> sets;
};

// Cases print as their names, so that test listings stay readable.
void PrintTo(const ModeCase& mode, std::ostream* out)
{
    *out << mode.name;
}
void PrintTo(const SweepCase& sweep, std::ostream* out)
{
    *out << sweep.name;
}

const SweepCase kSweeps[] = {
    {"EdgeChained", {"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_ANGLE_THRESHOLD=30deg"}},
    {"EdgeExploded",
     {"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_CONNECT=CONNECT_EXPLODED", "WIRELOOM_ANGLE_THRESHOLD=30deg"}},
    {"EdgeFacingVisible",
     {"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_FACING_SOURCE=FACING_VIEW", "WIRELOOM_VISIBLE_ONLY=true"}},
    {"PolygonSingle", {"WIRELOOM_MODE=MODE_POLYGON"}},
    {"PolygonJoined", {"WIRELOOM_MODE=MODE_POLYGON", "WIRELOOM_ANGLE_THRESHOLD=10deg"}},
    {"PolygonVisible", {"WIRELOOM_MODE=MODE_POLYGON", "WIRELOOM_VISIBLE_ONLY=true"}},
    {"Outline", {"WIRELOOM_MODE=MODE_OUTLINE"}},
    {"OutlineVisible", {"WIRELOOM_MODE=MODE_OUTLINE", "WIRELOOM_OUTLINE_METHOD=OUTLINE_VISIBLE_POLYGONS"}},
};

class HostNullAnswers : public ::testing::TestWithParam<SweepCase>
{
};

// A run on a small terraced grid (options' input, plug-in and settings) whose allocations fail
// one at a time in children, each checked: the run ends with one line naming what ran out and exit
// 3, the folder byte for byte as before and nothing left beside it; or, when the failure came too
// late to matter (after the new set was in place), the run is whole. A short result passed as
// whole, a signal or a std::bad_alloc that escapes fails this.
class FailedRuns
{
public:
    // Which part of the run an allocation failed in; the parts follow each other, so the part is
    // non-decreasing in the allocation's number.
    enum Part
    {
        kBefore,     // loading the plug-in, reading the input
        kEvaluation, // evaluating the scene (the generator named or not)
        kAfter,      // drawing, writing, or too late to matter
    };

    FailedRuns(const host::SceneCommandOptions& options, bool onlyNullAnswers)
        : _options(options), _onlyNullAnswers(onlyNullAnswers), _out(options.outDir)
    {
        WriteSet(kOldSet, _out);
        const ChildRun whole = RunSceneInChild(_options, 0, _onlyNullAnswers);
        EXPECT_EQ(whole.code, 0) << whole.err;
        _wholeSet = ReadSet(_out);
        EXPECT_EQ(_wholeSet.size(), 5u);
        counted = whole.counted;
    }

    // Fails allocation failAt (1..counted) and checks the run; each number runs once.
    Part Fail(Int64 failAt)
    {
        if (const auto known = _parts.find(failAt); known != _parts.end())
            return known->second;
        WriteSet(kOldSet, _out);
        const ChildRun run = RunSceneInChild(_options, failAt, _onlyNullAnswers);
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(counted) +
                     (_onlyNullAnswers ? " answering null" : "") + " failed; error output: " + run.err);
        Part part = kAfter;
        EXPECT_FALSE(run.signalled);
        EXPECT_TRUE(LeftBeside(_out).empty());
        if (run.code == 0)
            EXPECT_EQ(ReadSet(_out), _wholeSet);
        else
        {
            EXPECT_EQ(run.code, host::kExitOutOfMemory);
            EXPECT_EQ(LineCount(run.err), 1u);
            EXPECT_EQ(run.err.rfind("wireloom-host: ", 0), 0u);
            EXPECT_NE(run.err.find(": memory ran out while "), std::string::npos);
            EXPECT_EQ(ReadSet(_out), kOldSet);
            ++ranOut;
            const bool isNamed =
                run.err.find("generator \"QAV Wireloom\": memory ran out while it was evaluated; "
                             "nothing was written") != std::string::npos;
            named += isNamed;
            if (run.err.find("memory ran out while loading the plug-in") != std::string::npos ||
                run.err.find("memory ran out while reading the input") != std::string::npos)
                part = kBefore;
            else if (isNamed ||
                     run.err.find("memory ran out while evaluating the scene") != std::string::npos)
                part = kEvaluation;
        }
        _parts[failAt] = part;
        return part;
    }

    // Fails `samples` allocations spread evenly over first..last (all of them when fewer).
    void FailSpread(Int64 first, Int64 last, Int64 samples)
    {
        if (last < first)
            return;
        if (last - first + 1 <= samples)
            for (Int64 n = first; n <= last; ++n)
                Fail(n);
        else
            for (Int64 k = 0; k < samples; ++k)
                Fail(first + k * (last - first) / (samples - 1));
    }

    // The first allocation whose failure falls in `part` or a later one, found by halving between
    // the failed allocations already run (counted + 1 when none).
    Int64 FirstIn(Part part)
    {
        Int64 below = 0, above = counted + 1; // below: an earlier part (0: none run); above: this or later
        for (const auto& [n, seen] : _parts)
        {
            if (seen < part)
                below = std::max(below, n);
            else
                above = std::min(above, n);
        }
        while (above - below > 1 && !::testing::Test::HasFatalFailure())
        {
            const Int64 middle = below + (above - below) / 2;
            (Fail(middle) < part ? below : above) = middle;
        }
        return above;
    }

    std::size_t Runs() const { return _parts.size(); }

    Int64 counted = 0; // allocations of the whole run
    Int64 ranOut = 0;  // runs that ended for want of memory
    Int64 named = 0;   // of those, the ones that named the generator

private:
    host::SceneCommandOptions _options;
    bool _onlyNullAnswers;
    fs::path _out;
    FileSet _wholeSet;
    std::map<Int64, Part> _parts;
};

host::SceneCommandOptions GridRunOptions(const TempFolder& folder, const std::vector<std::string>& sets)
{
    host::SceneCommandOptions options;
    options.input = folder.Write(
        "grid.off", testsupport::MeshFileText(
                        testsupport::PlainMeshOfMade(testsupport::TerracedQuadGrid(24, 24)), "off"));
    options.pluginPath = testsupport::PluginLibrary(25);
    options.sets = sets;
    options.outDir = (folder.Path() / "out").string();
    return options;
}

} // namespace

// Sampled allocations of a run on a small terraced grid fail in turn (most throw std::bad_alloc,
// array storage answers null and the plug-in goes on with less), each ending the run or leaving it
// whole (FailedRuns). The evaluation takes a small share of the allocations, and how many the
// other parts take depends on the lengths of the paths (the temporary folder, the process ids in
// the names of the new folders): besides samples spread over the whole run, the evaluation's own
// allocations are found and sampled, so that failures in the generator are always among them.
TEST_P(HostMemory, EveryFailedAllocationEndsTheRunOrLeavesItWhole)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    TempFolder folder;
    FailedRuns runs(GridRunOptions(folder, GetParam().sets), false);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_GT(runs.counted, 100);

    runs.FailSpread(1, runs.counted, 60);
    const Int64 first = runs.FirstIn(FailedRuns::kEvaluation), end = runs.FirstIn(FailedRuns::kAfter);
    ASSERT_LT(first, end);
    runs.FailSpread(first, end - 1, 12);
    // Failures before the new set is in place end the run: nearly all of them.
    EXPECT_GE(runs.ranOut, Int64(runs.Runs()) - 3);
    EXPECT_GT(runs.named, 0);
}

// Every allocation that answers null (array storage, the geometry services' blocks: the plug-in
// sees null and goes on with less) fails in turn, in every mode: the first 48 and samples of the
// rest. None may crash the plug-in; each ends the run or leaves it whole (FailedRuns).
TEST_P(HostNullAnswers, EveryNullAnswerEndsTheRunOrLeavesItWhole)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    TempFolder folder;
    FailedRuns runs(GridRunOptions(folder, GetParam().sets), true);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_GT(runs.counted, 10);

    runs.FailSpread(1, std::min<Int64>(runs.counted, 48), 48);
    runs.FailSpread(49, runs.counted, 16);
    EXPECT_GE(runs.ranOut, Int64(runs.Runs()) - 3);
    EXPECT_GT(runs.named, 0);
}

// The same seam in the host program: failures while the command line is read, the plug-in loaded
// and the mesh read end in one line and exit 3 as well; so do the first null answers of any size
// ("N null 0"), most of them the generator's, in Polygon mode (never a signal). Names with a line
// break (the mesh file's, a scene file's and its generator's) are quoted, and the line stays one.
TEST(HostMemoryProgram, EndsWithOneLineWhenAnAllocationFails)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    TempFolder folder;
    const std::string mesh = folder.Write(
        "grid\nfile.off",
        testsupport::MeshFileText(testsupport::PlainMeshOfMade(testsupport::TerracedQuadGrid(4, 4)), "off"));
    const std::string scene =
        folder.Write("grid\nscene.json", R"({"objects": [{"type": "wireloom", "name": "Wire\nloom",)"
                                         R"( "children": [{"type": "mesh", "file": "grid\nfile.off"}]}]})");
    const fs::path out = folder.Path() / "out";
    std::vector<std::string> switches;
    for (const int failAt : {1, 2, 5, 20, 100, 400, 1000})
        switches.push_back(std::to_string(failAt));
    for (int failAt = 1; failAt <= 24; ++failAt)
        switches.push_back(std::to_string(failAt) + " null 0");
    std::vector<std::pair<std::string, std::string>> runs; // input, switch
    for (const std::string& input : {mesh, scene})
        for (const std::string& failAt : switches)
            runs.emplace_back(input, failAt);
    Int64 generatorNamed = 0;
    for (const auto& [input, failAt] : runs)
    {
        WriteSet(kOldSet, out);
        const bool nullAnswers = failAt.find("null") != std::string::npos;
        const int status = std::system(
            ("WIRELOOM_HOST_FAIL_ALLOCATION='" + failAt + "' exec " + testsupport::HostProgram() + " run '" +
             input + "' --out " + out.string() + (nullAnswers ? " --set WIRELOOM_MODE=MODE_POLYGON" : "") +
             " >/dev/null 2>" + folder / "err.txt")
                .c_str());
        const std::string err = ReadFile(folder / "err.txt");
        SCOPED_TRACE("allocation " + failAt + " of a run on " + input + "; error output: " + err);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0)
            continue;
        EXPECT_EQ(WEXITSTATUS(status), host::kExitOutOfMemory);
        EXPECT_EQ(LineCount(err), 1u);
        EXPECT_NE(err.find("memory ran out"), std::string::npos);
        EXPECT_EQ(ReadSet(out), kOldSet);
        generatorNamed += err.rfind("wireloom-host: generator \"Wire\\nloom\": memory ran out while it was "
                                    "evaluated; nothing was written\n",
                                    0) == 0;
    }
    EXPECT_GT(generatorNamed, 0);
}

// Allocations that fail before any input is read end in a line like the later ones: it names the
// phase (the command line, the plug-in's loading, info's listing of what it registered) and says
// that nothing was written or listed, for every command.
TEST(HostMemoryProgram, EarlyFailuresNameTheirPhase)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    TempFolder folder;
    const std::string cube = testsupport::ExamplePath("cube.json");
    const std::string commands[] = {"info", "params", "describe " + cube,
                                    "run " + cube + " --out " + (folder / "out")};
    const std::set<std::string> early = {"reading the command line", "loading the plug-in",
                                         "listing what it registered", "reading the input"};
    // The phase of a line "wireloom-host: [NAME: ]memory ran out while PHASE; nothing was
    // written|listed"; empty for any other text.
    const auto phaseOf = [](const std::string& err)
    {
        const std::string lead = "memory ran out while ";
        const std::size_t at = err.find(lead);
        const std::size_t end = err.find("; nothing was ", at == std::string::npos ? 0 : at);
        if (err.rfind("wireloom-host: ", 0) != 0 || at == std::string::npos || end == std::string::npos ||
            (err.compare(end, std::string::npos, "; nothing was written\n") != 0 &&
             err.compare(end, std::string::npos, "; nothing was listed\n") != 0))
            return std::string();
        return err.substr(at + lead.size(), end - at - lead.size());
    };
    for (const std::string& command : commands)
    {
        std::set<std::string> phases;
        for (const int failAt : {1, 20, 100, 200, 400, 700, 1000, 1300})
        {
            const int status = std::system(("WIRELOOM_HOST_FAIL_ALLOCATION=" + std::to_string(failAt) +
                                            " exec " + testsupport::HostProgram() + " " + command +
                                            " >/dev/null 2>" + folder / "err.txt")
                                               .c_str());
            const std::string err = ReadFile(folder / "err.txt");
            SCOPED_TRACE(command + ", allocation " + std::to_string(failAt) + "; error output: " + err);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 0)
                continue;
            EXPECT_EQ(WEXITSTATUS(status), host::kExitOutOfMemory);
            EXPECT_EQ(LineCount(err), 1u);
            const std::string phase = phaseOf(err);
            EXPECT_TRUE(early.count(phase)) << "phase \"" << phase << "\"";
            phases.insert(phase);
        }
        EXPECT_TRUE(phases.count("reading the command line")) << command;
        EXPECT_TRUE(phases.count("loading the plug-in")) << command;
    }
}

// Under address-space limits on a grid of 250,000 quads with the point cap lifted, the generator
// runs out of memory: the run ends in one line naming it, exit 3 and the folder as it was (or is
// whole). Not under the address sanitizer, whose shadow memory needs
// the address space.
TEST_P(HostMemory, AddressSpaceLimitsEndTheRunOrLeaveItWhole)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build";
    TempFolder folder;
    const std::string input = folder.Write(
        "grid.off", testsupport::MeshFileText(
                        testsupport::PlainMeshOfMade(testsupport::TerracedQuadGrid(500, 500)), "off"));
    const fs::path out = folder.Path() / "out";
    std::vector<std::string> arguments = {"run",        input,   "--out",
                                          out.string(), "--set", "WIRELOOM_POINT_CAP=100000000"};
    for (const std::string& set : GetParam().sets)
        arguments.insert(arguments.end(), {"--set", set});

    WriteSet(kOldSet, out);
    const ChildRun whole = RunProgramWithin(folder, arguments, RLIM_INFINITY);
    ASSERT_EQ(whole.code, 0) << whole.err;
    const FileSet wholeSet = ReadSet(out);

    Int64 ranOut = 0;
    for (const rlim_t megabytes : GetParam().limits)
    {
        WriteSet(kOldSet, out);
        const ChildRun run = RunProgramWithin(folder, arguments, megabytes << 20);
        SCOPED_TRACE(std::to_string(megabytes) + " MB; error output: " + run.err);
        ASSERT_FALSE(run.signalled);
        EXPECT_TRUE(LeftBeside(out).empty());
        if (run.code == 0)
        {
            EXPECT_EQ(ReadSet(out), wholeSet);
            continue;
        }
        EXPECT_EQ(run.code, host::kExitOutOfMemory);
        EXPECT_EQ(LineCount(run.err), 1u);
        EXPECT_NE(run.err.find("memory ran out"), std::string::npos);
        EXPECT_EQ(ReadSet(out), kOldSet);
        ranOut += run.err.find("generator \"QAV Wireloom\": memory ran out while it was evaluated") !=
                  std::string::npos;
    }
    EXPECT_GT(ranOut, 0);
}

// Under address-space limits just below what a whole run on a small grid needs, memory runs out
// late: while the picture is drawn (the base image, cairo's surfaces and its copy of the image that
// the SVG keeps, the PNG encoder) or the results are written. The run then ends in one line, exit 3
// and the folder as it was, or is whole; never a signal. The least whole limit is found by halving
// (it is the same in every mode within a megabyte on a grid this small), then each mode runs a few
// limits below it.
TEST(HostMemoryProgram, AddressSpaceLimitsInThePictureEndTheRunOrLeaveItWhole)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build";
    TempFolder folder;
    const std::string input = folder.Write(
        "grid.off", testsupport::MeshFileText(
                        testsupport::PlainMeshOfMade(testsupport::TerracedQuadGrid(40, 40)), "off"));
    const fs::path out = folder.Path() / "out";
    const auto argumentsOf = [&](const ModeCase& mode)
    {
        std::vector<std::string> arguments = {"run",        input,   "--out",
                                              out.string(), "--set", "WIRELOOM_POINT_CAP=100000000"};
        for (const std::string& set : mode.sets)
            arguments.insert(arguments.end(), {"--set", set});
        return arguments;
    };
    // Runs mode within kilobytes of address space and checks how it ended; the exit code.
    const auto runWithin =
        [&](const ModeCase& mode, const FileSet& wholeSet, rlim_t kilobytes, Int64& drawing)
    {
        WriteSet(kOldSet, out);
        const ChildRun run = RunProgramWithin(folder, argumentsOf(mode), kilobytes << 10);
        SCOPED_TRACE(std::string(mode.name) + " mode within " + std::to_string(kilobytes) +
                     " KB; error output: " + run.err);
        EXPECT_FALSE(run.signalled);
        EXPECT_TRUE(LeftBeside(out).empty());
        if (run.code == 0)
        {
            EXPECT_EQ(ReadSet(out), wholeSet);
            return 0;
        }
        EXPECT_EQ(run.code, host::kExitOutOfMemory);
        EXPECT_EQ(LineCount(run.err), 1u);
        EXPECT_NE(run.err.find("memory ran out while "), std::string::npos);
        EXPECT_EQ(ReadSet(out), kOldSet);
        drawing += run.err.find(": memory ran out while drawing the picture; nothing was written") !=
                   std::string::npos;
        return run.code;
    };

    std::vector<FileSet> wholeSets;
    for (const ModeCase& mode : kModes)
    {
        WriteSet(kOldSet, out);
        const ChildRun whole = RunProgramWithin(folder, argumentsOf(mode), RLIM_INFINITY);
        ASSERT_EQ(whole.code, 0) << whole.err;
        wholeSets.push_back(ReadSet(out));
    }
    // The least whole limit, to a megabyte, between a limit that the program cannot start within
    // and one far above a run's need.
    Int64 ignored = 0;
    rlim_t low = 24 << 10, high = 88 << 10;
    while (high - low > 1024)
    {
        const rlim_t middle = (low + high) / 2;
        (runWithin(kModes[0], wholeSets[0], middle, ignored) == 0 ? high : low) = middle;
    }
    for (std::size_t m = 0; m < std::size(kModes); ++m)
    {
        Int64 drawing = 0;
        for (const rlim_t below : {512, 1280, 2048, 3072})
            runWithin(kModes[m], wholeSets[m], high - below, drawing);
        EXPECT_GT(drawing, 0) << kModes[m].name << " mode";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostNullAnswers, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Modes, HostMemory, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

namespace
{

// A stream buffer of a fixed size taken before a command runs, so that what the command prints
// needs no allocation of its own (as on the program's standard streams).
class PrintedText : public std::streambuf
{
public:
    PrintedText() { setp(_text.data(), _text.data() + _text.size()); }
    std::string Text() const { return std::string(pbase(), pptr()); }

private:
    std::array<char, 1 << 16> _text{};
};

// The allocation hook of FailOnceArmed: fails the first allocation once gArmed is set.
bool gArmed = false;
Bool FailOnceArmed(Int64, std::size_t, void*)
{
    const bool fail = gArmed;
    gArmed = false;
    return fail;
}

// command on options in this process with its output in fixed buffers, so that the allocations
// counted and failed are the command's own (counted: how many it made); a failure set up by
// sdktest::FailAllocationAt or a hook ends with it.
Outcome InvokeWithoutAllocating(testsupport::SceneCommand command, const host::SceneCommandOptions& options,
                                Int64* counted = nullptr)
{
    PrintedText out, err;
    std::ostream outStream(&out), errStream(&err);
    Outcome outcome;
    outcome.code = command(options, outStream, errStream);
    if (counted)
        *counted = sdktest::CountedAllocations();
    sdktest::FailAllocationAt(0);
    outcome.out = out.Text();
    outcome.err = err.Text();
    return outcome;
}

} // namespace

// Memory running out in a run's save, once the new set is in place: the run says what it wrote
// before the line, as it does when a file fault stops the save, and the old scene stays.
TEST(HostMemorySave, ARunWhoseSaveRunsOutSaysWhatItWrote)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    TempFolder folder;
    host::SceneCommandOptions options;
    options.input = testsupport::ExamplePath("house.json");
    options.pluginPath = testsupport::PluginLibrary(25);
    options.outDir = folder / "out";
    options.savePath = folder / "whole.json";
    WriteSet(kOldSet, options.outDir);
    const Outcome whole = InvokeWithoutAllocating(host::RunScene, options);
    ASSERT_EQ(whole.code, 0) << whole.err;
    const std::string savedLine = "saved " + options.savePath + "\n";
    ASSERT_EQ(whole.out.substr(whole.out.size() - savedLine.size()), savedLine);
    const FileSet wholeSet = ReadSet(options.outDir);

    options.savePath = folder.Write("saved.json", "old");
    WriteSet(kOldSet, options.outDir);
    // The last sync of the run's results is that of the folder holding the output folder.
    const std::string holder = fs::weakly_canonical(folder.Path()).string();
    host::SetSyncHook(
        [&](const std::string& path)
        {
            gArmed = gArmed || path == holder;
            return 0;
        });
    sdktest::SetAllocationHook(&FailOnceArmed, nullptr);
    const Outcome outcome = InvokeWithoutAllocating(host::RunScene, options);
    host::SetSyncHook({});
    EXPECT_EQ(outcome.code, host::kExitOutOfMemory);
    EXPECT_EQ(outcome.out, whole.out.substr(0, whole.out.size() - savedLine.size()));
    EXPECT_EQ(outcome.err, whole.err + "wireloom-host: " + options.input +
                               ": memory ran out while saving the scene; the results were written, the "
                               "scene was not saved\n");
    // The pictures differ in cairo's running numbers only.
    const FileSet set = ReadSet(options.outDir);
    for (const char* name : {"result.json", "result.obj", "notes.txt"})
        EXPECT_EQ(set.at(name), wholeSet.at(name)) << name;
    EXPECT_EQ(ReadFile(options.savePath), "old");
    EXPECT_TRUE(LeftBeside(folder / "saved.json").empty());
}

// A press without --save that runs out of memory in its last steps, while it makes its report,
// says it was pressing the button, not saving.
TEST(HostMemorySave, APressWithoutASaveNamesItsLastStep)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is the sanitizer's, the seam does not see it";
    host::SceneCommandOptions options;
    options.input = testsupport::ExamplePath("cube.json");
    options.pluginPath = testsupport::PluginLibrary(25);
    options.button = "WIRELOOM_HIDE_SOURCES";
    // The first press fills the process's caches; the second counts what a press allocates.
    ASSERT_EQ(InvokeWithoutAllocating(host::PressButton, options).code, 0);
    Int64 last = 0;
    sdktest::FailAllocationAt(LLONG_MAX);
    ASSERT_EQ(InvokeWithoutAllocating(host::PressButton, options, &last).code, 0);
    for (Int64 k = 0; k < 3; ++k)
    {
        sdktest::FailAllocationAt(last - k);
        const Outcome outcome = InvokeWithoutAllocating(host::PressButton, options);
        EXPECT_EQ(outcome.code, host::kExitOutOfMemory) << "allocation " << last - k << " of " << last;
        EXPECT_EQ(outcome.err, "wireloom-host: " + options.input +
                                   ": memory ran out while pressing the button; nothing was written\n")
            << "allocation " << last - k << " of " << last;
    }
}
