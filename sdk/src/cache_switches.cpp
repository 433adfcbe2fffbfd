// Test switches that hand an object a cache or deform cache of any shape.
#include "object_internal.h"
#include "sdk/testing.h"

namespace sdktest
{

Bool SetCacheOf(BaseObject* op, BaseObject* cache)
{
    if (!op)
        return false;
    if (ReplaceHeadObject(op->Caches().cache, cache))
        op->SetDirty(DIRTYFLAGS::CACHE);
    return true;
}

Bool SetDeformCacheOf(BaseObject* op, BaseObject* deform)
{
    if (!op)
        return false;
    if (ReplaceHeadObject(op->Caches().deform, deform))
        op->SetDirty(DIRTYFLAGS::CACHE);
    return true;
}

} // namespace sdktest
