// Small faults a user meets on the command line: a missing plug-in file, an output folder that
// cannot be made, an error line about a very deep scene, the version.
#include "AtomicFile.h"
#include "Commands.h"
#include "Info.h"
#include "host_test_support.h"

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
