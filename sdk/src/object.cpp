/*
 * Allocates objects and tags by type id, copies objects together with their tags and children, and
 * keeps each object's local matrix, modes, colour and lazily created caches. BaseObject::Alloc
 * either picks a concrete class or wraps a NodeData from the built-in table or the plugin
 * registry. AllocDataObject hands that data to the object, and the object's destructor frees it.
 * Global matrices come from walking up through parents; for the top object of a cache, the walk
 * continues to the generator that owns the cache. Tag data lookups go through the virtual
 * GetElementArray, which PointObject and PolygonObject extend with their point and polygon arrays.
 */
#include "sdk/object.h"
#include "object_internal.h"
#include "sdk/document.h"
#include "sdk/mograph.h"
#include "sdk/nodedata.h"
#include "sdk/particles.h"
#include "sdk/plugins.h"
#include "sdk/spline.h"
#include "sdk/system.h"

#include <new>

namespace
{

// A plain object type with no data beyond its container, or with plug-in data.
class PlainObject final : public BaseObject
{
public:
    PlainObject(Int32 type, Int32 info) : BaseObject(type, info) {}
};

// A tag with no data beyond what BaseTag holds; BaseTag::Alloc uses it for every type it does not
// route to a dedicated allocator.
class PlainTag final : public BaseTag
{
public:
    explicit PlainTag(Int32 type) : BaseTag(type) {}
};

// Only Onull and Ocamera are allocated directly as PlainObject with info 0; every other type needs
// data or a dedicated class.
Bool IsPlainObjectType(Int32 type)
{
    return type == Onull || type == Ocamera;
}

} // namespace

// Ids of zero or below give null. Selection, MoGraph and particle tags go to their own allocators
// before the refusal switch is consulted, so the switch is checked here only for tags that end up
// as PlainTag.
BaseTag* BaseTag::Alloc(Int32 type)
{
    if (type <= 0)
        return nullptr;
    if (type == Tpolygonselection || type == Tedgeselection || type == Tpointselection)
        return SelectionTag::Alloc(type);
    if (type == ID_MOTAGDATA)
        return AllocMoGraphTag(type);
    if (type == Tparticle)
        return AllocParticleTag(type);
    if (NodeAllocationRefused(type))
        return nullptr;
    return new (std::nothrow) PlainTag(type);
}

// A tag hangs under its object's tag head, whose owner is that object. A tag in no list, or under
// a head owned by something that is not a BaseObject, gives null.
BaseObject* BaseTag::GetObject() const
{
    GeListHead* head = GetListHead();
    return head ? dynamic_cast<BaseObject*>(head->GetOwner()) : nullptr;
}

// Goes through Alloc with this tag's type, so an empty copy gets the same class the type id
// selects.
C4DAtom* BaseTag::AllocEmpty() const
{
    return BaseTag::Alloc(GetType());
}

BaseObject::BaseObject(Int32 type, Int32 info) : BaseList2D(type), _info(info) {}

BaseObject::~BaseObject()
{
    // The node data first releases its state through Free while the object is still whole, and is
    // then deleted; children are freed after it.
    if (_nodeData)
    {
        _nodeData->Free(this);
        delete _nodeData;
        _nodeData = nullptr;
    }
    FreeChildren();
}

// Owns data from the moment of the call: data is deleted here when the object itself cannot be
// allocated.
BaseObject* AllocDataObject(Int32 type, Int32 info, NodeData* data)
{
    if (!data)
        return nullptr;
    auto* op = new (std::nothrow) PlainObject(type, info);
    if (!op)
    {
        delete data;
        return nullptr;
    }
    // Attached before Init, so deleting op after a failed Init also frees data through the
    // destructor.
    static_cast<BaseObject*>(op)->_nodeData = data;
    if (!data->Init(op))
    {
        delete op;
        return nullptr;
    }
    return op;
}

