// wireloom-host: the stand-in host application.
#include "Info.h"

#include <cstring>
#include <iostream>
#include <string>

namespace
{

const char* const kUsage = R"(usage:
  wireloom-host info [--plugin PATH] [--host-version N]
      Loads a plug-in library, starts it as the host does, lists what it registered and prints
      the parameter container of a newly created object of each registered type.

  PATH defaults to the R25 build beside this program; N defaults to the build's own minimum.
)";

std::string DefaultPluginPath(const char* argv0)
{
    std::string self(argv0);
    const std::size_t slash = self.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return dir + "/../plugins/wireloom_r25/wireloom_r25.so";
}

// Parses a decimal Int32 option value; false for anything else.
bool ParseInt(const std::string& text, int& value)
{
    try
    {
        std::size_t used = 0;
        const long parsed = std::stol(text, &used);
        if (used != text.size() || parsed < -2147483647L - 1 || parsed > 2147483647L)
            return false;
        value = int(parsed);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::cout << kUsage;
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    if (command != "info")
    {
        std::cerr << "wireloom-host: unknown command \"" << command << "\"\n" << kUsage;
        return 2;
    }

    host::InfoOptions options;
    options.pluginPath = DefaultPluginPath(argv[0]);
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
            options.pluginPath = argv[++i];
        else if (arg == "--host-version" && hasValue)
        {
            int version = 0;
            if (!ParseInt(argv[++i], version) || version <= 0)
            {
                std::cerr << "wireloom-host: --host-version: \"" << argv[i]
                          << "\" is not a positive integer\n";
                return 2;
            }
            options.hostVersion = version;
        }
        else
        {
            std::cerr << "wireloom-host: unexpected argument \"" << arg << "\""
                      << (hasValue ? "" : " (missing value?)") << "\n"
                      << kUsage;
            return 2;
        }
    }
    return host::RunInfo(options, std::cout, std::cerr);
}
