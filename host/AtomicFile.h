// Writing outputs so that a reader never sees a half-written file or a mixed set of files, a
// killed run leaves nothing behind for good, and nothing another user plants beside a target is
// followed.
//
// Temporaries live beside their target as ".wireloom-KIND-PID-TOKEN" (KIND: tmp, new, ready, old;
// PID: the writing process). A temporary that is made (tmp, new) has a random TOKEN and is created
// exclusively, never through a link; ready and old, which a folder only ever becomes by rename,
// carry a hash of the target's name, so that a later run finds the sets of its own target. The
// next write into the same folder removes those of processes that no longer run. The names are
// short, so that any name the file system takes can be a target.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace host
{

// Writes the file's content into the open descriptor fd; returns an empty string, or what went
// wrong. It does not close fd.
using FileWriter = std::function<std::string(int fd)>;

// Writes content to a temporary file beside path, syncs it to the disk, renames it over path and
// syncs the folder. False, with error naming path, when any step fails; path is then left as it
// was and the temporary file removed (unless only the last sync failed, which error says).
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);

// The same for writers that write a descriptor.
//
// Both replace only a file of their own, and keep what protects it: the new file gets the old
// one's permission bits and, where the process may, its owner and group (without the group's bits
// when the group cannot be kept). A file the process may not write is refused, as a shell's
// redirection refuses it. A link stays a link: the file it names is written (in its own folder),
// or made where a dangling link points. The process's own standard output or error (the same file
// as descriptor 1 or 2, /dev/stdout among its names) is written through that descriptor at its
// position: never renamed, truncated or opened again. Another FIFO or character device is opened
// without truncating and, when the open file is one still, written straight through, as a shell's
// redirection would (a path that became a regular file meanwhile is replaced the atomic way). A
// folder, a socket, a block device or a link loop is refused, error saying what it is.
bool WriteFileAtomically(const std::string& path, const FileWriter& write, std::string& error);

// Checks, before anything is written, what WriteFileAtomically(path) would refuse: the kind of
// file there, a name too long, a folder that is missing, no folder or not writable, a file the
// process may not write. madeBefore: a folder that the command makes before it writes path (empty
// for none); a missing folder on its way, or it, passes. False with error as the write would
// word it.
bool CheckWriteTarget(const std::string& path, const std::filesystem::path& madeBefore, std::string& error);

// Whether a write to path lands in the folder path names, so that a reader of path finds names
// relative to that folder beside it: not through a link into another folder, nor into a FIFO, a
// device or a standard stream, which have no folder of the file's.
bool WritesBesideItsName(const std::string& path);

// The output folder of a run, replaced as a whole. Every output is written into a new folder
// beside it (in its parent, open to its owner alone until it is complete); Publish then swaps the new folder
// in with one atomic rename (renameat2 RENAME_EXCHANGE), so the folder holds the old set or the new set at
// every moment. Files of the old folder that the new set does not write are carried over (hard links); an old
// folder holding folders of its own is refused, as is the current folder or one holding it.
// Every written file and the new folder are synced to the disk before the swap, and the parent
// after it, so that a power cut too leaves the old set or the new set.
class OutputFolder
{
public:
    explicit OutputFolder(std::string dir) : _given(std::move(dir)) {}
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Removes what killed runs left beside the folder, then makes the new, empty folder (and the
    // parent when missing). False with error naming the folder.
    bool Begin(std::string& error);
    // Writes content as file name of the new set (Publish syncs it). False with error naming the
    // file.
    bool Write(const std::string& name, const std::string& content, std::string& error);
    // The same for writers that write a descriptor.
    bool Write(const std::string& name, const FileWriter& write, std::string& error);
    // Syncs the written files, then puts the new set in place of the folder. False with error
    // naming the file or the folder, which is then as it was, or (when only the parent's sync
    // after the swap failed) holds the new set.
    bool Publish(std::string& error);

    // The folder as given.
    const std::string& Path() const { return _given; }

private:
    // Syncs the folder holding the output folder after the swap. False with error set.
    bool SyncParent(std::string& error);
    void CloseUnsynced();

    std::string _given;
    std::filesystem::path _dir;     // absolute, symbolic links resolved
    std::string _parent;            // the folder holding it, made before the swap: once the new set
                                    // is in place, nothing may run out of memory
    std::filesystem::path _staging; // the new set while it is written
    std::vector<std::string> _written;
    std::vector<int> _unsynced; // open on each written file until Publish syncs it
    unsigned _mode = 0;         // the permissions the folder gets
    bool _begun = false;
};

// Writes the size bytes at data to fd whole, going on after interruptions: 0, or the errno value
// of the failure (ENOSPC for a write that took nothing).
int WriteAll(int fd, const char* data, std::size_t size);

// Test seam: with a hook set, every sync of a written file or folder first calls hook(path), which
// returns 0 to go on with the sync or an errno value to fail it as the disk would. An empty hook
// removes it.
using SyncHook = std::function<int(const std::string& path)>;
void SetSyncHook(SyncHook hook);

// Test seam: with a hook set, each step that KillPoint marks first calls hook(point), which may
// change what the step meets. An empty hook removes it.
using StepHook = std::function<void(const char* point)>;
void SetStepHook(StepHook hook);

// Test switches, read from the environment. WIRELOOM_HOST_KILL_AT=POINT makes the process kill
// itself (SIGKILL) when it reaches POINT; WIRELOOM_HOST_NO_EXCHANGE=1 swaps output folders by two
// renames, as on file systems without an atomic exchange.
void KillPoint(const char* point);

} // namespace host