BaseObject* BaseObject::Alloc(Int32 type)
{
    // The refusal switch is consulted first, before any of the type branches.
    if (NodeAllocationRefused(type))
        return nullptr;
    if (type == Opolygon)
        return PolygonObject::Alloc(0, 0);
    if (type == Ospline)
        return SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    if (type == Oline)
        return LineObject::Alloc(0, 0);
    if (IsPlainObjectType(type))
        return new (std::nothrow) PlainObject(type, 0);
    if (type == Omgmatrix)
        return AllocMoGraphObject(type);
    if (type == Oemitter || type == Oparticlegroup || type == Oparticlegeometry)
        return AllocParticleObject(type);

    // Built-in data is tried before the plugin registry, so the plugin path is not reached for
    // types that have built-in data.
    Int32 info = 0;
    if (NodeData* builtin = AllocBuiltinData(type, &info))
        return AllocDataObject(type, info, builtin);

    BasePlugin* plugin = FindPlugin(type, PLUGINTYPE::OBJECT);
    // Unknown ids, and object plugins without an allocator, give null.
    if (!plugin || !plugin->allocator)
        return nullptr;
    return AllocDataObject(type, plugin->info, plugin->allocator());
}

C4DAtom* BaseObject::AllocEmpty() const
{
    return BaseObject::Alloc(GetType());
}

// Copies the base data, then this class's fields, then the node data, then the tags, then the
// children. The first failing step returns false and leaves dest partly filled.
Bool BaseObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!BaseList2D::CopyInto(dest, flags))
        return false;
    auto& d = static_cast<BaseObject&>(dest);
    d._ml = _ml;
    d._info = _info;
    d._editorMode = _editorMode;
    d._renderMode = _renderMode;
    d._enabled = _enabled;
    d._color = _color;
    // Node data is copied only when both sides carry it; when either lacks it, this step is
    // skipped without failing.
    if (_nodeData && d._nodeData && !_nodeData->CopyTo(d._nodeData, this, &d, flags))
        return false;

    // Unless NO_BRANCHES is set, each tag is cloned with the same flags and appended, so the tags
    // keep their order.
    if (!(flags & COPYFLAGS::NO_BRANCHES))
    {
        for (BaseTag* tag = GetFirstTag(); tag; tag = tag->GetNext())
        {
            auto* copy = static_cast<BaseTag*>(tag->GetClone(flags));
            if (!copy)
                return false;
            copy->InsertUnderLast(&d._tags);
        }
    }
    if (flags & COPYFLAGS::NO_HIERARCHY)
        return true;

    // Copy the hierarchy with an explicit stack, each object without its children, so that deep
    // trees do not recurse. Children are pushed last-first so that they are copied in order.
    const COPYFLAGS single = COPYFLAGS(Int32(flags) | Int32(COPYFLAGS::NO_HIERARCHY));
    // One source object still to be copied, and the copy it must be inserted under.
    struct Pending
    {
        const BaseObject* source;
        BaseObject* parent;
    };
    BaseArray<Pending> stack;
    // Example: children A, B, C are pushed as C, B, A, so A is popped first. A's own children are
    // then pushed on top of B, so A's whole subtree is copied before B. Each copy is appended last
    // under its parent, which keeps the order.
    for (BaseObject* child = static_cast<BaseObject*>(GetDownLast()); child; child = child->GetPred())
        stack.Append(Pending{child, &d});
    while (!stack.IsEmpty())
    {
        const Pending next = *stack.GetLast();
        stack.Erase(stack.GetCount() - 1);
        auto* copy = static_cast<BaseObject*>(next.source->GetClone(single));
        // A failed clone ends the copy; any copies already inserted stay under dest.
        if (!copy)
            return false;
        copy->InsertUnderLast(next.parent);
        for (BaseObject* child = static_cast<BaseObject*>(next.source->GetDownLast()); child;
             child = child->GetPred())
            stack.Append(Pending{child, copy});
    }
    return true;
}

