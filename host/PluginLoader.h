// Loading a plug-in library and driving its entry point through the host's start-up order.
#pragma once

#include "sdk/plugins.h"

#include <string>

namespace host
{

// Host API version a plug-in generation expects when none is given: the build's minimum.
// Returns 0 when the library name names no known generation ("..._r25.so").
Int32 DefaultHostVersionForLibrary(const std::string& libraryPath);

// Whether a plug-in library file is at libraryPath; false with error naming it otherwise. Checked
// before the file's name is read for its generation, so a mistyped path is called missing.
Bool PluginLibraryExists(const std::string& libraryPath, std::string& error);

// One loaded plug-in library. Start() runs actions 1, 6 (message 1) and 2; the destructor runs
// action 3 and unloads the library.
class LoadedPlugin
{
public:
    LoadedPlugin() = default;
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // Opens the library and finds c4d_main. False with error set when either fails.
    Bool Open(const std::string& libraryPath, std::string& error);
    // Binds a host table of hostVersion and starts the plug-in. False with error set when the
    // entry point refuses the host (action 1) or start-up fails (action 2).
    Bool Start(Int32 hostVersion, std::string& error);
    // Runs action 3 once if the plug-in was started; the library stays loaded until destruction.
    void End();

    // Calls the entry point directly.
    Int32 Call(Int32 action, void* p1, void* p2, void* p3) const;
    const std::string& GetDirectory() const { return _directory; }

private:
    void* _handle = nullptr;
    PluginMainFunction _main = nullptr;
    HostTable _table;
    Filename _directoryName;
    std::string _directory;
    Bool _started = false;
};

} // namespace host
