/*
 * Keeps a process-wide list of icons keyed by id, each holding its own clone of the caller's
 * bitmap together with the rectangle and flags. Registering an id that is already present frees
 * the old clone and overwrites the entry in place. The file overload loads a temporary bitmap and
 * registers it through the bitmap overload. The pointer GetIcon hands out stays owned here until
 * UnregisterIcon or FreeIconRegistry frees it.
 */
#include "sdk/icons.h"

#include <vector>

namespace
{

struct RegisteredIcon
{
    Int32 id = 0;
    IconData data; // data.bmp is owned by the registry
};

std::vector<RegisteredIcon>& Registry()
{
    static std::vector<RegisteredIcon> registry;
    return registry;
}

RegisteredIcon* Find(Int32 id)
{
    for (RegisteredIcon& icon : Registry())
        if (icon.id == id)
            return &icon;
    return nullptr;
}

} // namespace

Bool RegisterIcon(Int32 id, BaseBitmap* bmp, Int32 x, Int32 y, Int32 w, Int32 h, ICONFLAG flags)
{
    if (!bmp || bmp->GetBw() <= 0 || bmp->GetBh() <= 0 || x < 0 || y < 0)
        return false;
    // A width of -1 means the rest of the bitmap from x: for a 64-pixel width and x 16, w becomes
    // 48.
    if (w == -1)
        w = bmp->GetBw() - x;
    if (h == -1)
        h = bmp->GetBh() - y;
    // Compared in 64 bits so that no sum of caller values can overflow.
    if (w <= 0 || h <= 0 || Int64(x) + w > bmp->GetBw() || Int64(y) + h > bmp->GetBh())
        return false;
    BaseBitmap* copy = bmp->GetClone();
    if (!copy)
        return false;

    IconData data{copy, x, y, w, h, flags};
    // The old clone is freed only after the new clone exists, so a failed clone leaves the old
    // icon registered.
    if (RegisteredIcon* existing = Find(id))
    {
        BaseBitmap::Free(existing->data.bmp);
        existing->data = data;
        return true;
    }
    try
    {
        Registry().push_back(RegisteredIcon{id, data});
    }
    catch (const std::bad_alloc&)
    {
        // A failed push_back would otherwise leak the clone.
        BaseBitmap::Free(copy);
        return false;
    }
    return true;
}

Bool RegisterIcon(Int32 id, const Filename& file, Int32 x, Int32 y, Int32 w, Int32 h, ICONFLAG flags)
{
    BaseBitmap* bmp = BaseBitmap::Alloc();
    if (!bmp)
        return false;
    const Bool registered = bmp->Init(file) == IMAGERESULT::OK && RegisterIcon(id, bmp, x, y, w, h, flags);
    // The registry keeps a clone, so the loaded bitmap is freed whether or not registering
    // succeeded.
    BaseBitmap::Free(bmp);
    return registered;
}

Bool GetIcon(Int32 id, IconData* dat)
{
    const RegisteredIcon* icon = Find(id);
    if (!icon || !dat)
        return false;
    *dat = icon->data;
    return true;
}

Bool UnregisterIcon(Int32 id)
{
    std::vector<RegisteredIcon>& registry = Registry();
    for (auto it = registry.begin(); it != registry.end(); ++it)
    {
        if (it->id == id)
        {
            BaseBitmap::Free(it->data.bmp);
            registry.erase(it);
            return true;
        }
    }
    return false;
}

void FreeIconRegistry()
{
    for (RegisteredIcon& icon : Registry())
        BaseBitmap::Free(icon.data.bmp);
    Registry().clear();
}
