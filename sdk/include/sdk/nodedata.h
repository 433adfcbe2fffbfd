// The plug-in framework's data classes: a plug-in object type derives from ObjectData and
// overrides the operations it needs; every operation has the framework's default.
#pragma once

#include "sdk/descid.h"
#include "sdk/gedata.h"
#include "sdk/object.h"

#include <new>

class Description;
class BaseDraw;
class BaseDrawHelp;
class BaseThread;
class HierarchyHelp;
class SplineObject;
class BaseDocument;

enum class DESCFLAGS_DESC : Int32
{
    NONE = 0,
    RESOURCE = 1,
    LOADED = 2,
    RECURSIONLOCK = 4,
};
constexpr DESCFLAGS_DESC operator|(DESCFLAGS_DESC a, DESCFLAGS_DESC b)
{
    return DESCFLAGS_DESC(Int32(a) | Int32(b));
}

enum class DESCFLAGS_ENABLE : Int32
{
    NONE = 0,
};

enum class DRAWPASS : Int32
{
    OBJECT = 0,
    BOX = 1,
    HANDLES = 2,
    HIGHLIGHTS = 3,
    XRAY = 4,
};

enum class DRAWRESULT : Int32
{
    FAILURE = 0,
    OK = 1,
    SKIP = 2,
};

enum class EXECUTIONRESULT : Int32
{
    OK = 0,
};

// Base of every piece of plug-in data the host owns. Its memory comes from the host core's
// allocator, so a plug-in may allocate it with CoreAlloc and placement new, and the host frees
// it with delete.
class SDK_API BaseData
{
public:
    BaseData() = default;
    virtual ~BaseData() = default;
    BaseData(const BaseData&) = delete;
    BaseData& operator=(const BaseData&) = delete;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* memory) noexcept;
    static void operator delete(void*, void*) noexcept {}
};

class SDK_API NodeData : public BaseData
{
public:
    // Called once after allocation (and on reset); false makes the allocation fail.
    virtual Bool Init(GeListNode* node);
    virtual void Free(GeListNode* node);
    // Copies plug-in state to a clone's data; the container is already copied.
    virtual Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, COPYFLAGS flags);
    virtual Bool Message(GeListNode* node, Int32 type, void* data);
    virtual Bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags);
    virtual Bool GetDParameter(GeListNode* node, const DescID& id, GeData& t_data, DESCFLAGS_GET& flags);
    virtual Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& t_data,
                               DESCFLAGS_SET& flags);
    virtual Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data,
                              DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc);
};

class SDK_API ObjectData : public NodeData
{
public:
    virtual void GetDimension(BaseObject* op, Vector* mp, Vector* rad);
    virtual DRAWRESULT Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh);
    virtual Int32 DetectHandle(BaseObject* op, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier);
    virtual Bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse_pos, Int32 hit_id,
                            Int32 qualifier, BaseDraw* bd);
    // The generated result, owned by the host; null when there is none.
    virtual BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh);
    // A spline standing for the object, owned by the caller; null when there is none.
    virtual SplineObject* GetContour(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* bt);
    virtual Bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix& op_mg,
                              const Matrix& mod_mg, Float lod, Int32 flags, BaseThread* thread);
    virtual void ModifyParticles(BaseObject* op, void* pp, void* ss, Int32 pcnt, Float diff);
    virtual void CheckDirty(BaseObject* op, BaseDocument* doc);
    virtual Int32 GetHandleCount(BaseObject* op);
    virtual void GetHandle(BaseObject* op, Int32 i, void* info);
    virtual void SetHandle(BaseObject* op, Int32 i, Vector p, const void* info);
};

// Allocator a plug-in hands to the registry; returns null when allocation fails.
using DataAllocator = NodeData* (*)();
