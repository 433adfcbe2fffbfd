// Scene objects and tags.
#pragma once

#include "sdk/basearray.h"
#include "sdk/nodes.h"

// Object type ids.
constexpr Int32 Opolygon = 5100;
constexpr Int32 Ospline = 5101;
constexpr Int32 Ocamera = 5103;
constexpr Int32 Oline = 5137;
constexpr Int32 Onull = 5140;

// Tag type ids.
constexpr Int32 Tpoint = 5600;
constexpr Int32 Tpolygon = 5604;
constexpr Int32 Ttangent = 5617;
constexpr Int32 Tsegment = 5672;
constexpr Int32 Tpolygonselection = 5673;
constexpr Int32 Tedgeselection = 5701;

// States of an object that a visibility mode applies to.
enum class OBJECTSTATE : Int32
{
    EDITOR = 0,
    RENDER = 1,
    DEFORM = 2,
};

// Visibility modes of an object: on (shown), off (hidden), undefined (follows the parent, and is
// shown at top level).
enum MODE : Int32
{
    MODE_ON = 0,
    MODE_OFF = 1,
    MODE_UNDEF = 2,
};

class BaseObject;

class SDK_API BaseTag : public BaseList2D
{
public:
    // A new tag of a built-in or registered type; null for an unknown type or no memory.
    static BaseTag* Alloc(Int32 type);
    // The object the tag sits on, or null.
    BaseObject* GetObject() const;
    BaseTag* GetNext() const { return static_cast<BaseTag*>(GeListNode::GetNext()); }
    BaseTag* GetPred() const { return static_cast<BaseTag*>(GeListNode::GetPred()); }

protected:
    explicit BaseTag(Int32 type) : BaseList2D(type) {}
    C4DAtom* AllocEmpty() const override;
};

class SDK_API BaseObject : public BaseList2D
{
public:
    ~BaseObject() override;

    // A new object of a built-in or registered type, with its plug-in data initialised.
    // Null for an unknown type, no memory, or a plug-in whose Init fails.
    static BaseObject* Alloc(Int32 type);

    BaseObject* GetNext() const { return static_cast<BaseObject*>(GeListNode::GetNext()); }
    BaseObject* GetPred() const { return static_cast<BaseObject*>(GeListNode::GetPred()); }
    BaseObject* GetDown() const { return static_cast<BaseObject*>(GeListNode::GetDown()); }
    BaseObject* GetUp() const { return static_cast<BaseObject*>(GeListNode::GetUp()); }

    // Local matrix (relative to the parent) and global matrix.
    Matrix GetMl() const { return _ml; }
    void SetMl(const Matrix& m) { _ml = m; }
    Matrix GetMg() const;
    void SetMg(const Matrix& m);
    // Global matrix of the parent; the identity at top level.
    Matrix GetUpMg() const;

    // Info bits: OBJECT_GENERATOR, OBJECT_INPUT, OBJECT_ISSPLINE, ...
    Int32 GetInfo() const { return _info; }

    BaseTag* GetFirstTag() const { return static_cast<BaseTag*>(_tags.GetDown()); }
    // The first tag of type, or null.
    BaseTag* GetTag(Int32 type, Int32 nr = 0) const;
    // Visibility mode of a state (EDITOR or RENDER); a new object has MODE_UNDEF for both.
    // SetMode is false, changing nothing, for another state or a value that is not a MODE.
    Bool SetMode(OBJECTSTATE state, MODE mode);
    MODE GetMode(OBJECTSTATE state) const;
    void SetEditorMode(MODE mode) { SetMode(OBJECTSTATE::EDITOR, mode); }
    MODE GetEditorMode() const { return GetMode(OBJECTSTATE::EDITOR); }
    void SetRenderMode(MODE mode) { SetMode(OBJECTSTATE::RENDER, mode); }
    MODE GetRenderMode() const { return GetMode(OBJECTSTATE::RENDER); }

    // Adds tag (owned by the object from then on) after pred, or first when pred is null.
    void InsertTag(BaseTag* tag, BaseTag* pred = nullptr);
    // Allocates and inserts a new tag of type; null on failure.
    BaseTag* MakeTag(Int32 type, BaseTag* pred = nullptr);

protected:
    BaseObject(Int32 type, Int32 info) : BaseList2D(type), _info(info) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    friend class BaseTag;
    Matrix _ml;
    Int32 _info = 0;
    MODE _editorMode = MODE_UNDEF;
    MODE _renderMode = MODE_UNDEF;
    GeListHead _tags{nullptr, this};
};

// Polygon with four corner indices; a triangle has c == d.
struct CPolygon
{
    Int32 a = 0;
    Int32 b = 0;
    Int32 c = 0;
    Int32 d = 0;
    Bool IsTriangle() const { return c == d; }
};

class SDK_API PointObject : public BaseObject
{
public:
    Int32 GetPointCount() const { return Int32(_points.GetCount()); }
    const Vector* GetPointR() const { return _points.GetFirst(); }
    Vector* GetPointW() { return _points.GetFirst(); }

protected:
    PointObject(Int32 type, Int32 info) : BaseObject(type, info) {}
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;
    BaseArray<Vector> _points;
};

class SDK_API PolygonObject final : public PointObject
{
public:
    // A polygon object with the given numbers of points and polygons (zeroed); null on failure.
    static PolygonObject* Alloc(Int32 pointCount, Int32 polygonCount);

    Int32 GetPolygonCount() const { return Int32(_polygons.GetCount()); }
    const CPolygon* GetPolygonR() const { return _polygons.GetFirst(); }
    CPolygon* GetPolygonW() { return _polygons.GetFirst(); }
    // Resizes both arrays, keeping what fits; false when memory runs out.
    Bool ResizeObject(Int32 pointCount, Int32 polygonCount);

protected:
    PolygonObject() : PointObject(Opolygon, 0) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    friend class BaseObject;
    BaseArray<CPolygon> _polygons;
};

// The object a tag sits on, or null for a null tag or a tag on no object.
inline BaseObject* GetTagOwner(const BaseTag* tag)
{
    return tag ? tag->GetObject() : nullptr;
}
