// wireloom-host: the stand-in host application.
#include "Commands.h"
#include "FileNames.h"
#include "Info.h"

#include "sdk/testing.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

namespace
{

// Printed in full after every usage problem, for -h or --help, and on standard output when no
// argument is given; of the exit codes it lists, code 2 is kExitUsage, which this file returns for
// each argument problem.
const char* const kUsage = R"(usage:
  wireloom-host info [--plugin PATH] [--host-version N]
      Loads a plug-in library, starts it as the host does, lists what it registered and prints
      the parameter container of a newly created object of each registered type.

  wireloom-host run INPUT [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...] [--out DIR]
                          [--save FILE] [--stats]
      Loads a scene file (or a mesh file: one generator with the mesh as its child), evaluates it
      and writes DIR/result.json, DIR/result.obj, DIR/picture.svg and DIR/picture.png (DIR
      defaults to "out"); --save also writes the scene with every generator's parameters;
      --stats prints the time of each phase, the peak memory and the counts read and made on
      standard error. A mesh file is seen through the picture's fitted view.

  wireloom-host describe SCENE [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...]
      Prints each generator's parameters as the attribute panel shows them, by symbol.

  wireloom-host params [INPUT] [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...]
      Lists every parameter of each generator (without INPUT: of a new generator): symbol, kind,
      unit, value and what --set takes. docs/parameters.md says what each one does.

  wireloom-host press SCENE BUTTON_SYMBOL [--plugin PATH] [--host-version N] [--set SYMBOL=VALUE ...]
                      [--save FILE]
      Presses a button of every generator, evaluates again and reports what changed; --save
      writes the changed scene.

  wireloom-host --version
      Prints the host's version.

  PATH defaults to the R25 build beside this program; N defaults to the build's own minimum.
  Scene files are described in docs/scene-format.md. Exit codes: 0 done, 1 a file or the
  plug-in failed, 2 a bad argument, 3 memory ran out (nothing was written).
)";

// Returned for every rejected command line, and also when the program is started with no argument
// at all.
constexpr int kExitUsage = 2;
// Smallest allocation in bytes that the "N null" test switch counts when no size follows "null".
constexpr Int64 kLargeAllocation = 4096;

