// The "info" command: load a plug-in, show what it registered and a new object's parameters.
#pragma once

#include "sdk/types.h"

#include <ostream>
#include <string>

namespace host
{

struct InfoOptions
{
    std::string pluginPath;
    Int32 hostVersion = 0; // 0: the library generation's own minimum
};

// Runs the command, writing its report to out and problems to err; the process exit code.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

} // namespace host
