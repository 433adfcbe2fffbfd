// wireloom-host: the stand-in host application.
#include "Commands.h"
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

  wireloom-host run INPUT [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...] [--out DIR]
                          [--save FILE]
      Loads a scene file (or a mesh file: one generator with the mesh as its child), evaluates it
      and writes DIR/result.json, DIR/result.obj, DIR/picture.svg and DIR/picture.png (DIR
      defaults to "out"); --save also writes the scene with every generator's parameters.

  wireloom-host describe SCENE [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...]
      Prints each generator's parameters as the attribute panel shows them.

  wireloom-host press SCENE BUTTON_SYMBOL [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...]
                      [--save FILE]
      Presses a button of every generator, evaluates again and reports what changed; --save
      writes the changed scene.

  PATH defaults to the R25 build beside this program; N defaults to the build's own minimum.
  Scene files are described in docs/scene-format.md. Exit codes: 0 done, 1 a file or the
  plug-in failed, 2 a bad argument.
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

int Usage(const std::string& problem)
{
    std::cerr << "wireloom-host: " << problem << "\n" << kUsage;
    return 2;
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
    const bool scene = command == "run" || command == "describe" || command == "press";
    if (command != "info" && !scene)
        return Usage("unknown command \"" + command + "\"");

    host::SceneCommandOptions options;
    options.pluginPath = DefaultPluginPath(argv[0]);
    int hostVersion = 0;
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
            options.pluginPath = argv[++i];
        else if (arg == "--host-version" && hasValue)
        {
            if (!ParseInt(argv[++i], hostVersion) || hostVersion <= 0)
                return Usage(std::string("--host-version: \"") + argv[i] + "\" is not a positive integer");
        }
        else if (scene && arg == "--set" && hasValue)
            options.sets.push_back(argv[++i]);
        else if (command == "run" && arg == "--out" && hasValue)
            options.outDir = argv[++i];
        else if ((command == "run" || command == "press") && arg == "--save" && hasValue)
            options.savePath = argv[++i];
        else if (scene && arg.rfind("--", 0) != 0)
            positional.push_back(arg);
        else
            return Usage("unexpected argument \"" + arg + "\"" + (hasValue ? "" : " (missing value?)"));
    }
    options.hostVersion = hostVersion;

    if (command == "info")
    {
        host::InfoOptions info;
        info.pluginPath = options.pluginPath;
        info.hostVersion = hostVersion;
        return host::RunInfo(info, std::cout, std::cerr);
    }
    const std::size_t wanted = command == "press" ? 2 : 1;
    if (positional.size() != wanted)
        return Usage(command + (command == "press" ? " takes a scene file and a button symbol"
                                                   : " takes one input file"));
    options.input = positional[0];
    if (command == "press")
    {
        options.button = positional[1];
        return host::PressButton(options, std::cout, std::cerr);
    }
    if (command == "describe")
        return host::DescribeScene(options, std::cout, std::cerr);
    return host::RunScene(options, std::cout, std::cerr);
}