namespace
{

// The object above op for matrices: its parent, or for the top object of a cache the generator
// that owns the cache.
const BaseObject* MatrixParent(const BaseObject* op)
{
    // An ordinary parent wins. Only an object with no parent falls back to the owner of its list
    // head, and a missing head, or an owner that is not a BaseObject, ends the walk.
    if (const BaseObject* up = op->GetUp())
        return up;
    GeListHead* head = op->GetListHead();
    return head ? dynamic_cast<const BaseObject*>(head->GetOwner()) : nullptr;
}

} // namespace

Matrix BaseObject::GetUpMg() const
{
    const BaseObject* up = MatrixParent(this);
    return up ? up->GetMg() : Matrix();
}

Matrix BaseObject::GetMg() const
{
    // Walk up iteratively: deep hierarchies must not recurse.
    Matrix mg = _ml;
    // Each frame above multiplies on the left. With no rotation, a child offset (1, 0, 0) under a
    // parent offset (0, 2, 0) gives a global offset (1, 2, 0).
    for (const BaseObject* up = MatrixParent(this); up; up = MatrixParent(up))
        mg = up->_ml * mg;
    return mg;
}

void BaseObject::SetMl(const Matrix& m)
{
    _ml = m;
    // Every change of the local matrix bumps the MATRIX dirty count, which GetHierarchyDirtyCount
    // reads for OBJECT_MATRIX.
    SetDirty(DIRTYFLAGS::MATRIX);
}

void BaseObject::SetMg(const Matrix& m)
{
    // The inverse of the frame above is applied, so GetMg afterwards gives m back. With a parent
    // offset (0, 2, 0) and an m offset of (1, 2, 0), the stored local offset is (1, 0, 0).
    SetMl(~GetUpMg() * m);
}

void BaseObject::SetDeformMode(Bool enabled)
{
    // An unchanged value returns before the DATA dirty bump, so repeated calls do not mark the
    // object as changed.
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    SetDirty(DIRTYFLAGS::DATA);
}

// Every state, including the DEFORM state read by IsObjectEnabled, reports the flag set by
// SetDeformMode as 1 or 0.
Int32 BaseObject::GetObjectState(OBJECTSTATE) const
{
    return _enabled ? 1 : 0;
}

void BaseObject::GetColorProperties(ObjectColorProperties* properties) const
{
    if (properties)
        *properties = _color;
}

void BaseObject::SetColorProperties(const ObjectColorProperties* properties)
{
    if (!properties)
        return;
    // Unlike SetDeformMode, this bumps DATA even when the new value equals the old one.
    _color = *properties;
    SetDirty(DIRTYFLAGS::DATA);
}

// The base class has no element arrays: it returns an empty ElementArray for every type, and
// resizing fails. PointObject and PolygonObject handle their own types and defer the rest to
// these.
BaseObject::ElementArray BaseObject::GetElementArray(Int32) const
{
    return {};
}

Bool BaseObject::ResizeElementArray(Int32, Int32)
{
    return false;
}

Int32 BaseObject::GetTagDataCount(Int32 type) const
{
    return GetElementArray(type).count;
}

const void* BaseObject::ReadTagData(Int32 type) const
{
    return GetElementArray(type).data;
}

void* BaseObject::WriteTagData(Int32 type)
{
    return GetWritableElementArray(type).data;
}

Bool BaseObject::ResizeTagData(Int32 type, Int32 count)
{
    // Negative counts are rejected here, before any subclass's ResizeElementArray sees them.
    return count >= 0 && ResizeElementArray(type, count);
}

ObjectCaches& BaseObject::Caches()
{
    // Created on first use, so an object whose caches are never asked for carries no cache heads;
    // readers such as GetCache check _caches instead of calling this.
    if (!_caches)
        _caches = std::make_unique<ObjectCaches>(this);
    return *_caches;
}

