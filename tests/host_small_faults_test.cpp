// Small faults a user meets on the command line: a missing plug-in file, an output folder that
// cannot be made, an error line about a very deep scene, the version.
#include "AtomicFile.h"
#include "Commands.h"
#include "FileNames.h"
#include "Info.h"
#include "host_test_support.h"

#include <nlohmann/json.hpp>

#include <random>
#include <sstream>
#include <unistd.h>

using testsupport::Outcome;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempFolder;

namespace
{

} // namespace

// A plug-in path that names no file is called missing, whatever its name says of a generation.
TEST(HostSmallFaults, AMissingPluginFileIsCalledMissing)
{
    for (const std::string path : {"/nonexistent/plugin.so", "/nonexistent/wireloom_r25.so"})
    {
        host::SceneCommandOptions options;
        options.input = testsupport::ExamplePath("cube.json");
        options.pluginPath = path;
        std::ostringstream out, err;
        EXPECT_EQ(host::DescribeScene(options, out, err), 1) << path;
        EXPECT_EQ(err.str(), "wireloom-host: " + path + ": no such plug-in library\n");

        host::InfoOptions info;
        info.pluginPath = path;
        err.str("");
        EXPECT_EQ(host::RunInfo(info, out, err), 1) << path;
        EXPECT_EQ(err.str(), "wireloom-host: " + path + ": no such plug-in library\n");
    }
    // A file whose name tells no generation still asks for one.
    TempFolder folder;
    host::InfoOptions unnamed;
    unnamed.pluginPath = folder.Write("plugin.so", "");
    std::ostringstream out, err;
    EXPECT_EQ(host::RunInfo(unnamed, out, err), 2);
    EXPECT_NE(err.str().find("cannot tell the library's host generation"), std::string::npos) << err.str();
}

// The reason the system gives comes with "cannot make the output folder".
TEST(HostSmallFaults, AnOutputFolderThatCannotBeMadeSaysWhy)
{
    TempFolder folder;
    struct Case
    {
        std::string dir;
        std::string expected;
    };
    std::vector<Case> cases = {
        {folder.Write("file", "") + "/out",
         folder / "file/out" + ": cannot make the output folder: " + folder / "file" + ": Not a directory"},
        {folder / "file",
         folder / "file" + ": cannot make the output folder: a file of that name is in the way"},
        {"/", "/: cannot make the output folder: the root folder cannot be replaced"},
    };
    // A folder nobody may write to: one of the kernel's (any user), or a read-only one (not root).
    std::error_code code;
    if (std::filesystem::is_directory("/sys/kernel", code))
        cases.push_back({"/sys/kernel/wireloom-out", ""});
    if (::geteuid() != 0)
    {
        std::filesystem::create_directories(folder / "locked");
        std::filesystem::permissions(folder / "locked",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({folder / "locked/out", folder / "locked/out" + ": cannot make the output folder: "
                                                                        "Permission denied"});
    }
    for (const Case& c : cases)
    {
        host::OutputFolder outputs(c.dir);
        std::string error;
        EXPECT_FALSE(outputs.Begin(error)) << c.dir;
        const std::string cannot = c.dir + ": cannot make the output folder: ";
        if (c.expected.empty())
        {
            EXPECT_EQ(error.rfind(cannot, 0), 0u) << error;
            EXPECT_GT(error.size(), cannot.size() + 5) << "a reason follows: " << error;
        }
        else
            EXPECT_EQ(error, c.expected);
    }
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all, code);
}

