// The plug-in side of loading: the hooks a plug-in defines and the services of the entry point
// (linked into each plug-in library from the SDK's entry library).
#pragma once

#include "sdk/plugins.h"
#include "sdk/string.h"

// Defined by the plug-in.
Bool PluginStart();
Bool PluginMessage(Int32 id, void* data);
void PluginEnd();
// Oldest host API version the plug-in build accepts.
Int32 PluginMinimumHostVersion();

// Services of the entry point, valid between action 1 and the last action 3.
// The host API version bound at action 1; 0 before.
Int32 GetHostApiVersion();
// The plug-in's directory as given at action 1.
const Filename& GeGetPluginPath();
// The host's particle functions bound at action 1; null when the host gave none.
const ParticleHostTable* GetParticleHostTable();
// The plug-in's module-wide resource.
GeResource& GetPluginResource();

// The exported entry point (see PluginMainFunction).
extern "C" SDK_API Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);
