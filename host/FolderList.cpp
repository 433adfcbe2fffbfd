/*
 * Lists a folder through opendir and readdir, and the unique_ptr closes the stream on every
 * return. fstatat, not following links, tells whether an entry is a folder, so a link to a folder
 * counts as none.
 */
#include "FolderList.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace host
{

bool ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return false;
    for (;;)
    {
        // Cleared so that a null from readdir tells the end (errno still 0) from a read error.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            return errno == 0;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info;
        const bool isFolder = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISDIR(info.st_mode);
        entries.push_back(FolderEntry{entry->d_name, isFolder});
    }
}

} // namespace host