// Takes the folder of argv0, or "." when argv0 has no slash; for example "bin/wireloom-host" gives
// "bin/../plugins/wireloom_r25/wireloom_r25.so".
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
    // std::stol throws for text with no number or a value beyond long; the catch turns both into
    // false.
    try
    {
        std::size_t used = 0;
        const long parsed = std::stol(text, &used);
        // Rejects trailing text ("25x" leaves used at 2) and values beyond Int32, which a 64-bit
        // long can still hold, for example "3000000000".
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

// Names the problem and appends the whole usage text on standard error, so each caller can return
// its result directly.
int Usage(const std::string& problem)
{
    std::cerr << "wireloom-host: " << problem << "\n" << kUsage;
    return kExitUsage;
}

// What the command line asked for.
struct Request
{
    host::SceneCommandOptions options;
    // Kept as text so that an empty string means "not given" and a bad value gets its own message
    // after parsing.
    std::string hostVersion; // as given; checked after parsing
    std::vector<std::string> positional;
    bool help = false;
    bool version = false;
    // Each entry pairs an option with the noun ("folder" or "file") used when that option is given
    // an empty name.
    std::vector<std::pair<CLI::Option*, const char*>> names; // options naming a file or folder, what
};

// The options of each command, as the usage text lists them.
CLI::App* AddCommand(CLI::App& app, const std::string& name, Request& request)
{
    // Every command except info reads a scene, so only those take --set and positional inputs.
    // Each subcommand writes into the same Request; this is sound because RunCommandLine allows at
    // most one command.
    const bool scene = name != "info";
    CLI::App* command = app.add_subcommand(name);
    // Removing CLI11's own help flag lets -h set request.help, so the program prints its own usage
    // text; allow_extras keeps unknown words for later checks instead of failing the parse.
    command->set_help_flag();
    command->allow_extras();
    command->add_flag("-h,--help", request.help);
    command->add_option("--plugin", request.options.pluginPath)->take_last();
    command->add_option("--host-version", request.hostVersion)->take_last();
    if (scene)
    {
        // One value per --set, so that a following word becomes a positional input and is not
        // taken as another setting.
        command->add_option("--set", request.options.sets)->allow_extra_args(false);
        command->add_option("input", request.positional);
    }
    if (name == "run")
    {
        request.names.emplace_back(command->add_option("--out", request.options.outDir)->take_last(),
                                   "folder");
        command->add_flag("--stats", request.options.stats);
    }
    if (name == "run" || name == "press")
        request.names.emplace_back(command->add_option("--save", request.options.savePath)->take_last(),
                                   "file");
    return command;
}

// Today's wording for what CLI11 reports: an option at the end without its value.
int ParseFailure(const CLI::ParseError& failure)
{
    // A message starting with "--" that has a colon is read as an option left without its value.
    // For example, "--out: ..." is reported as unexpected argument "--out" (missing value?).
    const std::string what = failure.what();
    const std::size_t colon = what.find(':');
    if (colon != std::string::npos && what.rfind("--", 0) == 0)
        return Usage("unexpected argument " + host::QuotedName(what.substr(0, colon)) + " (missing value?)");
    return Usage(what);
}

// The command line's command, run.
int RunCommandLine(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cout << kUsage;
        return kExitUsage;
    }
    Request request;
    // Set before parsing so that a given --plugin replaces it.
    request.options.pluginPath = DefaultPluginPath(argv[0]);

    CLI::App app("the stand-in host application", "wireloom-host");
    app.set_help_flag();
    app.allow_extras();
    app.add_flag("-h,--help", request.help);
    app.add_flag("--version", request.version);
    CLI::App* info = AddCommand(app, "info", request);
    CLI::App* run = AddCommand(app, "run", request);
    CLI::App* describe = AddCommand(app, "describe", request);
    CLI::App* press = AddCommand(app, "press", request);
    CLI::App* params = AddCommand(app, "params", request);
    // Allows no command, so that a lone --version or -h parses, and never more than one.
    app.require_subcommand(0, 1);
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& failure)
    {
        return ParseFailure(failure);
    }
    if (request.help)
    {
        std::cout << kUsage;
        return 0;
    }
    // --version is answered only when nothing else was given; otherwise the line falls through to
    // the command checks.
    if (request.version && app.get_subcommands().empty() && app.remaining().empty())
    {
        std::cout << "wireloom-host " << WIRELOOM_VERSION << "\n";
        return 0;
    }
    // The command comes first: anything CLI11 left over before it is taken as the command.
    const std::vector<std::string> stray = app.remaining();
    CLI::App* command = app.get_subcommands().empty() ? nullptr : app.get_subcommands()[0];
    // With nothing left over, the first argument itself is named as the unknown command.
    if (!command || !stray.empty())
        return Usage("unknown command " + host::QuotedName(stray.empty() ? std::string(argv[1]) : stray[0]));
    if (!command->remaining().empty())
    {
        // The hint is added when the stray word is the last on the line, as happens when an option
        // is left without its value.
        const std::string first = command->remaining()[0];
        return Usage("unexpected argument " + host::QuotedName(first) +
                     (first == argv[argc - 1] ? " (missing value?)" : ""));
    }

    host::SceneCommandOptions& options = request.options;
    // An empty name is no name: taken as none, it would leave the folder or the file unwritten
    // without a word.
    for (const auto& [option, what] : request.names)
        if (option->count() > 0 && option->results().back().empty())
            return Usage(option->get_name() + ": an empty name names no " + what);
    // When the option is not given, options.hostVersion keeps the value it had before parsing;
    // zero and negative numbers are refused.
    if (!request.hostVersion.empty() &&
        (!ParseInt(request.hostVersion, options.hostVersion) || options.hostVersion <= 0))
        return Usage("--host-version: " + host::QuotedName(request.hostVersion) +
                     " is not a positive integer");

    // info takes only the plug-in and the host version; the scene options are never defined for
    // it.
    if (command == info)
    {
        host::InfoOptions infoOptions;
        infoOptions.pluginPath = options.pluginPath;
        infoOptions.hostVersion = options.hostVersion;
        return host::RunInfo(infoOptions, std::cout, std::cerr);
    }
    // params with two or more inputs falls through to the count check below, which gives the "at
    // most one" message.
    if (command == params && request.positional.size() <= 1)
    {
        options.input = request.positional.empty() ? std::string() : request.positional[0];
        return host::ListSceneParameters(options, std::cout, std::cerr);
    }
    const std::size_t wanted = command == press ? 2 : 1;
    if (request.positional.size() != wanted)
        return Usage(command->get_name() + (command == press    ? " takes a scene file and a button symbol"
                                            : command == params ? " takes at most one input file"
                                                                : " takes one input file"));
    options.input = request.positional[0];
    if (command == press)
    {
        options.button = request.positional[1];
        return host::PressButton(options, std::cout, std::cerr);
    }
    if (command == describe)
        return host::DescribeScene(options, std::cout, std::cerr);
    (void)run;
    return host::RunScene(options, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv)
{
    // Test switch: WIRELOOM_HOST_FAIL_ALLOCATION=N makes the N-th allocation of the host core from
    // here on find no memory; "N null": the N-th of those that answer null, of 4 KB or more;
    // "N null M": of M bytes or more (sdktest::FailAllocationAt).
    if (const char* failAt = std::getenv("WIRELOOM_HOST_FAIL_ALLOCATION"))
    {
        // For example, "7" fails the 7th allocation of any size; "7 null" fails the 7th
        // null-answering allocation of 4096 bytes or more; "7 null 100" lowers that size to 100
        // bytes. std::atoll reads the leading N and ignores the rest.
        const char* null = std::strstr(failAt, "null");
        Int64 minimumBytes = 0;
        if (null)
        {
            char* end = nullptr;
            minimumBytes = std::strtoll(null + 4, &end, 10);
            if (end == null + 4)
                minimumBytes = kLargeAllocation;
        }
        sdktest::FailAllocationAt(std::atoll(failAt), null != nullptr, minimumBytes);
    }
    try
    {
        // Command-line parsing itself can allocate, so a bad_alloc thrown there is caught and
        // reported here.
        return RunCommandLine(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        // The commands report their own; what is left is the command line, read before any runs.
        return host::ReportMemoryRanOut(std::cerr, std::string(), "reading the command line",
                                        "nothing was written");
    }
}