// The error about a scene nested 10,000 deep names the place in a line a user can read.
TEST(HostSmallFaults, ErrorLinesStayReadable)
{
    std::string deep = R"({"objects": [)";
    for (int i = 1; i < 10000; ++i)
        deep += R"({"type": "null", "children": [)";
    deep += R"({"type": "null"})";
    for (int i = 1; i < 10000; ++i)
        deep += "]}";
    deep += "]}";
    host::SceneSpec scene;
    std::string error;
    EXPECT_FALSE(host::ParseScene(deep, "deep.json", testsupport::Vocabulary(), scene, error));
    EXPECT_EQ(error, "deep.json: objects[0].children[0].children[0]...(995 more)...children[0].children[0]."
                     "children: objects nested deeper than 1000 levels");

    // A long name quoted in a message keeps its start and its end.
    const std::string key(5000, 'k');
    EXPECT_FALSE(host::ParseScene(R"({"objects": [{"type": "null", ")" + key + R"(": 1}]})", "long.json",
                                  testsupport::Vocabulary(), scene, error));
    EXPECT_LE(error.size(), 1000u);
    EXPECT_EQ(error.rfind("long.json: objects[0]: unknown key \"kkk", 0), 0u) << error;
    EXPECT_NE(error.find(" bytes left out)... "), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - 4), "kkk\"");
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(HostSmallFaults, VersionAndParamsArguments)
{
    TempFolder folder;
    const Outcome version = RunProgram(folder, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "wireloom-host 1.0\n");
    EXPECT_EQ(version.err, "");

    const Outcome two = RunProgram(folder, "params a.json b.json");
    EXPECT_EQ(two.code, 2);
    EXPECT_EQ(two.err.rfind("wireloom-host: params takes at most one input file\n", 0), 0u) << two.err;

    const Outcome fresh = RunProgram(folder, "params --set WIRELOOM_MODE=MODE_OUTLINE");
    EXPECT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("* WIRELOOM_OUTLINE_METHOD "), std::string::npos) << fresh.out;
}

// A name that can hold a line break or another control character is shown quoted and escaped in
// every line that names it, so that each line stays one line: a generator's name in the result,
// warning, listing and press lines, and the paths of the output folder and the saved scene, in
// the lines that report them and in their faults (which give the system's reason).
TEST(HostSmallFaults, NamesWithLineBreaksStayOnOneLine)
{
    TempFolder folder;
    const std::string at = folder.Path().string();
    // A point cap of 4 leaves the cube's result incomplete: the run warns about it.
    const std::string scene =
        folder.Write("scene.json", R"({"objects": [{"type": "wireloom", "name": "Wire\nloom",
        "parameters": {"WIRELOOM_POINT_CAP": 4}, "children": [{"type": "cube"}]}]})");
    folder.Write("fi\001le", "");
    struct Case
    {
        const char* what;
        testsupport::SceneCommand command;
        std::string outDir;
        std::string savePath;
        int code;
        std::vector<std::string> out; // the lines expected, each from its start (several: in order)
        std::vector<std::string> err;
    };
    const std::string generator = "generator \"Wire\\nloom\": ";
    const std::string warning = "wireloom-host: warning: " + generator + "point cap exceeded: ";
    const Case cases[] = {
        {"run",
         host::RunScene,
         at + "/o\nut",
         at + "/sa\tved.json",
         0,
         {generator + "a spline (1 run, 3 points)",
          "wrote \"" + at + "/o\\nut/result.json\", \"" + at + "/o\\nut/result.obj\", \"" + at +
              "/o\\nut/picture.svg\", \"" + at + "/o\\nut/picture.png\"",
          "saved \"" + at + "/sa\\tved.json\""},
         {warning}},
        {"press",
         host::PressButton,
         "",
         at + "/pre\nssed.json",
         0,
         {generator + "pressed WIRELOOM_OVERRIDE_POINT_CAP: parameters changed",
          "saved \"" + at + "/pre\\nssed.json\""},
         {}},
        {"describe",
         host::DescribeScene,
         "",
         "",
         0,
         {generator.substr(0, generator.size() - 2) + " (objects[0])"},
         {}},
        {"a save into a missing folder",
         host::PressButton,
         "",
         at + "/no\nne/saved.json",
         1,
         {},
         {"wireloom-host: \"" + at + "/no\\nne/saved.json\": cannot be written: the folder \"" + at +
          "/no\\nne\": No such file or directory"}},
        {"a run whose save finds no folder",
         host::RunScene,
         at + "/o\nut",
         at + "/no\nne/saved.json",
         1,
         {},
         {"wireloom-host: \"" + at + "/no\\nne/saved.json\": cannot be written: the folder \"" + at +
          "/no\\nne\": No such file or directory"}},
        {"an output folder under a file",
         host::RunScene,
         at + "/fi\001le/out",
         "",
         1,
         {},
         {"wireloom-host: \"" + at + "/fi\\001le/out\": cannot make the output folder: \"" + at +
          "/fi\\001le\": Not a directory"}},
    };
    // The lines of text, each checked from its start against the next expected one.
    const auto expectLines =
        [](const std::string& text, const std::vector<std::string>& expected, const std::string& what)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::size_t next = 0;
        for (const std::string& line : lines)
            if (next < expected.size() && line.rfind(expected[next], 0) == 0)
                ++next;
        EXPECT_EQ(next, expected.size())
            << what << ": expected \"" << (next < expected.size() ? expected[next] : "") << "\" in:\n"
            << text;
        // No line starts with what follows a line break in a name.
        for (const std::string& line : lines)
            for (const char* tail : {"loom", "ut/", "ved.json", "ssed.json", "ne/"})
                EXPECT_NE(line.rfind(tail, 0), 0u) << what << ": a line broken off: \"" << line << "\"";
    };
    for (const Case& c : cases)
    {
        host::SceneCommandOptions options;
        options.input = scene;
        options.outDir = c.outDir.empty() ? folder / "out" : c.outDir;
        options.savePath = c.savePath;
        options.button = "WIRELOOM_OVERRIDE_POINT_CAP";
        const Outcome outcome = testsupport::Invoke(c.command, options);
        EXPECT_EQ(outcome.code, c.code) << c.what << ": " << outcome.err;
        expectLines(outcome.out, c.out, c.what);
        expectLines(outcome.err, c.err, c.what);
    }
}

