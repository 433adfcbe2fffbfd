#include "Commands.h"
#include "Picture.h"
#include "SceneResults.h"
#include "host_test_support.h"

#include "sdk/primitives.h"
#include "sdk/testing.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ExamplePath;
using testsupport::HostSceneTest;
using testsupport::Invoke;
using testsupport::Outcome;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempFolder;

namespace
{

host::SceneCommandOptions Options(const std::string& input, const TempFolder& folder)
{
    host::SceneCommandOptions options;
    options.input = input;
    options.outDir = folder / "out";
    return options;
}

// The saved container entry of symbol in the first generator of a saved scene file.
nlohmann::json SavedEntry(const std::string& path, const std::string& symbol)
{
    const nlohmann::json scene = nlohmann::json::parse(ReadFile(path));
    for (const nlohmann::json& entry : scene["objects"][0]["container"])
        if (entry.value("symbol", "") == symbol)
            return entry;
    return nullptr;
}

} // namespace

TEST(HostCommands, RunWritesResultsAndPicture)
{
    TempFolder folder;
    const Outcome outcome = Invoke(host::RunScene, Options(ExamplePath("cube.json"), folder));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // The cube's 12 sharp edges, 3 sides each, chained into one run each, exploded into splines.
    EXPECT_EQ(
        outcome.out.rfind(
            "generator \"Cube Edge Chains\": a null object holding 12 splines (12 runs, 48 points)\n", 0),
        0u)
        << outcome.out;
    for (const char* name : {"result.json", "result.obj", "picture.svg", "picture.png"})
        EXPECT_GT(std::filesystem::file_size(folder / ("out/" + std::string(name))), 0u) << name;
    const nlohmann::json result = nlohmann::json::parse(ReadFile(folder / "out/result.json"));
    ASSERT_EQ(result["generators"].size(), 1u);
    const nlohmann::json& generator = result["generators"][0];
    EXPECT_EQ(generator["name"], "Cube Edge Chains");
    for (const char* counter : host::kResultCounterSymbols)
        EXPECT_TRUE(generator["counters"].contains(counter)) << counter;
}

// The phases' times, then the peak memory, the polygon objects the scene gives the generators and
// what they made: a 4 x 3 grid file of 20 points and 12 quads gives 12 closed runs of 4 points in
// Polygon mode; the cube example reads no mesh, but its cube of 3 segments a side is 6 x 9 quads
// on 4^3 - 2^3 points, whose 12 sharp edges become 12 runs of 4 points.
TEST(HostCommands, StatsGiveThePhasesMemoryAndCounts)
{
    TempFolder folder;
    const std::string grid =
        folder.Write("grid.off", testsupport::MeshFileText(testsupport::PlainQuadGrid(4, 3), "off"));
    const struct
    {
        std::string input;
        std::vector<std::string> sets;
        const char* polygonObjects;
        const char* made;
    } cases[] = {
        {grid, {"WIRELOOM_MODE=MODE_POLYGON"}, "1 (20 points, 12 polygons)", "12 runs, 48 points"},
        {ExamplePath("cube.json"), {}, "1 (56 points, 54 polygons)", "12 runs, 48 points"},
    };
    for (const auto& c : cases)
    {
        host::SceneCommandOptions options = Options(c.input, folder);
        options.sets = c.sets;
        options.stats = true;
        const Outcome outcome = Invoke(host::RunScene, options);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        std::istringstream lines(outcome.err);
        std::vector<std::string> names;
        std::vector<std::string> values;
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t colon = line.find(": ", 7);
            ASSERT_EQ(line.rfind("stats: ", 0), 0u) << line;
            ASSERT_NE(colon, std::string::npos) << line;
            names.push_back(line.substr(7, colon - 7));
            values.push_back(line.substr(colon + 2));
        }
        ASSERT_EQ(names, (std::vector<std::string>{"read", "evaluate", "picture", "write results", "total",
                                                   "peak memory", "polygon objects", "made"}));
        for (std::size_t k = 0; k < 5; ++k)
        {
            EXPECT_GE(std::stod(values[k]), 0.0) << names[k];
            EXPECT_EQ(values[k].substr(values[k].size() - 2), " s") << names[k];
        }
        EXPECT_GT(std::stod(values[5]), 1.0) << values[5];
        EXPECT_EQ(values[5].substr(values[5].size() - 3), " MB");
        EXPECT_EQ(values[6], c.polygonObjects) << c.input;
        EXPECT_EQ(values[7], c.made) << c.input;
        EXPECT_NE(outcome.out.find("wrote "), std::string::npos) << "the usual report on standard output";
    }
}

