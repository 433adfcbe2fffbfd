/*
 * Finds, opens and drives a plug-in library through its c4d_main entry point. Open checks that the
 * file exists, loads it and looks up the entry point. Start must follow: it fills the host table
 * and passes it in the init call, then sends the system message and the start action. End and the
 * destructor send the end action at most once, and the destructor then frees the registry and
 * unloads the library. DefaultHostVersionForLibrary chooses a version from the file name alone.
 */
#include "PluginLoader.h"
#include "FileNames.h"

#include "sdk/entry.h"
#include "sdk/particles.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdint>
#include <filesystem>

namespace host
{

Int32 DefaultHostVersionForLibrary(const std::string& libraryPath)
{
    // The generation is the two digits after the last "_r" of the file name.
    const std::size_t slash = libraryPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? libraryPath : libraryPath.substr(slash + 1);
    // rfind takes the last "_r", so "x_r20_r25.so" reads the digits 25 and gives 25004; fewer than
    // two characters after it, or a non-digit, gives 0.
    const std::size_t at = name.rfind("_r");
    if (at == std::string::npos || at + 4 > name.size() ||
        !std::isdigit(static_cast<unsigned char>(name[at + 2])) ||
        !std::isdigit(static_cast<unsigned char>(name[at + 3])))
        return 0;
    switch ((name[at + 2] - '0') * 10 + (name[at + 3] - '0'))
    {
    case 20:
        return 20017;
    case 21:
        return 21000;
    case 23:
        return 23000;
    case 25:
        return 25004;
    // Any two digits not listed, such as "_r22", give 0 just like a name without "_r".
    default:
        return 0;
    }
}

LoadedPlugin::~LoadedPlugin()
{
    // End runs first so that the plug-in's end action still executes while its code is mapped.
    End();
    if (_handle)
    {
        // Registered allocators point into the library: forget them before it goes.
        FreePluginRegistry();
        dlclose(_handle);
    }
}

Bool PluginLibraryExists(const std::string& libraryPath, std::string& error)
{
    std::error_code fsError;
    // The error-code overloads keep filesystem failures from throwing; any failure, or a path that
    // is not a regular file, is reported as a missing library.
    const std::filesystem::path path = std::filesystem::weakly_canonical(libraryPath, fsError);
    if (!fsError && std::filesystem::is_regular_file(path, fsError))
        return true;
    error = ShownFileName(libraryPath) + ": no such plug-in library";
    return false;
}

Bool LoadedPlugin::Open(const std::string& libraryPath, std::string& error)
{
    if (!PluginLibraryExists(libraryPath, error))
        return false;
    std::error_code fsError;
    const std::filesystem::path path = std::filesystem::weakly_canonical(libraryPath, fsError);
    // RTLD_NOW resolves every symbol at load time, so unresolved imports fail here with dlerror's
    // text rather than in a later call; RTLD_LOCAL keeps the library's symbols out of later
    // lookups.
    _handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!_handle)
    {
        const char* why = dlerror();
        error = ShownFileName(libraryPath) + ": cannot load: " + (why ? why : "unknown error");
        return false;
    }
    // When the entry point is missing, _handle stays set, so the destructor still closes the
    // library; End does nothing because Start never ran.
    _main = reinterpret_cast<PluginMainFunction>(dlsym(_handle, "c4d_main"));
    if (!_main)
    {
        error = ShownFileName(libraryPath) + ": not a plug-in (no c4d_main)";
        return false;
    }
    _directory = path.parent_path().string();
    // Kept as a member because Start passes its address to the plug-in in the init call.
    _directoryName = Filename(String(_directory));
    return true;
}

Int32 LoadedPlugin::Call(Int32 action, void* p1, void* p2, void* p3) const
{
    // Without an entry point, as after a failed Open, this answers C4DPL_ERROR instead of calling
    // a null pointer.
    return _main ? _main(action, p1, p2, p3) : C4DPL_ERROR;
}

Bool LoadedPlugin::Start(Int32 hostVersion, std::string& error)
{
    _table.version = hostVersion;
    _table.particles = GetHostParticleTable();
    const Int32 init = Call(C4DPL_INIT, &_table, nullptr, &_directoryName);
    // Only a return of exactly 1 counts as acceptance; any other code is shown in the error.
    if (init != 1)
    {
        error = "the plug-in refused host version " + std::to_string(hostVersion) + " (code " +
                std::to_string(init) + ")";
        return false;
    }
    // Set before the start action, so a plug-in whose start-up fails still receives the end action
    // from End or the destructor.
    _started = true;
    // The message id travels as an integer cast into the pointer parameter.
    Call(C4DPL_MESSAGE, reinterpret_cast<void*>(std::intptr_t(C4DPL_INIT_SYS)), nullptr, nullptr);
    if (Call(C4DPL_START, nullptr, nullptr, nullptr) != 1)
    {
        error = "the plug-in's start-up failed";
        return false;
    }
    return true;
}

void LoadedPlugin::End()
{
    if (_started)
    {
        Call(C4DPL_END, nullptr, nullptr, nullptr);
        _started = false;
    }
}

} // namespace host
