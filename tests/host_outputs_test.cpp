// The output folder of a run: replaced whole, so that a run killed at any step leaves the old set
// or the new set, and what a killed run left beside the folder is cleared by the next one.
#include "AtomicFile.h"
#include "host_test_support.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ExamplePath;
using testsupport::ReadFile;
using testsupport::TempFolder;

namespace
{

namespace fs = std::filesystem;

using FileSet = std::map<std::string, std::string>; // name -> content

FileSet ReadSet(const fs::path& dir)
{
    FileSet set;
    std::error_code code;
    for (fs::directory_iterator it(dir, code), end; !code && it != end; it.increment(code))
        set[it->path().filename().string()] = ReadFile(it->path().string());
    return set;
}

// Names beside target that a run keeps its temporaries under.
std::vector<std::string> Temporaries(const fs::path& target)
{
    std::vector<std::string> names;
    const std::string prefix = "." + target.filename().string() + ".wireloom-";
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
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

void CopySet(const FileSet& set, const fs::path& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, content] : set)
        std::ofstream(dir / name, std::ios::binary) << content;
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
        CopySet(oldSet, out);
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
// write to it clears the temporary.
TEST(HostOutputs, KilledSaveLeavesTheOldSceneFile)
{
    TempFolder folder;
    const std::string saved = folder / "saved.json";
    const std::string old = folder.Write("saved.json", "old");
    int code = 0;
    ASSERT_TRUE(RunKilled(
        "WIRELOOM_HOST_KILL_AT=file-written",
        "run " + ExamplePath("cube.json") + " --out " + (folder / "out") + " --save " + saved, code));
    EXPECT_EQ(ReadFile(saved), "old");
    EXPECT_EQ(Temporaries(saved).size(), 1u);
    std::string error;
    ASSERT_TRUE(host::WriteFileAtomically(saved, "new", error)) << error;
    EXPECT_EQ(ReadFile(saved), "new");
    EXPECT_TRUE(Temporaries(saved).empty());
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

// Temporaries of processes that still run are theirs; those of ended processes go.
TEST(HostOutputs, OnlyTemporariesOfEndedProcessesAreRemoved)
{
    TempFolder folder;
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string ended = std::to_string(child);
    const std::string running = std::to_string(::getppid());
    for (const std::string& name :
         {".out.wireloom-new-" + ended, ".out.wireloom-ready-" + ended, ".out.wireloom-new-" + running})
        fs::create_directories(folder.Path() / name);
    folder.Write(".out.wireloom-tmp-" + ended, "half");
    folder.Write(".out.wireloom-other-" + ended, "not ours");
    {
        host::OutputFolder outputs((folder.Path() / "out").string());
        std::string error;
        ASSERT_TRUE(outputs.Begin(error)) << error;
    }
    std::vector<std::string> left = Temporaries(folder.Path() / "out");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{".out.wireloom-new-" + running, ".out.wireloom-other-" + ended}));
    EXPECT_FALSE(fs::exists(folder.Path() / "out")) << "nothing was published";
}