// The peak memory is the program's own: started by a process that holds 256 MB, the host reports
// what it used on a tiny mesh, not the starter's peak, which the kernel carries across exec.
TEST(HostCommands, StatsPeakMemoryIsTheProgramsOwn)
{
    // The sanitizer's shadow and quarantine would blur the figure of a sanitizer build's host.
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "an address sanitizer build";
    TempFolder folder;
    const std::string grid =
        folder.Write("grid.off", testsupport::MeshFileText(testsupport::PlainQuadGrid(4, 3), "off"));
    const std::string program = testsupport::HostProgram();
    const std::string errPath = folder / "err.txt";
    const std::string outDir = folder / "out";
    std::vector<std::string> words = {program, "run", grid, "--out", outDir, "--stats"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    constexpr std::size_t kHeld = std::size_t(256) << 20;

    // The child only maps, touches and execs: nothing that might wait on a lock of another thread.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        void* held =
            ::mmap(nullptr, kHeld, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        if (held == MAP_FAILED || err < 0 || null < 0)
            ::_exit(120);
        std::memset(held, 1, kHeld);
        ::dup2(err, 2);
        ::dup2(null, 1);
        ::execv(argv[0], argv.data());
        ::_exit(121);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string err = ReadFile(errPath);
    ASSERT_EQ(WEXITSTATUS(status), 0) << err;
    const std::string label = "stats: peak memory: ";
    const std::size_t at = err.find(label);
    ASSERT_NE(at, std::string::npos) << err;
    const double megabytes = std::stod(err.substr(at + label.size()));
    EXPECT_GT(megabytes, 1.0) << err;
    EXPECT_LT(megabytes, 128.0) << "the starter's 256 MB counted: " << err;
}

// The summary says what each generator returned and what that holds, in singular and plural.
TEST(HostCommands, RunSummarySaysWhatEachGeneratorReturned)
{
    TempFolder folder;
    struct Case
    {
        std::string input;
        const char* expected;
    };
    const Case cases[] = {
        {ExamplePath("house.json"), "generator \"House Outline\": a spline (1 run, 5 points)\n"},
        {ExamplePath("grid.json"),
         "generator \"Grid Cells\": a null object holding 16 splines (16 runs, 64 points)\n"},
        {folder.Write("one.json", R"({"objects": [{"type": "wireloom", "name": "One",
             "parameters": {"WIRELOOM_MODE": "MODE_POLYGON", "WIRELOOM_SEGMENTS": "SEGMENTS_EXPLODE_ALL"},
             "children": [{"type": "plane", "width_segments": 1, "height_segments": 1}]}]})"),
         "generator \"One\": a null object holding 1 spline (1 run, 4 points)\n"},
        {folder.Write("empty.json", R"({"objects": [{"type": "wireloom", "name": "Empty",
             "parameters": {"WIRELOOM_SEGMENTS": "SEGMENTS_EXPLODE_ALL"}}]})"),
         "generator \"Empty\": a null object holding no splines\n"},
        {folder.Write("off.json", R"({"objects": [{"type": "wireloom", "name": "Off", "enabled": false}]})"),
         "generator \"Off\": no result\n"},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = Invoke(host::RunScene, Options(c.input, folder));
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.out.rfind(c.expected, 0), 0u) << outcome.out;
    }
}

TEST(HostCommands, MeshFileInputAndOverridesReachTheSavedContainer)
{
    TempFolder folder;
    const std::string mesh =
        folder.Write("part.obj", testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "obj"));
    host::SceneCommandOptions options = Options(mesh, folder);
    options.sets = {"WIRELOOM_MODE=MODE_OUTLINE", "WIRELOOM_OFFSET=2.5", "WIRELOOM_REVERSE=true"};
    options.savePath = folder / "saved.json";
    const Outcome first = Invoke(host::RunScene, options);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("generator \"QAV Wireloom\""), std::string::npos) << first.out;
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_MODE")["value"], 2);
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_OFFSET")["type"], "Float");
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_OFFSET")["value"], 2.5);
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_REVERSE")["value"], 1);

    // Loading the saved scene and saving it again gives the same file.
    host::SceneCommandOptions again = Options(options.savePath, folder);
    again.savePath = folder / "again.json";
    const Outcome second = Invoke(host::RunScene, again);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(ReadFile(again.savePath), ReadFile(options.savePath));
}