BaseObject* BaseObject::GetCache(HierarchyHelp*) const
{
    // The cache head holds at most one object; its first child is the cache, or null when nothing
    // was built.
    return _caches ? static_cast<BaseObject*>(_caches->cache.GetDown()) : nullptr;
}

BaseObject* BaseObject::GetDeformCache() const
{
    return _caches ? static_cast<BaseObject*>(_caches->deform.GetDown()) : nullptr;
}

SplineObject* BaseObject::GetRealSpline()
{
    if (GetType() == Ospline)
        return static_cast<SplineObject*>(this);
    // When the generator's contour is its cache, the spline is read from the cache head, otherwise
    // from the contour head. Anything there that is not an Ospline gives null.
    GeListNode* contour = !_caches                  ? nullptr
                          : _caches->contourIsCache ? _caches->cache.GetDown()
                                                    : _caches->contour.GetDown();
    return (contour && contour->GetType() == Ospline) ? static_cast<SplineObject*>(contour) : nullptr;
}

Bool BaseObject::SetMode(OBJECTSTATE state, MODE mode)
{
    // Only ON, OFF and UNDEF are accepted, and only the EDITOR and RENDER states store one;
    // GetMode reports UNDEF for every other state.
    if (mode != MODE_ON && mode != MODE_OFF && mode != MODE_UNDEF)
        return false;
    switch (state)
    {
    case OBJECTSTATE::EDITOR:
        _editorMode = mode;
        return true;
    case OBJECTSTATE::RENDER:
        _renderMode = mode;
        return true;
    default:
        return false;
    }
}

MODE BaseObject::GetMode(OBJECTSTATE state) const
{
    switch (state)
    {
    case OBJECTSTATE::EDITOR:
        return _editorMode;
    case OBJECTSTATE::RENDER:
        return _renderMode;
    default:
        return MODE_UNDEF;
    }
}

BaseTag* BaseObject::GetTag(Int32 type, Int32 nr) const
{
    // nr counts matches from zero: nr 1 returns the second tag for which IsInstanceOf(type) holds.
    for (BaseTag* tag = GetFirstTag(); tag; tag = tag->GetNext())
        if (tag->IsInstanceOf(type) && nr-- == 0)
            return tag;
    return nullptr;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred)
{
    if (!tag)
        return;
    // pred is used only when it hangs on this object. A pred on another object, or no pred, puts
    // the tag directly under this object's tag head.
    if (pred && pred->GetObject() == this)
        tag->InsertAfter(pred);
    else
        tag->InsertUnder(&_tags);
}

BaseTag* BaseObject::MakeTag(Int32 type, BaseTag* pred)
{
    BaseTag* tag = BaseTag::Alloc(type);
    // A refused or failed allocation returns null, which InsertTag ignores, so null is returned
    // with nothing inserted.
    InsertTag(tag, pred);
    return tag;
}

Int32 GetObjectInfo(const BaseObject* op)
{
    return op ? op->GetInfo() : 0;
}

Bool IsObjectEnabled(const BaseObject* op)
{
    // Null counts as disabled; otherwise the DEFORM state reports the flag set by SetDeformMode.
    return op && op->GetObjectState(OBJECTSTATE::DEFORM) != 0;
}

const void* ReadTagData(const BaseObject* op, Int32 type)
{
    return op ? op->ReadTagData(type) : nullptr;
}

void* WriteTagData(BaseObject* op, Int32 type)
{
    return op ? op->WriteTagData(type) : nullptr;
}

