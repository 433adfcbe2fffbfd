#include "AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace host
{

bool WriteFileAtomically(const std::string& path, const std::function<std::string(const std::string&)>& write,
                         std::string& error)
{
    // The temporary name carries the process id, so two processes writing one file do not collide;
    // it stays in the target's folder, so the rename is atomic.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::string fault = write(temporary);
    std::error_code code;
    if (fault.empty())
    {
        std::filesystem::rename(temporary, path, code);
        if (!code)
            return true;
        fault = code.message();
    }
    std::filesystem::remove(temporary, code);
    error = path + ": cannot be written: " + fault;
    return false;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error)
{
    return WriteFileAtomically(
        path,
        [&](const std::string& temporary) -> std::string
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out)
                return "cannot create the file";
            out.write(content.data(), std::streamsize(content.size()));
            out.close();
            return out ? std::string() : std::string("write failed");
        },
        error);
}

} // namespace host