TEST(HostCommands, DescribeShowsThePanelOfEachGenerator)
{
    TempFolder folder;
    host::SceneCommandOptions options = Options(ExamplePath("grid.json"), folder);
    const Outcome polygon = Invoke(host::DescribeScene, options);
    ASSERT_EQ(polygon.code, 0) << polygon.err;
    const std::string& text = polygon.out;
    EXPECT_EQ(text.rfind("generator \"Grid Cells\" (objects[0])\ntab WIRELOOM_GROUP_MAIN \"Wireloom\"", 0),
              0u)
        << text;
    EXPECT_NE(text.find("cycle WIRELOOM_MODE \"Mode\" = MODE_POLYGON"), std::string::npos) << text;
    EXPECT_NE(text.find("integer WIRELOOM_POINT_CAP \"Point Cap\" = 50000"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  group "), std::string::npos) << "groups indent their content";

    options.sets = {"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_POINT_CAP=77"};
    const Outcome edge = Invoke(host::DescribeScene, options);
    ASSERT_EQ(edge.code, 0) << edge.err;
    EXPECT_NE(edge.out.find("cycle WIRELOOM_MODE \"Mode\" = MODE_EDGE"), std::string::npos) << edge.out;
    EXPECT_NE(edge.out.find("\"Point Cap\" = 77"), std::string::npos) << edge.out;
    EXPECT_NE(edge.out.find("[greyed]"), std::string::npos) << "the enabling rules are asked";
    EXPECT_FALSE(std::filesystem::exists(folder / "out")) << "describe writes nothing";
}

TEST(HostCommands, PressSendsTheButtonAndSavesTheScene)
{
    TempFolder folder;
    host::SceneCommandOptions options = Options(ExamplePath("cube.json"), folder);
    options.button = "WIRELOOM_CAMERA_CREATE";
    options.savePath = folder / "pressed.json";
    const Outcome pressed = Invoke(host::PressButton, options);
    ASSERT_EQ(pressed.code, 0) << pressed.err;
    EXPECT_NE(pressed.out.find("generator \"Cube Edge Chains\": pressed WIRELOOM_CAMERA_CREATE: "),
              std::string::npos)
        << pressed.out;
    host::SceneSpec saved;
    std::string error;
    ASSERT_TRUE(host::LoadScene(options.savePath, testsupport::Vocabulary(), saved, error)) << error;
    EXPECT_TRUE(saved.objects[0].generator.hasContainer);

    struct Case
    {
        const char* button;
        const char* expected;
    };
    const Case bad[] = {
        {"WIRELOOM_NO_SUCH_BUTTON",
         "wireloom-host: press: unknown button symbol \"WIRELOOM_NO_SUCH_BUTTON\"\n"},
        {"MODE_EDGE", "wireloom-host: press: unknown button symbol \"MODE_EDGE\"\n"},
        {"WIRELOOM_MODE", "wireloom-host: press: WIRELOOM_MODE is not a button\n"},
        // A link the current state does not show is still no button.
        {"WIRELOOM_POLYGON_SELECTION_5",
         "wireloom-host: press: WIRELOOM_POLYGON_SELECTION_5 is not a button\n"},
    };
    for (const Case& c : bad)
    {
        options.button = c.button;
        options.savePath = folder / "bad.json";
        const Outcome outcome = Invoke(host::PressButton, options);
        EXPECT_EQ(outcome.code, 2) << c.button;
        EXPECT_EQ(outcome.err, c.expected);
        EXPECT_FALSE(std::filesystem::exists(options.savePath)) << c.button;
    }
}

// A button's command writes the generator's container without the parameter path; the host then
// counts the node's data as changed, so the evaluation after the press rebuilds. The tags Hide
// Sources makes have no name, and the scene saves and loads them.
TEST(HostCommands, PressRebuildsAndSavesUnnamedTags)
{
    TempFolder folder;
    const std::string scene = folder.Write("objects.json", R"({"objects": [
        {"type": "cube", "name": "Box"},
        {"type": "wireloom", "name": "W", "objects": [{"object": "Box"}],
         "parameters": {"WIRELOOM_SOURCE_MODE": "SOURCE_GEO_OBJECTS", "WIRELOOM_FACING_SOURCE": "FACING_VIEW"}}]})");
    struct Case
    {
        const char* button;
        const char* report;
    };
    const Case cases[] = {
        {"WIRELOOM_PRESET_FRONT",
         "generator \"W\": pressed WIRELOOM_PRESET_FRONT: parameters changed, result "
         "rebuilt, 0 objects and 0 tags added\n"},
        {"WIRELOOM_HIDE_SOURCES",
         "generator \"W\": pressed WIRELOOM_HIDE_SOURCES: parameters unchanged, result "
         "rebuilt, 0 objects and 2 tags added\n"},
    };
    for (const Case& c : cases)
    {
        host::SceneCommandOptions options = Options(scene, folder);
        options.button = c.button;
        options.savePath = folder / "pressed.json";
        const Outcome pressed = Invoke(host::PressButton, options);
        ASSERT_EQ(pressed.code, 0) << pressed.err;
        EXPECT_EQ(pressed.out.rfind(c.report, 0), 0u) << pressed.out;
    }
    host::SceneSpec saved;
    std::string error;
    ASSERT_TRUE(host::LoadScene(folder / "pressed.json", testsupport::Vocabulary(), saved, error)) << error;
    ASSERT_EQ(saved.objects[0].tags.size(), 2u);
    for (const host::TagSpec& tag : saved.objects[0].tags)
    {
        EXPECT_EQ(tag.name, "");
        EXPECT_EQ(tag.kind, host::TagKind::PLAIN);
    }
    const nlohmann::json text = nlohmann::json::parse(ReadFile(folder / "pressed.json"));
    EXPECT_FALSE(text["objects"][0]["tags"][0].contains("name")) << "an unnamed tag is written without one";
}