Int32 GetHierarchyDirtyCount(const BaseObject* op, HDIRTYFLAGS mask)
{
    // Maps the hierarchy flags to dirty classes: OBJECT reads DATA and CACHE, OBJECT_MATRIX reads
    // MATRIX, and OBJECT_HIERARCHY reads CHILDREN.
    Int32 classes = 0;
    if (Int32(mask) & Int32(HDIRTYFLAGS::OBJECT))
        classes |= Int32(DIRTYFLAGS::DATA) | Int32(DIRTYFLAGS::CACHE);
    if (Int32(mask) & Int32(HDIRTYFLAGS::OBJECT_MATRIX))
        classes |= Int32(DIRTYFLAGS::MATRIX);
    if (Int32(mask) & Int32(HDIRTYFLAGS::OBJECT_HIERARCHY))
        classes |= Int32(DIRTYFLAGS::CHILDREN);
    // The sum is kept unsigned, so wrap-around over a large hierarchy is defined, and the result
    // is reinterpreted as Int32.
    UInt32 sum = 0;
    ForEachInHierarchy(op,
                       [&](const BaseObject* node) { sum += UInt32(node->GetDirty(DIRTYFLAGS(classes))); });
    return Int32(sum);
}

HierarchyHelp::~HierarchyHelp()
{
    // Every object handed over with Own is freed when the helper is destroyed.
    for (BaseObject* op : _owned)
        BaseObject::Free(op);
}

void HierarchyHelp::Own(BaseObject* op)
{
    if (op)
        _owned.Append(op);
}

Bool ReplaceHeadObject(GeListHead& head, BaseObject* op)
{
    auto* old = static_cast<BaseObject*>(head.GetDown());
    // Putting back the object that is already there changes nothing and reports false.
    if (old == op)
        return false;
    // op is unlinked before old is freed, so op survives even when it hung below old.
    if (op)
        op->Remove();
    BaseObject::Free(old);
    if (op)
        op->InsertUnder(&head);
    return true;
}

Bool PointObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!BaseObject::CopyInto(dest, flags))
        return false;
    // Points are copied only after the base copy succeeds; a failure here leaves dest with the
    // base data and tags already copied.
    return static_cast<PointObject&>(dest)._points.CopyFrom(_points);
}

BaseObject::ElementArray PointObject::GetElementArray(Int32 type) const
{
    if (type == Tpoint)
        return Elements(_points);
    return BaseObject::GetElementArray(type);
}

Bool PointObject::ResizeElementArray(Int32 type, Int32 count)
{
    if (type == Tpoint)
        return _points.Resize(count);
    return BaseObject::ResizeElementArray(type, count);
}

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount)
{
    auto* op = new (std::nothrow) PolygonObject();
    // Both arrays are sized right away; if the resize fails, the new object is deleted.
    if (op && !op->ResizeObject(pointCount, polygonCount))
    {
        delete op;
        return nullptr;
    }
    return op;
}

Bool PolygonObject::ResizeObject(Int32 pointCount, Int32 polygonCount)
{
    if (pointCount < 0 || polygonCount < 0)
        return false;
    // Points are resized first, so if the polygon resize then fails, the points keep their new
    // size.
    return _points.Resize(pointCount) && _polygons.Resize(polygonCount);
}

C4DAtom* PolygonObject::AllocEmpty() const
{
    return PolygonObject::Alloc(0, 0);
}

Bool PolygonObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!PointObject::CopyInto(dest, flags))
        return false;
    auto& d = static_cast<PolygonObject&>(dest);
    // Copies the polygons, both selections, and the ngon start and polygon arrays in that order;
    // the first failure skips the rest.
    return d._polygons.CopyFrom(_polygons) && _polygonSelection.CopyTo(&d._polygonSelection) &&
           _edgeSelection.CopyTo(&d._edgeSelection) && d._ngonStart.CopyFrom(_ngonStart) &&
           d._ngonPolygons.CopyFrom(_ngonPolygons);
}

BaseObject::ElementArray PolygonObject::GetElementArray(Int32 type) const
{
    if (type == Tpolygon)
        return Elements(_polygons);
    return PointObject::GetElementArray(type);
}

Bool PolygonObject::ResizeElementArray(Int32 type, Int32 count)
{
    if (type == Tpolygon)
        return _polygons.Resize(count);
    return PointObject::ResizeElementArray(type, count);
}
