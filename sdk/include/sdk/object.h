// Scene objects and tags.
#pragma once

#include "sdk/basearray.h"
#include "sdk/nodes.h"
#include "sdk/selection.h"

#include <memory>

// Object type ids. Obase and Opoint are base types only (IsInstanceOf).
constexpr Int32 Opolygon = 5100;
constexpr Int32 Ospline = 5101;
constexpr Int32 Ocamera = 5103;
constexpr Int32 Oline = 5137;
constexpr Int32 Onull = 5140;
constexpr Int32 Obase = 5155;
constexpr Int32 Opoint = 5156;

// Tag type ids.
constexpr Int32 Tpoint = 5600;
constexpr Int32 Tpolygon = 5604;
constexpr Int32 Ttangent = 5617;
constexpr Int32 Tsegment = 5672;
constexpr Int32 Tpolygonselection = 5673;
constexpr Int32 Tpointselection = 5674;
constexpr Int32 Tedgeselection = 5701;

// States of an object: a visibility mode applies to EDITOR and RENDER; DEFORM is the object's
// enabled switch.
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
class BaseDocument;
class HierarchyHelp;
class SplineObject;
class Neighbor;
struct ObjectCaches;

// Which of a polygon object's edge sets SetSelectedEdges writes.
enum class EDGESELECTIONTYPE : Int32
{
    SELECTION = 0,
    HIDDEN = 1,
    PHONG = 2,
};

// Hierarchy dirty classes, summed over an object and everything below it (GetHierarchyDirtyCount):
// OBJECT the DATA and CACHE counts, OBJECT_MATRIX the MATRIX counts, OBJECT_HIERARCHY the
// CHILDREN counts.
enum class HDIRTYFLAGS : Int32
{
    NONE = 0,
    OBJECT = 2,
    OBJECT_MATRIX = 4,
    OBJECT_HIERARCHY = 8,
    ALL = -1,
};
constexpr HDIRTYFLAGS operator|(HDIRTYFLAGS a, HDIRTYFLAGS b)
{
    return HDIRTYFLAGS(Int32(a) | Int32(b));
}

// What GetHierarchyClone makes of the objects it copies.
enum class HIERARCHYCLONEFLAGS : Int32
{
    NONE = 0,
    ASIS = 1,
    ASPOLY = 2,
    ASLINE = 4,
};
constexpr HIERARCHYCLONEFLAGS operator|(HIERARCHYCLONEFLAGS a, HIERARCHYCLONEFLAGS b)
{
    return HIERARCHYCLONEFLAGS(Int32(a) | Int32(b));
}

// Use-colour modes of an object's display colour.
constexpr Int32 ID_BASEOBJECT_USECOLOR_OFF = 0;
constexpr Int32 ID_BASEOBJECT_USECOLOR_AUTOMATIC = 1;
constexpr Int32 ID_BASEOBJECT_USECOLOR_ALWAYS = 2;
constexpr Int32 ID_BASEOBJECT_USECOLOR_LAYER = 3;

// An object's display colour settings.
struct ObjectColorProperties
{
    Int32 usecolor = ID_BASEOBJECT_USECOLOR_OFF;
    Vector color{1.0, 1.0, 1.0};
    Bool xray = false;
};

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

// A polygon (Tpolygonselection), edge (Tedgeselection) or point (Tpointselection) selection tag.
// An edge selection numbers side k (a-b, b-c, c-d, d-a) of polygon i as 4 * i + k.
class SDK_API SelectionTag final : public BaseTag
{
public:
    // A new empty selection tag; null for any other type or no memory.
    static SelectionTag* Alloc(Int32 type);
    BaseSelect* GetBaseSelect() { return &_select; }
    const BaseSelect* GetBaseSelect() const { return &_select; }

protected:
    explicit SelectionTag(Int32 type) : BaseTag(type) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    BaseSelect _select;
};

// The object a tag sits on, or null (null tag too).
inline BaseObject* GetTagOwner(const BaseTag* tag)
{
    return tag ? tag->GetObject() : nullptr;
}

class SDK_API BaseObject : public BaseList2D
{
public:
    ~BaseObject() override;

    Bool IsInstanceOf(Int32 type) const override { return type == Obase || BaseList2D::IsInstanceOf(type); }

    // A new object of a built-in or registered type, with its plug-in data initialised.
    // Null for an unknown type, no memory, or a plug-in whose Init fails.
    static BaseObject* Alloc(Int32 type);

    BaseObject* GetNext() const { return static_cast<BaseObject*>(GeListNode::GetNext()); }
    BaseObject* GetPred() const { return static_cast<BaseObject*>(GeListNode::GetPred()); }
    BaseObject* GetDown() const { return static_cast<BaseObject*>(GeListNode::GetDown()); }
    BaseObject* GetUp() const { return static_cast<BaseObject*>(GeListNode::GetUp()); }

    // Local matrix (relative to the parent) and global matrix. Setting either raises MATRIX.
    // An object of a cache takes its generator's global matrix as its parent's.
    Matrix GetMl() const { return _ml; }
    void SetMl(const Matrix& m);
    Matrix GetMg() const;
    void SetMg(const Matrix& m);
    // Global matrix of the parent (or of the generator owning the cache); the identity at top level.
    Matrix GetUpMg() const;