// A file name need not be UTF-8, but scene and result files hold UTF-8 text only. A mesh named
// after such a file gets a name with U+FFFD for each stray byte, so that its results are JSON (the
// splines of "Segments As Input" carry it); a save that would have to name the file refuses in one
// line and writes nothing, and one that names it relative to a folder, in UTF-8, saves a scene
// that runs to the same results.
TEST(HostSmallFaults, FileNamesThatAreNoUtf8)
{
    TempFolder folder;
    const std::string house = ReadFile(testsupport::ExamplePath("house.obj"));
    const std::string mesh = folder.Write("a\377b.obj", house);
    host::SceneCommandOptions options;
    options.outDir = folder / "out";
    const auto resultJson = [&] { return nlohmann::json::parse(ReadFile(folder / "out/result.json")); };

    options.input = mesh;
    options.sets = {"WIRELOOM_SEGMENTS=SEGMENTS_AS_INPUT"};
    const Outcome asInput = testsupport::Invoke(host::RunScene, options);
    ASSERT_EQ(asInput.code, 0) << asInput.err;
    EXPECT_EQ(resultJson()["generators"][0]["result"]["children"][0]["name"], "a\xEF\xBF\xBD"
                                                                              "b");
    EXPECT_EQ(testsupport::Invoke(host::DescribeScene, options).code, 0);

    options.sets.clear();
    const Outcome run = testsupport::Invoke(host::RunScene, options);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string results = ReadFile(folder / "out/result.json");
    std::filesystem::remove_all(folder / "out");
    options.savePath = folder / "saved.json";
    for (const auto command : {host::RunScene, host::PressButton})
    {
        options.button = "WIRELOOM_HIDE_SOURCES";
        const Outcome refused = testsupport::Invoke(command, options);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.err, "wireloom-host: " + options.savePath +
                                   ": the scene cannot be saved: object \"a\xEF\xBF\xBD"
                                   "b\": the name of its mesh file, " +
                                   mesh + ", is not UTF-8, and a scene file holds UTF-8 text only\n");
        EXPECT_FALSE(std::filesystem::exists(options.savePath));
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
    }

    // A scene in a folder whose name is no UTF-8 names its mesh beside it.
    const std::filesystem::path odd = folder.Path() / "d\377";
    std::filesystem::create_directory(odd);
    folder.Write("d\377/house.obj", house);
    options.input = folder.Write(
        "d\377/scene.json",
        R"({"objects": [{"type": "wireloom", "children": [{"type": "mesh", "file": "house.obj"}]}]})");
    options.savePath = (odd / "saved.json").string();
    const Outcome beside = testsupport::Invoke(host::RunScene, options);
    ASSERT_EQ(beside.code, 0) << beside.err;
    const std::string sceneResults = ReadFile(folder / "out/result.json");
    EXPECT_EQ(nlohmann::json::parse(ReadFile(options.savePath))["objects"][0]["children"][0]["file"],
              "house.obj");
    options.input = options.savePath;
    options.savePath.clear();
    ASSERT_EQ(testsupport::Invoke(host::RunScene, options).code, 0);
    EXPECT_EQ(ReadFile(folder / "out/result.json"), sceneResults);
    options.savePath = folder / "above.json";
    EXPECT_EQ(testsupport::Invoke(host::RunScene, options).code, 1);
    EXPECT_FALSE(std::filesystem::exists(options.savePath));
}

