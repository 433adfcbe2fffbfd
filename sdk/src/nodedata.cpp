/*
 * Gives plugin data classes their heap hooks and default behaviour. BaseData objects live in
 * CoreAlloc memory, and the NodeData and ObjectData virtuals answer neutrally, so a plugin
 * overrides only what it needs.
 */
#include "sdk/nodedata.h"
#include "sdk/system.h"

void* BaseData::operator new(std::size_t size)
{
    // Throws instead of returning null, so a plain new expression never yields null from here; the
    // matching delete below returns the memory through CoreFree.
    void* memory = CoreAlloc(size, SDK_SOURCE_LOCATION);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void BaseData::operator delete(void* memory) noexcept
{
    CoreFree(memory);
}

// The framework's defaults: accept everything and add nothing.
Bool NodeData::Init(GeListNode*)
{
    // Returning true lets node creation proceed with no plugin setup.
    return true;
}
void NodeData::Free(GeListNode*) {}
Bool NodeData::CopyTo(NodeData*, const GeListNode*, GeListNode*, COPYFLAGS)
{
    return true;
}
Bool NodeData::Message(GeListNode*, Int32, void*)
{
    return true;
}
Bool NodeData::GetDDescription(GeListNode*, Description*, DESCFLAGS_DESC&)
{
    return true;
}
Bool NodeData::GetDParameter(GeListNode*, const DescID&, GeData&, DESCFLAGS_GET&)
{
    return true;
}
Bool NodeData::SetDParameter(GeListNode*, const DescID&, const GeData&, DESCFLAGS_SET&)
{
    return true;
}
Bool NodeData::GetDEnabling(GeListNode*, const DescID&, const GeData&, DESCFLAGS_ENABLE, const BaseContainer*)
{
    return true;
}

void ObjectData::GetDimension(BaseObject*, Vector* mp, Vector* rad)
{
    // Zero centre and radius; either pointer may be null.
    if (mp)
        *mp = Vector();
    if (rad)
        *rad = Vector();
}
DRAWRESULT ObjectData::Draw(BaseObject*, DRAWPASS, BaseDraw*, BaseDrawHelp*)
{
    return DRAWRESULT::SKIP;
}
Int32 ObjectData::DetectHandle(BaseObject*, BaseDraw*, Int32, Int32, Int32)
{
    // -1 reports no handle, matching a handle count of 0.
    return -1;
}
Bool ObjectData::MoveHandle(BaseObject*, BaseObject*, const Vector&, Int32, Int32, BaseDraw*)
{
    return true;
}
BaseObject* ObjectData::GetVirtualObjects(BaseObject*, HierarchyHelp*)
{
    // Null: the object generates nothing.
    return nullptr;
}
SplineObject* ObjectData::GetContour(BaseObject*, BaseDocument*, Float, BaseThread*)
{
    return nullptr;
}
Bool ObjectData::ModifyObject(BaseObject*, BaseDocument*, BaseObject*, const Matrix&, const Matrix&, Float,
                              Int32, BaseThread*)
{
    // Succeeds without changing the object.
    return true;
}
void ObjectData::ModifyParticles(BaseObject*, void*, void*, Int32, Float) {}
void ObjectData::CheckDirty(BaseObject*, BaseDocument*) {}
Int32 ObjectData::GetHandleCount(BaseObject*)
{
    return 0;
}
void ObjectData::GetHandle(BaseObject*, Int32, void*) {}
void ObjectData::SetHandle(BaseObject*, Int32, Vector, const void*) {}
