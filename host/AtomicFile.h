// Writing output files so that a reader never sees a half-written one.
#pragma once

#include <functional>
#include <string>

namespace host
{

// Writes content to a temporary file beside path and renames it over path. False, with error
// naming path, when any step fails; path is then left as it was and the temporary file removed.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);

// The same for writers that need a file name of their own: write(temporaryPath) makes the file
// and returns an empty string, or what went wrong.
bool WriteFileAtomically(const std::string& path, const std::function<std::string(const std::string&)>& write,
                         std::string& error);

} // namespace host
