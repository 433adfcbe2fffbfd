// A save where the user's files are: it never replaces what the run reads or writes, writes the
// program's own streams where they stand, follows nothing planted beside its target, saves under
// any name the file system takes, keeps a replaced file's protection, and is checked whole before
// anything is written.
#include "AtomicFile.h"
#include "host_test_support.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ExamplePath;
using testsupport::FileSet;
using testsupport::Outcome;
using testsupport::ReadFile;
using testsupport::ReadSet;
using testsupport::TempFolder;
using testsupport::WriteSet;

namespace
{

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// The user another than root that a test runs as: nobody when this process is root, else this
// process's own user.
uid_t OtherUser()
{
    return ::geteuid() == 0 ? kNobody : ::geteuid();
}

// Runs body in a child process as user (its group the same number, no other groups) and returns
// what body returned, or a note that the child died: also when it took more than 30 seconds.
// Only root may take another user; others run as themselves.
std::string AsUser(uid_t user, const std::function<std::string()>& body)
{
    return testsupport::InChild(
        [user]
        {
            ::alarm(30);
            const bool taken = ::geteuid() == user ||
                               (::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0);
            return taken ? std::string() : "cannot run as user " + std::to_string(user);
        },
        body);
}

// A folder user may write in: made by root for nobody, or the test's own.
void GiveTo(const fs::path& folder, uid_t user)
{
    if (::geteuid() == 0 && user != 0)
    {
        EXPECT_EQ(::chown(folder.c_str(), user, user), 0) << folder;
    }
}

struct Status
{
    bool exists = false;
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
};

Status StatusOf(const std::string& path)
{
    Status status;
    struct stat got;
    if (::lstat(path.c_str(), &got) == 0)
        status = {true, unsigned(got.st_mode & 07777), got.st_uid, got.st_gid, got.st_ino};
    return status;
}

// Whether the folder holds a host temporary (".wireloom-...").
bool HoldsTemporaries(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".wireloom-", 0) == 0)
            return true;
    return false;
}

// The text a save of options' scene at a plain file writes.
std::string SavedText(host::SceneCommandOptions options, const TempFolder& folder)
{
    options.savePath = folder / "plain-save.json";
    const Outcome outcome = testsupport::Invoke(host::RunScene, options);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    const std::string text = ReadFile(options.savePath);
    fs::remove(options.savePath);
    return text;
}

} // namespace