TEST(HostCommands, BadInputFailsClearlyAndWritesNothing)
{
    TempFolder folder;
    const std::string cubeWithTag =
        R"({"objects": [{"type": "wireloom", "children": [{"type": "cube", "tags": [
        {"type": "polygon_selection", "name": "S", "polygons": [0, 6]}]}]}]})";
    struct Case
    {
        const char* name;
        std::string text; // empty: the file is not written
        std::vector<std::string> sets;
        int code;
        std::string expected; // after "wireloom-host: " and the file's path
        bool runOnly = false; // a fault only run finds (the picture, the results)
    };
    // A cube of 8 points whose coordinates are each lo or hi, as an OFF file.
    const auto cube = [](const char* lo, const char* hi)
    {
        std::string text = "OFF\n8 6 0\n";
        for (int k = 0; k < 8; ++k)
            text += std::string(k & 1 ? hi : lo) + " " + (k & 2 ? hi : lo) + " " + (k & 4 ? hi : lo) + "\n";
        return text + "4 0 1 3 2\n4 4 6 7 5\n4 0 4 5 1\n4 2 3 7 6\n4 0 2 6 4\n4 1 5 7 3\n";
    };
    const std::string neither = ": neither a scene file (JSON) nor a mesh file (.obj, .off, .ply or .stl)";
    const Case cases[] = {
        {"missing.json", "", {}, 1, ": no such file"},
        // What is neither scene nor mesh file is said to be so; a JSON text keeps its fault.
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}, 1, neither},
        {"notes.txt", "Notes on the cube\n", {}, 1, neither},
        {"blank.json", "\n\n", {}, 1, ": the file holds only white space"},
        {"comma.json",
         R"({"objects": [{"type": "wireloom"},]})",
         {},
         1,
         ": parse error at line 1, column 35: syntax error while parsing value - unexpected ']'; "
         "expected '[', '{', or a literal"},
        {"type.json",
         R"({"objects": [{"type": "torus"}]})",
         {},
         1,
         ": objects[0].type: unknown object type \"torus\""},
        {"index.json",
         cubeWithTag,
         {},
         1,
         ": objects[0].children[0].tags[0].polygons[1]: polygon index 6 out of range (6 polygons)"},
        {"overflow.json",
         R"({"objects": [{"type": "mesh", "mesh": {"points": [[0, 0, 1e999]], "polygons": []}}]})",
         {},
         1,
         ": line 1, column 58: number overflow parsing '1e999'"},
        {"nan.obj",
         "v 0 0 0\nv 1 nan 0\nv 0 1 0\nf 1 2 3\n",
         {},
         1,
         ": line 2: vertex 2: non-finite coordinate"},
        // A mesh too small for the precision of positions where it lies has no view to be seen by.
        {"far.obj",
         "v 1e32 0 0\nv 1e32 1 0\nv 1e32 0 1\nf 1 2 3\n",
         {},
         1,
         ": no view shows the mesh: its size, 1, is too small for its distance from the origin, 1e+32: "
         "positions there are too coarse to place a camera near it"},
        // So is a scene without a view: the scene is named, not the picture.
        {"far.json",
         R"({"objects": [{"type": "wireloom", "children": [{"type": "mesh", "mesh": {"points":
            [[1099511627776, 0, 0], [1099511627776, 0.0009765625, 0], [1099511627776, 0, 0.0009765625]],
            "polygons": [[0, 1, 2]]}}]}]})",
         {},
         1,
         ": no view shows the content: its size, 0.000977, is too small for its distance from the origin, "
         "1.1e+12: positions there are too coarse to place a camera near it",
         true},
        // A mesh reaching the largest coordinates leaves a camera no room to stand back.
        {"huge.off",
         cube("-1.7e308", "1.7e308"),
         {},
         1,
         ": no view shows the mesh: a camera that sees it whole would lie past the largest coordinate: "
         "it reaches 1.7e+308 from the origin"},
        // The results of a mesh file overflow in the generator: the file alone is named.
        {"overflowing.off",
         cube("1e300", "1.7e300"),
         {"WIRELOOM_MODE=MODE_POLYGON"},
         1,
         ": the result of \"QAV Wireloom\" holds a non-finite point: the mesh's values overflow",
         true},
        {"view.json",
         R"({"objects": [{"type": "cube"}], "view": {"matrix": {"offset": [0, 0, -500], "v1": [0, 0, 0]}}})",
         {},
         1,
         ": view.matrix: the view's matrix is singular"},
        {"type.json",
         R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_OFFSET": {"text": "x"}}}]})",
         {},
         1,
         ": objects[0]: WIRELOOM_OFFSET takes a number"},
        {"good.json",
         R"({"objects": [{"type": "wireloom"}]})",
         {"WIRELOOM_NOPE=1"},
         2,
         "--set: WIRELOOM_NOPE: unknown parameter symbol \"WIRELOOM_NOPE\""},
        {"good.json",
         R"({"objects": [{"type": "wireloom"}]})",
         {R"(WIRELOOM_CAMERA_LINK={"link": "Gone"})"},
         2,
         "--set: WIRELOOM_CAMERA_LINK: no object is named \"Gone\""},
        // A value that does not fit its parameter is the command line's fault too.
        {"good.json",
         R"({"objects": [{"type": "wireloom"}]})",
         {R"(WIRELOOM_OFFSET={"text": "x"})"},
         2,
         "--set: WIRELOOM_OFFSET takes a number"},
        {"good.json",
         R"({"objects": [{"type": "wireloom"}]})",
         {"WIRELOOM_POINT_CAP=2.5"},
         2,
         "--set: WIRELOOM_POINT_CAP takes an integer"},
        {"good.json",
         R"({"objects": [{"type": "wireloom"}]})",
         {"WIRELOOM_HELP=1"},
         2,
         "--set: WIRELOOM_HELP is a button and holds no value"},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.text.empty() ? folder / c.name : folder.Write(c.name, c.text);
        for (testsupport::SceneCommand command : {host::RunScene, host::DescribeScene})
        {
            if (c.runOnly && command != host::RunScene)
                continue;
            host::SceneCommandOptions options = Options(path, folder);
            options.sets = c.sets;
            options.savePath = folder / "saved.json";
            const Outcome outcome = Invoke(command, options);
            EXPECT_EQ(outcome.code, c.code) << c.name;
            const bool namesArgument = c.expected.rfind("--set", 0) == 0;
            const std::string expected = "wireloom-host: " + (namesArgument ? "" : path) + c.expected;
            EXPECT_EQ(outcome.err.rfind(expected, 0), 0u)
                << "got:      " << outcome.err << "expected: " << expected;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
                << "one line: " << outcome.err;
            EXPECT_FALSE(std::filesystem::exists(folder / "out")) << c.name << ": no output folder";
            EXPECT_FALSE(std::filesystem::exists(folder / "saved.json")) << c.name << ": no saved scene";
        }
    }

    // An output folder that cannot be made is named, and the scene is not saved either.
    host::SceneCommandOptions blocked = Options(ExamplePath("cube.json"), folder);
    blocked.outDir = folder.Write("file", "") + "/out";
    const Outcome outcome = Invoke(host::RunScene, blocked);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "wireloom-host: " + blocked.outDir +
                               ": cannot make the output folder: " + folder / "file" + ": Not a directory\n");
}

