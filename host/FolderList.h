// The entries of a folder, read without std::filesystem's directory iterator: it allocates inside
// functions that may not throw, so memory running out while it reads ends the process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host
{

// One entry of a folder: its name and whether it is a folder itself (not through a link).
struct FolderEntry
{
    std::string name;
    bool folder = false;
};

// Appends the entries of folder but "." and ".." to entries, in the order the system gives them.
// False (errno set) when the folder cannot be opened or read; std::bad_alloc when memory runs out.
bool ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

} // namespace host