// A save that would replace a mesh file the scene reads (by any name: a link, a hard link, "./"),
// the output folder or a file of the set the run writes, or that would be read back as a mesh, is a
// bad argument: one line naming the save and what it would destroy, exit 2, and nothing written.
// The round trip, a scene saved over itself, stays allowed.
TEST(HostSave, ASaveThatWouldDestroyWhatTheRunReadsOrWritesIsRefused)
{
    TempFolder folder;
    const std::string at = folder.Path().string();
    const std::string mesh = folder.Write("house.obj", ReadFile(ExamplePath("house.obj")));
    const std::string scene = folder.Write("house.json", ReadFile(ExamplePath("house.json")));
    ASSERT_EQ(::symlink("house.obj", (folder / "link.json").c_str()), 0);
    ASSERT_EQ(::link(mesh.c_str(), (folder / "hard.json").c_str()), 0);
    fs::create_directory(folder.Path() / "sub");
    struct Case
    {
        const char* what;
        testsupport::SceneCommand command;
        std::string input;
        std::string outDir;
        std::string save;
        std::string refusal; // after "wireloom-host: --save SAVE: "; empty: the save is made
    };
    const std::string out = at + "/out";
    const std::string input = "that would replace the input mesh file " + mesh;
    const std::string named =
        "that would replace the mesh file " + mesh + ", which " + scene + ": objects[0].children[0] reads";
    const Case cases[] = {
        {"the mesh run, by its name", host::RunScene, mesh, out, mesh,
         "a name ending in .obj is read back as a mesh file, so the scene could not be loaded by it; give a "
         "name such as house.json"},
        {"another mesh name, in capitals", host::RunScene, scene, out, at + "/sub/new.PLY",
         "a name ending in .PLY is read back as a mesh file, so the scene could not be loaded by it; give a "
         "name such as new.json"},
        {"the mesh run, through a link", host::RunScene, mesh, out, at + "/link.json", input},
        {"the mesh run, by a hard link", host::RunScene, mesh, out, at + "/hard.json", input},
        {"the scene's mesh, through a link", host::RunScene, scene, out, at + "/link.json", named},
        {"the scene's mesh, by a hard link", host::RunScene, scene, out, at + "/hard.json", named},
        {"the scene's mesh, pressed", host::PressButton, scene, "", at + "/sub/../link.json", named},
        {"a result the run writes", host::RunScene, scene, out, out + "/result.json",
         "that would replace " + out + "/result.json, which this run writes"},
        {"a picture, through another spelling", host::RunScene, scene, out, at + "/sub/../out/./picture.png",
         "that would replace " + out + "/picture.png, which this run writes"},
        {"a result in a folder not made yet", host::RunScene, scene, at + "/new/out",
         at + "/new/out/picture.svg",
         "that would replace " + at + "/new/out/picture.svg, which this run writes"},
        {"the output folder", host::RunScene, scene, out, out,
         "that would replace the output folder " + out + ", which this run writes"},
        {"a folder the run makes for its output", host::RunScene, scene, at + "/new/out", at + "/new",
         "that would replace a folder holding the output folder " + at + "/new/out, which this run writes"},
        {"the scene itself", host::RunScene, scene, out, scene, ""},
        {"a note in the output folder", host::RunScene, scene, out, out + "/notes.json", ""},
    };
    const std::string meshBytes = ReadFile(mesh);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string sceneBytes = ReadFile(scene);
        WriteSet(testsupport::kOldOutputSet, out);
        fs::remove_all(folder.Path() / "new");
        host::SceneCommandOptions options;
        options.input = c.input;
        options.outDir = c.outDir;
        options.savePath = c.save;
        options.button = "WIRELOOM_LOCK_VIEW";
        const Outcome outcome = testsupport::Invoke(c.command, options);
        EXPECT_EQ(ReadFile(mesh), meshBytes);
        if (c.refusal.empty())
        {
            EXPECT_EQ(outcome.code, 0) << outcome.err;
            EXPECT_NE(ReadFile(c.save).find("\"House Outline\""), std::string::npos);
            continue;
        }
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.err, "wireloom-host: --save " + c.save + ": " + c.refusal + "\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadSet(out), testsupport::kOldOutputSet);
        EXPECT_FALSE(fs::exists(folder.Path() / "new"));
        EXPECT_EQ(ReadFile(scene), sceneBytes);
        EXPECT_FALSE(fs::exists(folder.Path() / "sub/new.PLY"));
    }
}

