#include "sdk/object.h"
#include "sdk/document.h"
#include "sdk/nodedata.h"
#include "sdk/plugins.h"

namespace
{

// A plain object type with no data beyond its container.
class PlainObject final : public BaseObject
{
public:
    PlainObject(Int32 type, Int32 info) : BaseObject(type, info) {}
};

class PlainTag final : public BaseTag
{
public:
    explicit PlainTag(Int32 type) : BaseTag(type) {}
};

Bool IsPlainObjectType(Int32 type)
{
    return type == Onull || type == Ocamera;
}

} // namespace

BaseTag* BaseTag::Alloc(Int32 type)
{
    if (type <= 0)
        return nullptr;
    return new (std::nothrow) PlainTag(type);
}

BaseObject* BaseTag::GetObject() const
{
    GeListHead* head = GetListHead();
    return head ? dynamic_cast<BaseObject*>(head->GetOwner()) : nullptr;
}

C4DAtom* BaseTag::AllocEmpty() const
{
    return BaseTag::Alloc(GetType());
}

BaseObject::~BaseObject()
{
    if (_nodeData)
    {
        _nodeData->Free(this);
        delete _nodeData;
        _nodeData = nullptr;
    }
    FreeChildren();
}

BaseObject* BaseObject::Alloc(Int32 type)
{
    if (type == Opolygon)
        return PolygonObject::Alloc(0, 0);
    if (IsPlainObjectType(type))
        return new (std::nothrow) PlainObject(type, 0);

    BasePlugin* plugin = FindPlugin(type, PLUGINTYPE::OBJECT);
    if (!plugin || !plugin->allocator)
        return nullptr;
    auto* op = new (std::nothrow) PlainObject(type, plugin->info);
    if (!op)
        return nullptr;
    op->_nodeData = plugin->allocator();
    if (!op->_nodeData || !op->_nodeData->Init(op))
    {
        delete op;
        return nullptr;
    }
    return op;
}

C4DAtom* BaseObject::AllocEmpty() const
{
    return BaseObject::Alloc(GetType());
}

Bool BaseObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!BaseList2D::CopyInto(dest, flags))
        return false;
    auto& d = static_cast<BaseObject&>(dest);
    d._ml = _ml;
    d._info = _info;
    d._editorMode = _editorMode;
    d._renderMode = _renderMode;
    if (_nodeData && d._nodeData && !_nodeData->CopyTo(d._nodeData, this, &d, flags))
        return false;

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
    for (BaseObject* child = GetDown(); child; child = child->GetNext())
    {
        auto* copy = static_cast<BaseObject*>(child->GetClone(flags));
        if (!copy)
            return false;
        copy->InsertUnderLast(&d);
    }
    return true;
}

Matrix BaseObject::GetUpMg() const
{
    const BaseObject* up = GetUp();
    return up ? up->GetMg() : Matrix();
}

Matrix BaseObject::GetMg() const
{
    // Walk up iteratively: deep hierarchies must not recurse.
    Matrix mg = _ml;
    for (const BaseObject* up = GetUp(); up; up = up->GetUp())
        mg = up->_ml * mg;
    return mg;
}

void BaseObject::SetMg(const Matrix& m)
{
    _ml = ~GetUpMg() * m;
}

Bool BaseObject::SetMode(OBJECTSTATE state, MODE mode)
{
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
    for (BaseTag* tag = GetFirstTag(); tag; tag = tag->GetNext())
        if (tag->IsInstanceOf(type) && nr-- == 0)
            return tag;
    return nullptr;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred)
{
    if (!tag)
        return;
    if (pred && pred->GetObject() == this)
        tag->InsertAfter(pred);
    else
        tag->InsertUnder(&_tags);
}

BaseTag* BaseObject::MakeTag(Int32 type, BaseTag* pred)
{
    BaseTag* tag = BaseTag::Alloc(type);
    InsertTag(tag, pred);
    return tag;
}

Bool PointObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    if (!BaseObject::CopyInto(dest, flags))
        return false;
    return static_cast<PointObject&>(dest)._points.CopyFrom(_points);
}

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount)
{
    auto* op = new (std::nothrow) PolygonObject();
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
    return static_cast<PolygonObject&>(dest)._polygons.CopyFrom(_polygons);
}
