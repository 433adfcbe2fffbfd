// Writing outputs so that a reader never sees a half-written file or a mixed set of files, and a
// killed run leaves nothing behind for good.
//
// Temporaries live beside their target as ".NAME.wireloom-KIND-PID" (KIND: tmp, new, ready, old;
// PID: the writing process). The next write to the same target removes those of processes that
// no longer run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace host
{

// Writes content to a temporary file beside path, syncs it to the disk, renames it over path and
// syncs the folder. False, with error naming path, when any step fails; path is then left as it
// was and the temporary file removed (unless only the last sync failed, which error says).
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);

// The same for writers that need a file name of their own: write(temporaryPath) makes the file
// and returns an empty string, or what went wrong.
//
// Both replace only a file of their own. A link stays a link: the file it names is written (in its
// own folder), or made where a dangling link points. A FIFO or a character device (links followed,
// so /dev/stdout) is written straight through, as a shell's redirection would, without a
// temporary. A folder, a socket, a block device or a link loop is refused, error saying what it is.
bool WriteFileAtomically(const std::string& path, const std::function<std::string(const std::string&)>& write,
                         std::string& error);

// Whether a write to path lands in the folder path names, so that a reader of path finds names
// relative to that folder beside it: not through a link into another folder, nor into a FIFO or a
// device, which have no folder of the file's.
bool WritesBesideItsName(const std::string& path);

// The output folder of a run, replaced as a whole. Every output is written into a new folder
// beside it (in its parent); Publish then swaps the new folder in with one atomic rename
// (renameat2 RENAME_EXCHANGE), so the folder holds the old set or the new set at every moment.
// Files of the old folder that the new set does not write are carried over (hard links); an old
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
    // The same for writers that make the file themselves: write(path) returns an empty string, or
    // what went wrong.
    bool Write(const std::string& name, const std::function<std::string(const std::string&)>& write,
               std::string& error);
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
    bool _begun = false;
};

// Opens path as a new, empty file to write (mode 0666 less the umask): its descriptor, or -1 with
// why set to "cannot create the file: " and the system's reason.
int CreateFileToWrite(const std::string& path, std::string& why);
// Writes the size bytes at data to fd whole, going on after interruptions: 0, or the errno value
// of the failure (ENOSPC for a write that took nothing).
int WriteAll(int fd, const char* data, std::size_t size);

// Test seam: with a hook set, every sync of a written file or folder first calls hook(path), which
// returns 0 to go on with the sync or an errno value to fail it as the disk would. An empty hook
// removes it.
using SyncHook = std::function<int(const std::string& path)>;
void SetSyncHook(SyncHook hook);

// Test switches, read from the environment. WIRELOOM_HOST_KILL_AT=POINT makes the process kill
// itself (SIGKILL) when it reaches POINT; WIRELOOM_HOST_NO_EXCHANGE=1 swaps output folders by two
// renames, as on file systems without an atomic exchange.
void KillPoint(const char* point);

} // namespace host