// A save to the program's own standard output or error, by any of its names (/dev/stdout, the file
// it is), is written through that stream where it stands: a log it appends to keeps what it held,
// stays the same file, and holds the scene before the run's later lines.
TEST(HostSave, ASaveToTheProgramsOwnStreamIsWrittenWhereItStands)
{
    TempFolder folder;
    host::SceneCommandOptions options;
    options.input = ExamplePath("cube.json");
    options.outDir = folder / "out";
    const std::string scene = SavedText(options, folder);
    ASSERT_FALSE(scene.empty());
    const std::string host =
        testsupport::HostProgram() + " run " + options.input + " --out " + options.outDir;
    const std::string log = folder / "log.txt";
    struct Case
    {
        const char* what;
        std::string command; // appends to log
        std::string after;   // what follows the scene in log
    };
    const std::string summary =
        "generator \"Cube Edge Chains\": a null object holding 12 splines (12 runs, 48 "
        "points)\nwrote " +
        options.outDir + "/result.json, " + options.outDir + "/result.obj, " + options.outDir +
        "/picture.svg, " + options.outDir + "/picture.png\nsaved ";
    const Case cases[] = {
        {"/dev/stdout, appended", "{ echo PRIOR; " + host + " --save /dev/stdout; } >> " + log,
         summary + "/dev/stdout\n"},
        {"the log by its name", "{ echo PRIOR; " + host + " --save " + log + "; } >> " + log,
         summary + log + "\n"},
        {"/dev/stdout, the log opened to write",
         "{ echo PRIOR; " + host + " --save /dev/stdout; } 1<> " + log, summary + "/dev/stdout\n"},
        {"/dev/stderr", "{ echo PRIOR >&2; " + host + " --save /dev/stderr >/dev/null; } 2>> " + log, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.Write("log.txt", "");
        const ino_t inode = StatusOf(log).inode;
        ASSERT_EQ(std::system(c.command.c_str()), 0);
        EXPECT_EQ(StatusOf(log).inode, inode);
        EXPECT_EQ(ReadFile(log), "PRIOR\n" + scene + c.after);
        EXPECT_FALSE(HoldsTemporaries(folder.Path()));
    }
}

// Nothing planted beside a target is followed: a link or a FIFO at the name a temporary had (the
// target's name, ".wireloom-tmp-" and the process id) is left alone, the save makes its own
// temporary, and the file it replaces is a regular file; so for an output folder's new set. Made
// temporaries have a name no other process can foresee, as short whatever the target's name, in
// the target's folder; a new set's folder is its owner's alone while it is written.
TEST(HostSave, NothingPlantedBesideATargetIsFollowed)
{
    TempFolder folder;
    const std::string victim = folder.Write("victim.txt", "the user's");
    fs::create_directory(folder.Path() / "victim");
    folder.Write("victim/kept", "the user's");
    struct Case
    {
        const char* what;
        std::string planted; // name in folder, the writing process's id to follow
        std::function<bool(const std::string&)> plant;
    };
    const auto link = [](const std::string& to)
    { return [to](const std::string& at) { return ::symlink(to.c_str(), at.c_str()) == 0; }; };
    const auto fifo = [](const std::string& at) { return ::mkfifo(at.c_str(), 0666) == 0; };
    const Case cases[] = {
        {"a link at the scene's temporary", ".saved.json.wireloom-tmp-", link(victim)},
        {"a FIFO at the scene's temporary", ".saved.json.wireloom-tmp-", fifo},
        {"a link at the new set's folder", ".out.wireloom-new-", link(folder / "victim")},
        {"a link at the ready set's folder", ".out.wireloom-ready-", link(folder / "victim")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.Path() / "out");
        // Planted by the writing process itself, which knows its id.
        const std::string outcome =
            AsUser(::geteuid(),
                   [&]
                   {
                       const std::string planted = folder / (c.planted + std::to_string(::getpid()));
                       if (!c.plant(planted))
                           return std::string("not planted");
                       std::string error;
                       host::OutputFolder out(folder / "out");
                       const bool published =
                           out.Begin(error) && out.Write("result.json", "new", error) && out.Publish(error);
                       const bool saved = host::WriteFileAtomically(folder / "saved.json", "new", error);
                       const bool left = ::unlink(planted.c_str()) == 0;
                       return !published || !saved ? error
                              : left               ? std::string("saved")
                                                   : "the planted node was removed";
                   });
        EXPECT_EQ(outcome, "saved");
        EXPECT_EQ(ReadFile(victim), "the user's");
        EXPECT_EQ(ReadSet(folder.Path() / "victim"), (FileSet{{"kept", "the user's"}}));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "saved.json")));
        EXPECT_EQ(ReadFile(folder / "saved.json"), "new");
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / "out")));
        EXPECT_EQ(ReadSet(folder.Path() / "out"), (FileSet{{"result.json", "new"}}));
    }

    // The temporaries as the syncs see them.
    std::vector<std::string> seen;
    std::vector<unsigned> modes;
    host::SetSyncHook(
        [&](const std::string& path)
        {
            seen.push_back(path);
            modes.push_back(StatusOf(fs::path(path).parent_path().string()).mode);
            return 0;
        });
    const std::string longName = std::string(240, 'n') + ".json";
    std::string error;
    EXPECT_TRUE(host::WriteFileAtomically(folder / "saved.json", "again", error)) << error;
    EXPECT_TRUE(host::WriteFileAtomically(folder / longName, "again", error)) << error;
    host::OutputFolder out(folder / "out");
    EXPECT_TRUE(out.Begin(error) && out.Write("result.json", "again", error) && out.Publish(error)) << error;
    host::SetSyncHook({});
    ASSERT_GE(seen.size(), 5u);
    const std::string pid = std::to_string(::getpid());
    const std::string start = ".wireloom-tmp-" + pid + "-";
    for (const std::size_t k : {std::size_t(0), std::size_t(2)})
    {
        const fs::path temporary(seen[k]);
        EXPECT_EQ(temporary.parent_path(), folder.Path());
        const std::string name = temporary.filename().string();
        EXPECT_EQ(name.rfind(start, 0), 0u) << name;
        EXPECT_EQ(name.size(), start.size() + 16) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", start.size()), std::string::npos) << name;
    }
    EXPECT_NE(fs::path(seen[0]).filename(), fs::path(seen[2]).filename());
    const fs::path staged = fs::path(seen[4]).parent_path();
    EXPECT_EQ(staged.filename().string().rfind(".wireloom-new-" + pid + "-", 0), 0u) << seen[4];
    EXPECT_EQ(modes[4], 0700u) << "the new set's folder while its files are synced";
}