TEST(HostCommands, CommandLineArgumentsAreChecked)
{
    TempFolder folder;
    struct Case
    {
        std::string arguments;
        int code;
        const char* expected; // in the error output
    };
    const Case cases[] = {
        {"run", 2, "run takes one input file"},
        {"run a.json b.json", 2, "run takes one input file"},
        {"press " + ExamplePath("cube.json"), 2, "press takes a scene file and a button symbol"},
        {"describe " + ExamplePath("cube.json") + " --out x", 2, "unexpected argument \"--out\""},
        {"run " + ExamplePath("cube.json") + " --set", 2, "unexpected argument \"--set\" (missing value?)"},
        {"run " + ExamplePath("cube.json") + " --host-version x", 2,
         "--host-version: \"x\" is not a positive integer"},
        {"run " + folder / "none.json", 1, "none.json: no such file"},
        {"frobnicate", 2, "unknown command \"frobnicate\""},
    };
    for (const Case& c : cases)
    {
        const Outcome run = RunProgram(folder, c.arguments);
        ASSERT_NE(run.code, -1) << c.arguments << ": the program did not exit";
        EXPECT_EQ(run.code, c.code) << c.arguments;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.arguments << ": " << run.err;
    }

    const std::string out = folder / "out";
    const Outcome run = RunProgram(folder, "run " + ExamplePath("sphere-selection.json") + " --out " + out +
                                               " --set WIRELOOM_MODE=MODE_EDGE");
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(std::filesystem::exists(out + "/picture.png"));
}