// The test of UTF-8 is the JSON library's: text it would refuse to write is no UTF-8, and AsUtf8
// makes any bytes into text it writes, unchanged where they were UTF-8 already. Checked on every
// sequence of up to two bytes, the edges of the longer forms and random bytes.
TEST(HostSmallFaults, Utf8IsWhatJsonTextHolds)
{
    const auto libraryTakes = [](const std::string& text)
    {
        try
        {
            (void)nlohmann::json(text).dump();
            return true;
        }
        catch (const nlohmann::json::type_error&)
        {
            return false;
        }
    };
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a)
    {
        texts.push_back(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b)
            texts.push_back(std::string{char(a), char(b)});
    }
    for (const int lead : {0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5})
        for (const int second : {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0})
            for (const int third : {0x7F, 0x80, 0xBF, 0xC0})
            {
                texts.push_back(std::string{char(lead), char(second), char(third)});
                for (const int fourth : {0x7F, 0x80, 0xBF, 0xC0})
                    texts.push_back(std::string{char(lead), char(second), char(third), char(fourth)});
            }
    std::mt19937 random(7);
    for (int k = 0; k < 20000; ++k)
    {
        std::string text(std::size_t(random() % 12), '\0');
        for (char& c : text)
            c = char(random() % 4 == 0 ? random() % 128 : 0x80 + random() % 128);
        texts.push_back(text);
    }
    for (const std::string& text : texts)
    {
        EXPECT_EQ(host::IsUtf8(text), libraryTakes(text)) << testing::PrintToString(text);
        const std::string made = host::AsUtf8(text);
        EXPECT_TRUE(libraryTakes(made)) << testing::PrintToString(text);
        if (host::IsUtf8(text))
        {
            EXPECT_EQ(made, text);
        }
    }
}

// A linked object's name in a listing is quoted and escaped as every name is, so that a name
// holding a line break or a quote keeps its line one line.
TEST(HostSmallFaults, ListingsQuoteLinkedNames)
{
    TempFolder folder;
    host::SceneCommandOptions options;
    options.input = folder.Write("scene.json", R"({"objects": [{"type": "camera", "name": "Ca\nm\"era"},
        {"type": "wireloom", "parameters": {"WIRELOOM_CAMERA_LINK": {"link": "Ca\nm\"era"}},
         "children": [{"type": "cube"}]}]})");
    const Outcome listed = testsupport::Invoke(host::ListSceneParameters, options);
    ASSERT_EQ(listed.code, 0) << listed.err;
    std::istringstream lines(listed.out);
    int found = 0;
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_NE(line.rfind("m\"era", 0), 0u) << "a line broken off: " << line;
        found += line.find("WIRELOOM_CAMERA_LINK") != std::string::npos &&
                 line.find("\"Ca\\nm\\\"era\"") != std::string::npos;
    }
    EXPECT_EQ(found, 1) << listed.out;
}