// Any name the file system takes saves, as a scene and as an output folder: the temporaries beside
// it do not grow with it. A longer name is refused before anything is written.
TEST(HostSave, AnyNameTheFileSystemTakesSaves)
{
    TempFolder folder;
    const long most = ::pathconf(folder.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(most, 16);
    for (const long length : {most - 40, most - 10, most - 1, most})
    {
        const std::string name = std::string(std::size_t(length) - 5, 'a') + ".json";
        SCOPED_TRACE(length);
        std::string error;
        EXPECT_TRUE(host::WriteFileAtomically(folder / name, "saved", error)) << error;
        EXPECT_EQ(ReadFile(folder / name), "saved");
        const std::string dir = "o" + name.substr(1);
        host::OutputFolder out(folder / dir);
        EXPECT_TRUE(out.Begin(error) && out.Write("result.json", "new", error) && out.Publish(error))
            << error;
        EXPECT_EQ(ReadSet(folder.Path() / dir), (FileSet{{"result.json", "new"}}));
        fs::remove_all(folder.Path() / dir);
    }
    EXPECT_FALSE(HoldsTemporaries(folder.Path()));

    host::SceneCommandOptions options;
    options.input = ExamplePath("cube.json");
    options.outDir = folder / "out";
    WriteSet(testsupport::kOldOutputSet, options.outDir);
    options.savePath = folder / (std::string(std::size_t(most) + 1 - 5, 'a') + ".json");
    const Outcome outcome = testsupport::Invoke(host::RunScene, options);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err,
              "wireloom-host: " + options.savePath + ": cannot be written: File name too long\n");
    EXPECT_EQ(ReadSet(options.outDir), testsupport::kOldOutputSet);
}

// A path that was a FIFO when the save looked, and is a regular file when it opens it, is
// replaced the atomic way: never truncated or written in place (a hard link to it keeps the old
// text), and the FIFO's writer does not wait.
TEST(HostSave, AStreamThatBecameAFileIsReplacedNotWrittenInPlace)
{
    TempFolder folder;
    const std::string target = folder / "target";
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    host::SetStepHook(
        [&](const char* point)
        {
            if (std::strcmp(point, "stream-found") != 0)
                return;
            fs::remove(target);
            folder.Write("target", "the old text, longer than the new");
            fs::create_hard_link(target, folder.Path() / "other-name");
        });
    const std::string outcome =
        AsUser(::geteuid(),
               [&]
               {
                   std::string error;
                   return host::WriteFileAtomically(target, "new", error) ? "saved" : error;
               });
    host::SetStepHook({});
    EXPECT_EQ(outcome, "saved");
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ReadFile(folder / "other-name"), "the old text, longer than the new");
}