namespace
{

// The warning lines of an outcome's error output.
std::vector<std::string> WarningLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("wireloom-host: warning: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The number after "--set WIRELOOM_POINT_CAP=" in a warning line, or -1.
long LiftingCap(const std::string& line)
{
    const std::string key = "--set WIRELOOM_POINT_CAP=";
    const std::size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::stol(line.substr(at + key.size()));
}

} // namespace

// Past the point cap the result is cut short: the run says so on one line per generator, with the
// points the build needed and how to lift the cap, and still exits 0. The cap it names is the one
// the Override button sets, and lifts the cap.
TEST(HostCommands, PointCapWarningSaysWhatTheBuildNeededAndHowToLiftIt)
{
    TempFolder folder;
    // 40 x 40 quads: 1600 polygons, 2 x 40 x 41 = 3280 edges.
    const std::string grid =
        folder.Write("dense.off", testsupport::MeshFileText(testsupport::PlainQuadGrid(40, 40), "off"));
    struct Case
    {
        const char* mode;
        long required;    // -1: not worked out by hand
        const char* full; // the summary with the cap lifted
    };
    const Case cases[] = {
        {"MODE_POLYGON", 4 * 1600, "a spline (1600 runs, 6400 points)"},
        {"MODE_EDGE", 2 * 3280, nullptr},
        {"MODE_OUTLINE", -1, nullptr},
    };
    for (const Case& c : cases)
    {
        host::SceneCommandOptions options = Options(grid, folder);
        options.sets = {std::string("WIRELOOM_MODE=") + c.mode, "WIRELOOM_POINT_CAP=400"};
        const Outcome capped = Invoke(host::RunScene, options);
        ASSERT_EQ(capped.code, 0) << c.mode << ": " << capped.err;
        const std::vector<std::string> warnings = WarningLines(capped.err);
        ASSERT_EQ(warnings.size(), 1u) << c.mode << ": " << capped.err;
        const long required = LiftingCap(warnings[0]);
        const std::string expected =
            "wireloom-host: warning: generator \"QAV Wireloom\": point cap exceeded: " +
            std::to_string(required) +
            " points required, cap 400, the result is incomplete; lift the cap with "
            "--set WIRELOOM_POINT_CAP=" +
            std::to_string(required) + " (or wireloom-host press " + grid +
            " WIRELOOM_OVERRIDE_POINT_CAP --save SCENE.json)";
        EXPECT_EQ(warnings[0], expected) << c.mode;
        if (c.required >= 0)
        {
            EXPECT_EQ(required, c.required) << c.mode;
        }

        options.sets[1] = "WIRELOOM_POINT_CAP=" + std::to_string(required);
        const Outcome lifted = Invoke(host::RunScene, options);
        ASSERT_EQ(lifted.code, 0) << lifted.err;
        EXPECT_TRUE(WarningLines(lifted.err).empty()) << c.mode << ": " << lifted.err;
        if (c.full)
        {
            EXPECT_NE(lifted.out.find(c.full), std::string::npos) << lifted.out;
        }

        // The Override button sets the cap the warning names; afterwards no warning is left.
        options.sets[1] = "WIRELOOM_POINT_CAP=400";
        options.button = "WIRELOOM_OVERRIDE_POINT_CAP";
        options.savePath = folder / "overridden.json";
        const Outcome pressed = Invoke(host::PressButton, options);
        ASSERT_EQ(pressed.code, 0) << pressed.err;
        EXPECT_TRUE(WarningLines(pressed.err).empty()) << c.mode << ": " << pressed.err;
        EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_POINT_CAP")["value"], required) << c.mode;
    }
}

// A field that reads the generator's own output makes the host evaluate the generator inside its
// own build; the panel's warning shows from a self-reference count of 3, and so does the line.
TEST_F(HostSceneTest, SelfReferenceWarningNamesTheGenerator)
{
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"type": "wireloom", "name": "Loop", "parameters": {"WIRELOOM_MODE": "MODE_POLYGON",
         "WIRELOOM_RESTRICT": "RESTRICT_FIELDS"}, "fields": [{"field": "Falloff"}],
         "children": [{"type": "plane", "width_segments": 2, "height_segments": 2}]},
        {"type": "constant_field", "name": "Falloff"}]})",
                     error))
        << error;
    document.Document()->ExecutePasses();
    const auto warnings = [&]
    { return host::GeneratorWarnings("loop.json", scene, document, testsupport::Vocabulary().symbols); };
    EXPECT_TRUE(warnings().empty());

    Named("Falloff")->GetDataInstance()->SetLink(FIELD_OUTPUT_SOURCE, Named("Loop"));
    Named("Loop")->SetDirty(DIRTYFLAGS::DATA);
    document.Document()->ExecutePasses();
    const Int32 count = Named("Loop")->GetDataInstance()->GetInt32(Id("WIRELOOM_SELF_REFERENCE_COUNT"));
    ASSERT_GE(count, 3);
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{
                  "wireloom-host: warning: generator \"Loop\": a field of its field list depends on "
                  "the generator itself (self-reference count " +
                  std::to_string(count) +
                  "), so its nested evaluation used no field weights; take that field out of "
                  "WIRELOOM_FIELDS"}));
}

