#include "Commands.h"
#include "SceneResults.h"
#include "host_test_support.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

using testsupport::ReadFile;
using testsupport::TempFolder;

namespace
{

std::string Example(const std::string& name)
{
    return std::string(WIRELOOM_SOURCE_DIR) + "/examples/" + name;
}

struct Outcome
{
    int code = -1;
    std::string out;
    std::string err;
};

enum class Command
{
    RUN,
    DESCRIBE,
    PRESS,
};

// Runs a command in this process on the built R25 library.
Outcome Invoke(Command command, host::SceneCommandOptions options)
{
    options.pluginPath = testsupport::PluginLibrary(25);
    std::ostringstream out, err;
    Outcome outcome;
    switch (command)
    {
    case Command::RUN:
        outcome.code = host::RunScene(options, out, err);
        break;
    case Command::DESCRIBE:
        outcome.code = host::DescribeScene(options, out, err);
        break;
    case Command::PRESS:
        outcome.code = host::PressButton(options, out, err);
        break;
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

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
    const Outcome outcome = Invoke(Command::RUN, Options(Example("cube.json"), folder));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("generator \"Cube Edges\": "), std::string::npos) << outcome.out;
    for (const char* name : {"result.json", "result.obj", "picture.svg", "picture.png"})
        EXPECT_GT(std::filesystem::file_size(folder / ("out/" + std::string(name))), 0u) << name;
    const nlohmann::json result = nlohmann::json::parse(ReadFile(folder / "out/result.json"));
    ASSERT_EQ(result["generators"].size(), 1u);
    const nlohmann::json& generator = result["generators"][0];
    EXPECT_EQ(generator["name"], "Cube Edges");
    for (const char* counter : host::kResultCounterSymbols)
        EXPECT_TRUE(generator["counters"].contains(counter)) << counter;
}

TEST(HostCommands, StatsGiveTheTimeOfEachPhase)
{
    TempFolder folder;
    host::SceneCommandOptions options = Options(Example("cube.json"), folder);
    options.stats = true;
    const Outcome outcome = Invoke(Command::RUN, options);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    std::istringstream lines(outcome.err);
    std::vector<std::string> phases;
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t colon = line.find(": ", 7);
        ASSERT_EQ(line.rfind("stats: ", 0), 0u) << line;
        ASSERT_NE(colon, std::string::npos) << line;
        phases.push_back(line.substr(7, colon - 7));
        const std::string seconds = line.substr(colon + 2);
        EXPECT_GE(std::stod(seconds), 0.0) << line;
        EXPECT_EQ(seconds.substr(seconds.size() - 2), " s") << line;
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"read", "evaluate", "picture", "write results", "total"}));
    EXPECT_NE(outcome.out.find("wrote "), std::string::npos) << "the usual report on standard output";
}

TEST(HostCommands, MeshFileInputAndOverridesReachTheSavedContainer)
{
    TempFolder folder;
    const std::string mesh =
        folder.Write("part.obj", testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "obj"));
    host::SceneCommandOptions options = Options(mesh, folder);
    options.sets = {"WIRELOOM_MODE=MODE_OUTLINE", "WIRELOOM_OFFSET=2.5", "WIRELOOM_REVERSE=true"};
    options.savePath = folder / "saved.json";
    const Outcome first = Invoke(Command::RUN, options);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("generator \"QAV Wireloom\""), std::string::npos) << first.out;
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_MODE")["value"], 2);
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_OFFSET")["type"], "Float");
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_OFFSET")["value"], 2.5);
    EXPECT_EQ(SavedEntry(options.savePath, "WIRELOOM_REVERSE")["value"], 1);

    // Loading the saved scene and saving it again gives the same file.
    host::SceneCommandOptions again = Options(options.savePath, folder);
    again.savePath = folder / "again.json";
    const Outcome second = Invoke(Command::RUN, again);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(ReadFile(again.savePath), ReadFile(options.savePath));
}

