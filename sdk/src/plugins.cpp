/*
 * Keeps a process-wide plugin registry in a function-local static vector that owns every record
 * and is searched linearly. Ids are unique across all plugin types, because registration looks
 * them up with ANY. Object plugins carry an allocator that BaseObject::Alloc calls.
 * FreePluginRegistry frees each icon and then empties the registry.
 */
#include "sdk/plugins.h"

#include <filesystem>
#include <memory>

namespace
{

std::vector<std::unique_ptr<BasePlugin>>& Registry()
{
    static std::vector<std::unique_ptr<BasePlugin>> registry;
    return registry;
}

Bool RegisterPlugin(std::unique_ptr<BasePlugin> plugin)
{
    // An existing id of any type rejects the new record, which is destroyed when this call
    // returns.
    if (FindPlugin(plugin->id, PLUGINTYPE::ANY))
        return false;
    Registry().push_back(std::move(plugin));
    return true;
}

} // namespace

Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator allocator,
                          const String& descriptionName, BaseBitmap* icon, Int32 diskLevel)
{
    if (!allocator)
        return false;
    auto plugin = std::make_unique<BasePlugin>();
    plugin->id = id;
    plugin->type = PLUGINTYPE::OBJECT;
    plugin->name = name;
    plugin->descriptionName = descriptionName;
    plugin->info = info;
    plugin->allocator = allocator;
    // The registry keeps its own icon clone. The pointer is saved because plugin is moved away
    // below, and a rejected clone is freed here.
    plugin->icon = icon ? icon->GetClone() : nullptr;
    plugin->diskLevel = diskLevel;
    BaseBitmap* iconCopy = plugin->icon;
    if (!RegisterPlugin(std::move(plugin)))
    {
        BaseBitmap::Free(iconCopy);
        return false;
    }
    return true;
}

Bool RegisterPreferencePlugin(Int32 id, const String& name)
{
    auto plugin = std::make_unique<BasePlugin>();
    plugin->id = id;
    plugin->type = PLUGINTYPE::PREFS;
    plugin->name = name;
    return RegisterPlugin(std::move(plugin));
}

BasePlugin* FindPlugin(Int32 id, PLUGINTYPE type)
{
    for (const auto& plugin : Registry())
        if (plugin->id == id && (type == PLUGINTYPE::ANY || plugin->type == type))
            return plugin.get();
    return nullptr;
}

std::vector<const BasePlugin*> GetRegisteredPlugins()
{
    std::vector<const BasePlugin*> list;
    for (const auto& plugin : Registry())
        list.push_back(plugin.get());
    return list;
}

BaseContainer* GetWorldContainerInstance()
{
    static BaseContainer world;
    return &world;
}

Bool GeResource::Init(const Filename& path)
{
    std::error_code error;
    // A path is accepted only when it holds a res directory; the error_code overload reports a
    // failure as false instead of throwing.
    if (!path.IsPopulated() ||
        !std::filesystem::is_directory((path + "res").GetString().GetStdString(), error))
        return false;
    _path = path;
    return true;
}

void FreePluginRegistry()
{
    // Icons are freed explicitly before the records are destroyed.
    for (auto& plugin : Registry())
        BaseBitmap::Free(plugin->icon);
    Registry().clear();
}