// A mesh file's scene looks through the picture's fitted view (from the front, right and above), so
// the view tests work on it: of a cube, 3 faces face that view and are visible, and its outline is
// the hexagon around them. Edge mode's visible edges are the 9 seen ones, chained between the 4
// points where 3 of them meet. The saved scene keeps the view. So it is for a cube far from the
// origin, whose view is worked out from its centre.
TEST(HostCommands, MeshFileIsSeenThroughThePicturesView)
{
    TempFolder folder;
    struct Case
    {
        std::vector<std::string> sets;
        const char* summary;
    };
    const Case cases[] = {
        {{"WIRELOOM_MODE=MODE_POLYGON"}, "a spline (6 runs, 24 points)"},
        {{"WIRELOOM_MODE=MODE_POLYGON", "WIRELOOM_VISIBLE_ONLY=true"}, "a spline (3 runs, 12 points)"},
        {{"WIRELOOM_MODE=MODE_POLYGON", "WIRELOOM_FACING_SOURCE=FACING_VIEW"},
         "a spline (3 runs, 12 points)"},
        {{"WIRELOOM_MODE=MODE_OUTLINE"}, "a spline (1 run, 6 points)"},
        {{"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_VISIBLE_ONLY=true"}, "a spline (6 runs, 15 points)"},
    };
    for (const Vector& offset : {Vector(), Vector(4e12, -1e12, 3e12)})
    {
        host::PlainMesh cube = testsupport::PlainMeshOfMade(testsupport::MakeCube(200.0));
        for (Vector& p : cube.points)
            p = p + offset;
        const std::string file = folder.Write("cube.off", testsupport::MeshFileText(cube, "off"));
        for (const Case& c : cases)
        {
            host::SceneCommandOptions options = Options(file, folder);
            options.sets = c.sets;
            options.savePath = folder / "saved.json";
            const Outcome outcome = Invoke(host::RunScene, options);
            ASSERT_EQ(outcome.code, 0) << outcome.err;
            EXPECT_EQ(outcome.out.rfind(std::string("generator \"QAV Wireloom\": ") + c.summary + "\n", 0),
                      0u)
                << offset.x << ": " << c.sets.back() << ": " << outcome.out;
        }

        // The view is the one the picture fits to the mesh.
        const std::vector<host::PictureMesh> meshes = {{&cube, Matrix()}};
        host::PictureCamera fitted;
        std::string why;
        ASSERT_TRUE(host::FitCamera(host::ResultTree(), meshes, 1024.0 / 768.0, fitted, why)) << why;
        const nlohmann::json view = nlohmann::json::parse(ReadFile(folder / "saved.json"))["view"];
        ASSERT_TRUE(view.contains("matrix")) << view.dump();
        const Vector columns[4] = {fitted.matrix.off, fitted.matrix.v1, fitted.matrix.v2, fitted.matrix.v3};
        const char* keys[4] = {"offset", "v1", "v2", "v3"};
        for (int k = 0; k < 4; ++k)
        {
            const nlohmann::json& column = view["matrix"][keys[k]];
            EXPECT_EQ(column[0].get<double>(), columns[k].x) << keys[k];
            EXPECT_EQ(column[1].get<double>(), columns[k].y) << keys[k];
            EXPECT_EQ(column[2].get<double>(), columns[k].z) << keys[k];
        }
    }
}