TEST(HostCommands, DescribeShowsThePanelOfEachGenerator)
{
    TempFolder folder;
    host::SceneCommandOptions options = Options(Example("grid.json"), folder);
    const Outcome polygon = Invoke(Command::DESCRIBE, options);
    ASSERT_EQ(polygon.code, 0) << polygon.err;
    const std::string& text = polygon.out;
    EXPECT_EQ(text.rfind("generator \"Grid Cells\" (objects[0])\ntab WIRELOOM_GROUP_MAIN \"Wireloom\"", 0),
              0u)
        << text;
    EXPECT_NE(text.find("cycle WIRELOOM_MODE \"Mode\" = MODE_POLYGON"), std::string::npos) << text;
    EXPECT_NE(text.find("integer WIRELOOM_POINT_CAP \"Point Cap\" = 50000"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  group "), std::string::npos) << "groups indent their content";

    options.sets = {"WIRELOOM_MODE=MODE_EDGE", "WIRELOOM_POINT_CAP=77"};
    const Outcome edge = Invoke(Command::DESCRIBE, options);
    ASSERT_EQ(edge.code, 0) << edge.err;
    EXPECT_NE(edge.out.find("cycle WIRELOOM_MODE \"Mode\" = MODE_EDGE"), std::string::npos) << edge.out;
    EXPECT_NE(edge.out.find("\"Point Cap\" = 77"), std::string::npos) << edge.out;
    EXPECT_NE(edge.out.find("[greyed]"), std::string::npos) << "the enabling rules are asked";
    EXPECT_FALSE(std::filesystem::exists(folder / "out")) << "describe writes nothing";
}

TEST(HostCommands, PressSendsTheButtonAndSavesTheScene)
{
    TempFolder folder;
    host::SceneCommandOptions options = Options(Example("cube.json"), folder);
    options.button = "WIRELOOM_CAMERA_CREATE";
    options.savePath = folder / "pressed.json";
    const Outcome pressed = Invoke(Command::PRESS, options);
    ASSERT_EQ(pressed.code, 0) << pressed.err;
    EXPECT_NE(pressed.out.find("generator \"Cube Edges\": pressed WIRELOOM_CAMERA_CREATE: "),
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
        const Outcome outcome = Invoke(Command::PRESS, options);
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
        const Outcome pressed = Invoke(Command::PRESS, options);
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
    };
    const Case cases[] = {
        {"missing.json", "", {}, 1, ": no such file"},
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
        {"nan.obj", "v 0 0 0\nv 1 nan 0\nv 0 1 0\nf 1 2 3\n", {}, 1, ": line 2: vertex 2: non-finite coordinate"},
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
        for (Command command : {Command::RUN, Command::DESCRIBE})
        {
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
    host::SceneCommandOptions blocked = Options(Example("cube.json"), folder);
    blocked.outDir = folder.Write("file", "") + "/out";
    const Outcome outcome = Invoke(Command::RUN, blocked);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "wireloom-host: " + blocked.outDir +
                               ": cannot make the output folder: " + folder / "file" + ": Not a directory\n");
}

TEST(HostCommands, CommandLineArgumentsAreChecked)
{
    // The program itself, beside the plug-in folder of the build.
    const std::string program = std::string(WIRELOOM_PLUGIN_DIR) + "/../bin/wireloom-host";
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
        {"press " + Example("cube.json"), 2, "press takes a scene file and a button symbol"},
        {"describe " + Example("cube.json") + " --out x", 2, "unexpected argument \"--out\""},
        {"run " + Example("cube.json") + " --set", 2, "unexpected argument \"--set\" (missing value?)"},
        {"run " + Example("cube.json") + " --host-version x", 2,
         "--host-version: \"x\" is not a positive integer"},
        {"run " + folder / "none.json", 1, "none.json: no such file"},
        {"frobnicate", 2, "unknown command \"frobnicate\""},
    };
    for (const Case& c : cases)
    {
        const std::string errors = folder / "err.txt";
        const int status = std::system((program + " " + c.arguments + " >/dev/null 2>" + errors).c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.arguments;
        EXPECT_NE(ReadFile(errors).find(c.expected), std::string::npos)
            << c.arguments << ": " << ReadFile(errors);
    }

    const std::string out = folder / "out";
    const int status = std::system((program + " run " + Example("sphere-selection.json") + " --out " + out +
                                    " --set WIRELOOM_MODE=MODE_EDGE >/dev/null 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(out + "/picture.png"));
}
