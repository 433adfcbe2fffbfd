// The entry point every plug-in library exports. It is linked into each plug-in, so its state
// (the bound host table, the plug-in directory, the resource) exists once per plug-in.
#include "sdk/entry.h"

#include <cstdint>

namespace
{

// Counts C4DPL_INIT calls so that only the first binds the host and only the matching last
// C4DPL_END tears down.
Int32 g_initCount = 0;
const HostTable* g_hostTable = nullptr;
Filename* g_pluginPath = nullptr;
GeResource g_resource;

} // namespace

Int32 GetHostApiVersion()
{
    return g_hostTable ? g_hostTable->version : 0;
}

const ParticleHostTable* GetParticleHostTable()
{
    return g_hostTable ? g_hostTable->particles : nullptr;
}

const Filename& GeGetPluginPath()
{
    static const Filename empty;
    return g_pluginPath ? *g_pluginPath : empty;
}

GeResource& GetPluginResource()
{
    return g_resource;
}

extern "C" Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3)
{
    switch (action)
    {
    case C4DPL_INIT:
    {
        // A repeated INIT succeeds without checking its arguments again.
        if (g_initCount++ > 0)
            return 1;
        const auto* table = static_cast<const HostTable*>(p1);
        const auto* directory = static_cast<const Filename*>(p3);
        if (!table || table->version < PluginMinimumHostVersion() || !directory)
        {
            // Resetting the count lets a later INIT try again.
            g_initCount = 0;
            return C4DPL_ERROR_VERSION;
        }
        g_hostTable = table;
        // A failed copy leaves g_pluginPath null, and GeGetPluginPath then returns an empty name.
        g_pluginPath = new (std::nothrow) Filename(*directory);
        return 1;
    }
    case C4DPL_START:
        return PluginStart() ? 1 : 0;
    case C4DPL_END:
        // An END without a pending INIT is ignored; PluginEnd runs while the host table is still
        // bound.
        if (g_initCount > 0 && --g_initCount == 0)
        {
            PluginEnd();
            g_resource.Free();
            delete g_pluginPath;
            g_pluginPath = nullptr;
            g_hostTable = nullptr;
        }
        return 1;
    case C4DPL_INIT_VERSION:
        return 5;
    case C4DPL_MESSAGE:
        // p1 carries the message id as a pointer-sized integer; a false answer from PluginMessage
        // becomes -1.
        return PluginMessage(Int32(reinterpret_cast<std::intptr_t>(p1)), p2) ? 1 : -1;
    default:
        return C4DPL_ERROR;
    }
}
