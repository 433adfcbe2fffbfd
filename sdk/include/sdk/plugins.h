// The plug-in framework: host table, registry, world preferences and resources.
#pragma once

#include "sdk/bitmap.h"
#include "sdk/container.h"
#include "sdk/nodedata.h"

#include <vector>

struct ParticleHostTable;

// The host's function table handed to a plug-in at load. Its first Int32 is the host API version;
// particles is the host's particle service (null when the host offers none).
struct HostTable
{
    Int32 version = 0;
    const ParticleHostTable* particles = nullptr;
};

// Action codes of a plug-in's entry point.
constexpr Int32 C4DPL_INIT = 1;
constexpr Int32 C4DPL_START = 2;
constexpr Int32 C4DPL_END = 3;
constexpr Int32 C4DPL_INIT_VERSION = 4;
constexpr Int32 C4DPL_MESSAGE = 6;

// A plug-in's exported entry point "c4d_main": p1 is the HostTable at action 1 and the message id
// at action 6; p2 the message data; p3 the plug-in directory (a Filename) at action 1.
using PluginMainFunction = Int32 (*)(Int32 action, void* p1, void* p2, void* p3);

// One registered plug-in.
class SDK_API BasePlugin
{
public:
    Int32 GetID() const { return id; }
    String GetName() const { return name; }

    Int32 id = 0;
    PLUGINTYPE type = PLUGINTYPE::ANY;
    String name;
    String descriptionName;
    Int32 info = 0;
    DataAllocator allocator = nullptr;
    BaseBitmap* icon = nullptr; // the registry's own copy; null when registered without an icon
    Int32 diskLevel = 0;
};

// Registers an object type. The registry keeps its own copy of icon (which may be null).
// False when the id is already taken or the allocator is null.
SDK_API Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator allocator,
                                  const String& descriptionName, BaseBitmap* icon, Int32 diskLevel);
// Registers a preference plug-in (no data of its own in this stand-in); false when the id is taken.
SDK_API Bool RegisterPreferencePlugin(Int32 id, const String& name);

// The registered plug-in with this id and type (ANY matches every type), or null.
SDK_API BasePlugin* FindPlugin(Int32 id, PLUGINTYPE type);
// Every registered plug-in in registration order.
SDK_API std::vector<const BasePlugin*> GetRegisteredPlugins();

// Forgets every registered plug-in. The host calls it before it unloads plug-in libraries, whose
// allocators the registry points into.
SDK_API void FreePluginRegistry();

// The host's world preferences; never null in this stand-in.
SDK_API BaseContainer* GetWorldContainerInstance();

// A plug-in's resource, read from the res folder below the plug-in directory.
class SDK_API GeResource
{
public:
    // True when path holds a res folder.
    Bool Init(const Filename& path);
    void Free() { _path = Filename(); }
    Bool IsInitialised() const { return _path.IsPopulated(); }

private:
    Filename _path;
};