// The caption names the input's file, then each generator with its mode, runs and points: a cube's
// 12 edges chained between its corners (each corner joins 3), and one run around a plane's quad.
TEST_F(HostSceneTest, CaptionNamesTheInputAndEachGeneratorsModeRunsAndPoints)
{
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"type": "wireloom", "name": "Edges", "parameters": {"WIRELOOM_MODE": "MODE_EDGE"},
         "children": [{"type": "cube"}]},
        {"type": "wireloom", "name": "Cells", "parameters": {"WIRELOOM_MODE": "MODE_POLYGON"},
         "children": [{"type": "plane", "width_segments": 1, "height_segments": 1}]}]})",
                     error))
        << error;
    document.Document()->ExecutePasses();
    const host::ResultTree tree = host::CollectResults(scene, document, testsupport::Vocabulary().symbols);
    EXPECT_EQ(host::PictureCaption("some/folder/scene.json", tree, document, testsupport::Vocabulary()),
              "scene.json: Edges (Edge mode): 12 runs, 24 points; Cells (Polygon mode): 1 run, 4 points");
}

// Every example says in one line what it shows, and runs without a warning.
TEST(HostCommands, ExamplesDescribeThemselvesAndRunCleanly)
{
    TempFolder folder;
    Int32 examples = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(WIRELOOM_SOURCE_DIR) + "/examples"))
    {
        if (entry.path().extension() != ".json")
            continue;
        ++examples;
        const std::string path = entry.path().string();
        host::SceneSpec scene;
        std::string error;
        ASSERT_TRUE(host::LoadScene(path, testsupport::Vocabulary(), scene, error)) << error;
        EXPECT_GT(scene.description.size(), 20u) << path;
        EXPECT_EQ(scene.description.find('\n'), std::string::npos) << path;

        host::SceneCommandOptions options = Options(path, folder);
        options.savePath = folder / "saved.json";
        const Outcome outcome = Invoke(host::RunScene, options);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "") << path;
        host::SceneSpec saved;
        ASSERT_TRUE(host::LoadScene(options.savePath, testsupport::Vocabulary(), saved, error)) << error;
        EXPECT_EQ(saved.description, scene.description) << "the description is saved with the scene";
    }
    EXPECT_GE(examples, 9);
}

// The error examples of docs/scene-format.md are what the host prints.
TEST(HostCommands, DocumentedErrorsAreTheHostsOwn)
{
    TempFolder folder;
    const std::string docs = ReadFile(std::string(WIRELOOM_SOURCE_DIR) + "/docs/scene-format.md");
    const std::pair<const char*, std::string> inputs[] = {
        {"scene.json",
         R"({"objects": [{"type": "null"}, {"type": "null"}, {"type": "wireloom", "children": [{"type": "mesh",
            "mesh": {"points": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1],
            [0, 1, 1]], "polygons": [[0, 1, 2], [0, 2, 3], [4, 5, 6], [4, 6, 7], [0, 1, 5], [0, 5, 9]]}}]}]})"},
        {"scene.json",
         R"({"objects": [{"type": "wireloom", "parameters": {"WIRELOOM_OFFSET": {"text": "2.5"}}}]})"},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& [name, text] : inputs)
    {
        const std::string path = folder.Write(name, text);
        const Outcome outcome = Invoke(host::RunScene, Options(path, folder));
        EXPECT_EQ(outcome.code, 1);
        std::string line = outcome.err;
        line.replace(line.find(path), path.size(), name);
        EXPECT_NE(docs.find("\n" + line), std::string::npos) << line;
    }
}