// A replaced file keeps its permission bits, and its owner and group where the saving user may
// keep them; where not, another group gets no more than others had, and set-user-ID goes with the
// owner. A file the user may not write is refused with the system's reason, as a shell's
// redirection refuses it; root may write any. As root and as another user.
TEST(HostSave, AReplacedFileKeepsItsProtection)
{
    const bool root = ::geteuid() == 0;
    const uid_t other = OtherUser();
    const gid_t otherGroup = root ? gid_t(kNobody) : ::getegid();
    struct Case
    {
        const char* what;
        bool asRoot; // saved by root (else by the other user)
        unsigned mode;
        uid_t owner; // of the old file
        gid_t group;
        unsigned savedMode;
        uid_t savedOwner;
        gid_t savedGroup;
        const char* refusal; // empty: saved
    };
    const Case cases[] = {
        {"a private file", false, 0600, other, otherGroup, 0600, other, otherGroup, ""},
        {"a file for the group", false, 0640, other, otherGroup, 0640, other, otherGroup, ""},
        {"an executable file", false, 0755, other, otherGroup, 0755, other, otherGroup, ""},
        {"a read-only file", false, 0444, other, otherGroup, 0, 0, 0, "Permission denied"},
        {"root's file, which the folder's owner may not write", false, 0644, 0, 0, 0, 0, 0,
         "Permission denied"},
        {"root's file that all may write, saved by the folder's owner", false, 0666, 0, 0, 0666, other,
         otherGroup, ""},
        {"root's file for root's group", false, 0662, 0, 0, 0622, other, otherGroup, ""},
        {"root's set-user-ID file", false, 04757, 0, 0, 0757, other, otherGroup, ""},
        {"another's file, saved by root", true, 0640, 12345, 23456, 0640, 12345, 23456, ""},
        {"another's set-user-ID file, saved by root", true, 04750, 12345, 23456, 04750, 12345, 23456, ""},
        {"a read-only file, saved by root", true, 0444, 12345, 23456, 0444, 12345, 23456, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if ((c.asRoot || c.owner != other) && !root)
        {
            std::printf("not tested here: %s (needs root)\n", c.what);
            continue;
        }
        TempFolder folder;
        GiveTo(folder.Path(), c.asRoot ? 0 : other);
        const std::string saved = folder.Write("saved.json", "old");
        ASSERT_EQ(::chown(saved.c_str(), c.owner, c.group) == 0 || !root, true);
        ASSERT_EQ(::chmod(saved.c_str(), c.mode), 0);
        const std::string outcome =
            AsUser(c.asRoot ? 0 : other,
                   [&]
                   {
                       std::string error;
                       return host::WriteFileAtomically(saved, "new", error) ? "saved" : error;
                   });
        if (*c.refusal)
        {
            EXPECT_EQ(outcome, saved + ": cannot be written: " + c.refusal);
            EXPECT_EQ(ReadFile(saved), "old");
            EXPECT_EQ(StatusOf(saved).mode, c.mode);
        }
        else
        {
            EXPECT_EQ(outcome, "saved");
            EXPECT_EQ(ReadFile(saved), "new");
            const Status status = StatusOf(saved);
            EXPECT_EQ(status.mode, c.savedMode) << std::oct << status.mode;
            EXPECT_EQ(status.owner, c.savedOwner);
            EXPECT_EQ(status.group, c.savedGroup);
        }
        EXPECT_FALSE(HoldsTemporaries(folder.Path()));
    }
}

// Every check of the save's target runs before the run writes its output set: a save that will be
// refused leaves the output folder as it was, the saved file too, and exits 1 naming the file and
// why. As root and, for what root may do anyway, as another user.
TEST(HostSave, ARefusedSaveLeavesTheOutputFolderAsItWas)
{
    struct Case
    {
        const char* what;
        bool asOther; // needs a user who is not root
        std::string save;
        std::function<void(const TempFolder&)> make;
        std::string why; // after "SAVE: cannot be written: "
    };
    const auto nothing = [](const TempFolder&) {};
    const Case cases[] = {
        {"a folder", false, "adir", [](const TempFolder& f) { fs::create_directory(f.Path() / "adir"); },
         "a directory, not a regular file"},
        {"a link to a folder", false, "alink",
         [](const TempFolder& f)
         {
             fs::create_directory(f.Path() / "adir");
             fs::create_directory_symlink("adir", f.Path() / "alink");
         },
         "a directory, not a regular file"},
        {"a name too long", false, std::string(300, 'a') + ".json", nothing, "File name too long"},
        {"a missing folder", false, "none/saved.json", nothing,
         "the folder {AT}/none: No such file or directory"},
        {"a file as folder", false, "file/saved.json", [](const TempFolder& f) { f.Write("file", ""); },
         "Not a directory"},
        {"a link loop", false, "loop",
         [](const TempFolder& f) { fs::create_symlink("loop", f.Path() / "loop"); },
         "Too many levels of symbolic links"},
        {"a read-only file", true, "ro.json",
         [](const TempFolder& f) { fs::permissions(f.Write("ro.json", "old"), fs::perms(0444)); },
         "Permission denied"},
        {"a read-only folder", true, "ro/saved.json",
         [](const TempFolder& f)
         {
             fs::create_directory(f.Path() / "ro");
             fs::permissions(f.Path() / "ro", fs::perms(0555));
         },
         "the folder {AT}/ro: Permission denied"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string at = folder.Path().string();
        GiveTo(folder.Path(), OtherUser());
        const std::string out = folder / "out";
        WriteSet(testsupport::kOldOutputSet, out);
        GiveTo(out, OtherUser());
        c.make(folder);
        const uid_t user = c.asOther ? OtherUser() : ::geteuid();
        const std::string save = folder / c.save;
        std::string why = c.why;
        if (why.find("{AT}") != std::string::npos)
            why.replace(why.find("{AT}"), 4, at);
        const std::string outcome = AsUser(user,
                                           [&]
                                           {
                                               host::SceneCommandOptions options;
                                               options.input = ExamplePath("cube.json");
                                               options.outDir = out;
                                               options.savePath = save;
                                               const Outcome run =
                                                   testsupport::Invoke(host::RunScene, options);
                                               return std::to_string(run.code) + " " + run.out + run.err;
                                           });
        EXPECT_EQ(outcome, "1 wireloom-host: " + save + ": cannot be written: " + why + "\n");
        EXPECT_EQ(ReadSet(out), testsupport::kOldOutputSet);
        EXPECT_FALSE(HoldsTemporaries(folder.Path()));
        if (c.what == std::string("a read-only file"))
        {
            EXPECT_EQ(ReadFile(save), "old");
        }
    }
}

// An empty name names no folder or file: a bad argument, exit 2, as any other.
TEST(HostSave, AnEmptyNameIsABadArgument)
{
    TempFolder folder;
    const std::string cube = ExamplePath("cube.json");
    const std::string out = folder / "out";
    WriteSet(testsupport::kOldOutputSet, out);
    struct Case
    {
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {"run " + cube + " --out " + out + " --save ''",
         "wireloom-host: --save: an empty name names no file\n"},
        {"press " + cube + " WIRELOOM_HIDE_SOURCES --save ''",
         "wireloom-host: --save: an empty name names no file\n"},
        {"run " + cube + " --out ''", "wireloom-host: --out: an empty name names no folder\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const Outcome run = testsupport::RunProgram(folder, c.arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.line);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadSet(out), testsupport::kOldOutputSet);
    }
}