    // Info bits: OBJECT_MODIFIER (deformer), OBJECT_GENERATOR, OBJECT_INPUT, OBJECT_ISSPLINE, ...
    Int32 GetInfo() const { return _info; }

    // The enabled switch: GetDeformMode is what OBJECTSTATE::DEFORM reports. A change raises DATA.
    Bool GetDeformMode() const { return _enabled; }
    void SetDeformMode(Bool enabled);
    // 1 when the state holds, else 0; EDITOR and RENDER follow the enabled switch as well.
    Int32 GetObjectState(OBJECTSTATE state) const;

    // Display colour settings; setting them raises DATA. A null record is ignored.
    void GetColorProperties(ObjectColorProperties* properties) const;
    void SetColorProperties(const ObjectColorProperties* properties);

    // Element arrays: Tpoint (Vector), Tpolygon (CPolygon), Tsegment (Segment), Ttangent (Tangent).
    // The count is 0 and the arrays null when the object has no such array or it is empty.
    // Writing does not raise DATA: send MSG_UPDATE when done, as with the host.
    Int32 GetTagDataCount(Int32 type) const;
    const void* ReadTagData(Int32 type) const;
    void* WriteTagData(Int32 type);
    // Sets the number of elements of one array (new ones zeroed); false when the object has no
    // such array, count < 0 or memory runs out.
    Bool ResizeTagData(Int32 type, Int32 count);

    // The generator's current result (its cache), owned by the host; null when there is none.
    // hh is accepted for the host's signature and not needed.
    BaseObject* GetCache(HierarchyHelp* hh = nullptr) const;
    // The deformed copy of this polygon object (or of this cache object), owned by the host; null
    // when no enabled deformer works on it.
    BaseObject* GetDeformCache() const;
    // The spline this object stands for: itself for a spline object, the contour of a spline
    // generator (OBJECT_ISSPLINE) after evaluation; null otherwise.
    SplineObject* GetRealSpline();

    // Dependence list of a generator: NewDependenceList starts an empty list, AddDependence and
    // GetHierarchyClone add to it, TouchDependenceList hides every listed object from the scene's
    // output (BIT_CONTROLOBJECT) and keeps the list as the state the next evaluation compares with.
    void NewDependenceList();
    // Adds op; null is ignored.
    void AddDependence(HierarchyHelp* hh, BaseObject* op);
    // True when the list differs from the one kept at the last TouchDependenceList: other objects,
    // or an object (or anything below it) changed since.
    Bool CompareDependenceList() const;
    void TouchDependenceList();
    // Sets BIT_CONTROLOBJECT on this object alone.
    void Touch() { SetBit(BIT_CONTROLOBJECT); }
    // Takes op (with everything below it) as an input of this generator: adds it to the dependence
    // list and touches it. *dirty (when given) becomes true when op or anything below it changed
    // since this generator's last TouchDependenceList, or was not listed then; it is never set false.
    // The result is a copy of op's current state (caches, deformed where deformed, in place of
    // generators, with the children below) owned by hh; it is null when dirty is given and
    // nothing changed, when hh or op is null, or memory runs out. trans is not used.
    BaseObject* GetHierarchyClone(HierarchyHelp* hh, BaseObject* op, HIERARCHYCLONEFLAGS flags, Bool* dirty,
                                  void* trans = nullptr, Bool allchildren = true);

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

    // The host's evaluation state of this object (caches, contour, dependences); created on
    // first use. For the stand-in's own evaluation code.
    ObjectCaches& Caches();
    ObjectCaches* CachesIfAny() const { return _caches.get(); }

protected:
    BaseObject(Int32 type, Int32 info);
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

    // Element array of a type for the tag data calls; {null, 0} when there is none.
    struct ElementArray
    {
        void* data = nullptr;
        Int32 count = 0;
    };
    virtual ElementArray GetElementArray(Int32 type) const;
    // The same for writing (WriteTagData); an array kept only on demand is made here.
    virtual ElementArray GetWritableElementArray(Int32 type) { return GetElementArray(type); }
    template <typename T> static ElementArray Elements(const BaseArray<T>& array)
    {
        return {const_cast<T*>(array.GetFirst()), Int32(array.GetCount())};
    }
    virtual Bool ResizeElementArray(Int32 type, Int32 count);

private:
    friend class BaseTag;
    friend class GeListNode;
    friend BaseObject* AllocDataObject(Int32 type, Int32 info, NodeData* data);
    Matrix _ml;
    Int32 _info = 0;
    MODE _editorMode = MODE_UNDEF;
    MODE _renderMode = MODE_UNDEF;
    Bool _enabled = true;
    ObjectColorProperties _color;
    GeListHead _tags{nullptr, this};
    std::unique_ptr<ObjectCaches> _caches;
};

