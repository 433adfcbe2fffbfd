// The plug-in's start, message and end hooks. WIRELOOM_GENERATION names the host generation this
// library is built for.
#include "Generation.h"
#include "gui/Wireloom/Wireloom.h"

#include "sdk/entry.h"

#ifndef WIRELOOM_GENERATION
#error "WIRELOOM_GENERATION must name the host generation (20, 21, 23 or 25)"
#endif

namespace
{
// The macro's number is converted to the enum once; BuildGeneration, the minimum host version and
// the registration gate all read it here.
constexpr wireloom::Generation kGeneration = wireloom::Generation(WIRELOOM_GENERATION);
}

// Module record the host looks for beside the entry point.
#if WIRELOOM_GENERATION == 20
extern "C"
{
    // Declared extern "C" with SDK_API so that it is exported under its plain, unmangled name.
    SDK_API extern const char g_privateBinary[];
}
const char g_privateBinary[] = "net.wireloom.qav";
#else
extern "C"
{
    SDK_API extern const char g_maxon[];
}
const char g_maxon[] = "net.wireloom.qav";
#endif

wireloom::Generation wireloom::BuildGeneration()
{
    return kGeneration;
}

Int32 PluginMinimumHostVersion()
{
#if defined(__APPLE__)
    // The minimum host version also depends on the platform, which is chosen at compile time.
    return wireloom::MinimumHostVersion(kGeneration, true);
#else
    return wireloom::MinimumHostVersion(kGeneration, false);
#endif
}

Bool PluginStart()
{
    Bool preferenceFlag = false;
    if (BaseContainer* world = GetWorldContainerInstance())
    {
        // The preference is read only while the preference plugin is registered; otherwise
        // preferenceFlag stays false.
        if (FindPlugin(wireloom::PREFERENCE_PLUGIN_ID, PLUGINTYPE::PREFS))
        {
            if (const BaseContainer* prefs = world->GetContainerInstance(wireloom::PREFERENCE_PLUGIN_ID))
                preferenceFlag = prefs->GetBool(wireloom::PREFERENCE_FLAG_ID, false) == true;
        }
    }
    // A failed gate still returns true, so the start counts as successful without registering the
    // generator.
    if (!wireloom::RegistrationGatePasses(kGeneration, GetHostApiVersion()))
        return true;
    return wireloom::RegisterGenerator(preferenceFlag);
}

Bool PluginMessage(Int32 id, void*)
{
    // Only C4DPL_INIT_SYS is handled, by loading the plug-in's resources from its own path; every
    // other message returns false.
    if (id == C4DPL_INIT_SYS)
        return GetPluginResource().Init(GeGetPluginPath());
    return false;
}

void PluginEnd() {}