// Free forms of the calls the plug-in makes on objects; each accepts null and then gives 0/null.
SDK_API Int32 GetObjectInfo(const BaseObject* op);
// True when the object's enabled switch (OBJECTSTATE::DEFORM) is on.
SDK_API Bool IsObjectEnabled(const BaseObject* op);
SDK_API const void* ReadTagData(const BaseObject* op, Int32 type);
SDK_API void* WriteTagData(BaseObject* op, Int32 type);
// Sum of the hierarchy dirty classes of mask over op and every object below it (children, not
// caches); 0 for null.
SDK_API Int32 GetHierarchyDirtyCount(const BaseObject* op, HDIRTYFLAGS mask);

// Record the evaluation hands to GetVirtualObjects: the document, the level of detail, and the
// hierarchy clones made during the call (freed with the record).
class SDK_API HierarchyHelp
{
public:
    explicit HierarchyHelp(BaseDocument* doc, Float lod = 1.0) : _doc(doc), _lod(lod) {}
    ~HierarchyHelp();
    HierarchyHelp(const HierarchyHelp&) = delete;
    HierarchyHelp& operator=(const HierarchyHelp&) = delete;

    BaseDocument* GetDocument() const { return _doc; }
    Float GetLOD() const { return _lod; }
    // Takes ownership of op (freed with the record); null is ignored.
    void Own(BaseObject* op);

private:
    BaseDocument* _doc;
    Float _lod;
    BaseArray<BaseObject*> _owned;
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

// One segment of a spline or line object: its number of points and whether it is closed.
struct Segment
{
    Int32 cnt = 0;
    Bool closed = false;
};

class SDK_API PointObject : public BaseObject
{
public:
    Bool IsInstanceOf(Int32 type) const override { return type == Opoint || BaseObject::IsInstanceOf(type); }
    Int32 GetPointCount() const { return Int32(_points.GetCount()); }
    const Vector* GetPointR() const { return _points.GetFirst(); }
    Vector* GetPointW() { return _points.GetFirst(); }

protected:
    PointObject(Int32 type, Int32 info) : BaseObject(type, info) {}
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;
    ElementArray GetElementArray(Int32 type) const override;
    Bool ResizeElementArray(Int32 type, Int32 count) override;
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

    // The object's current polygon and edge selections (edge side k of polygon i is 4 * i + k).
    BaseSelect* GetPolygonS() { return &_polygonSelection; }
    BaseSelect* GetEdgeS() { return &_edgeSelection; }
    const BaseSelect* GetPolygonS() const { return &_polygonSelection; }
    const BaseSelect* GetEdgeS() const { return &_edgeSelection; }
    // Replaces the edge selection by the edges of sel, numbered as neighbor numbers them: every
    // side (4 x polygon + side) whose edge is selected, both sides of a shared edge, no degenerate
    // side. False, leaving the selection unchanged, for a null argument, a neighbor built for
    // another polygon count, a type other than SELECTION, or no memory.
    Bool SetSelectedEdges(const Neighbor* neighbor, const BaseSelect* sel, EDGESELECTIONTYPE type);

    // N-gons: each one a list of polygon indices, stored flat (offsets and indices).
    Int32 GetNgonCount() const { return _ngonStart.IsEmpty() ? 0 : Int32(_ngonStart.GetCount()) - 1; }
    // Appends an n-gon of count polygon indices; false for count < 1, a null list, an index
    // outside the polygons, or no memory.
    Bool AddNgon(const Int32* polygons, Int32 count);
    // The polygon indices of n-gon i and their number; null (count 0) outside 0..count-1.
    const Int32* GetNgonPolygons(Int32 i, Int32* count) const;
    void ClearNgons();

protected:
    PolygonObject() : PointObject(Opolygon, 0) {}
    C4DAtom* AllocEmpty() const override;
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;
    ElementArray GetElementArray(Int32 type) const override;
    Bool ResizeElementArray(Int32 type, Int32 count) override;

private:
    friend class BaseObject;
    BaseArray<CPolygon> _polygons;
    BaseSelect _polygonSelection;
    BaseSelect _edgeSelection;
    BaseArray<Int32> _ngonStart; // offsets into _ngonPolygons; empty until the first n-gon
    BaseArray<Int32> _ngonPolygons;
};

// The n-gon calls of the host, on any object (0/false when it is not a polygon object). Arrays
// come from CoreAlloc and the caller frees them with CoreFree.
SDK_API Int32 CountNgons(const BaseObject* op);
// *count = number of n-gons; *map = one Int32 per polygon, its n-gon index or -1 (null without
// polygons; a polygon in several n-gons gets the last). False (nothing allocated) for a null
// argument, not a polygon object, or no memory.
SDK_API Bool ReadNgonIndexMap(const BaseObject* op, Int32* count, Int32** map);
// *lists = one Int32 list per n-gon: the number of its polygons, then their indices as recorded
// (after the polygons were resized, some may lie at or above the polygon count); one block (a
// single CoreFree frees it), null when count is 0. False when count differs from the object's
// number of n-gons, for a null argument, not a polygon object, or no memory. map is not needed.
SDK_API Bool ReadNgonPolygonLists(const BaseObject* op, Int32 count, const Int32* map, Int32*** lists);
