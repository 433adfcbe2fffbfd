#include "sdk/spline.h"

#include <new>

SplineObject::SplineObject() : PointObject(Ospline, OBJECT_ISSPLINE) {}

SplineObject* SplineObject::Alloc(Int32 pointCount, SPLINETYPE type)
{
    auto* op = new (std::nothrow) SplineObject();
    if (!op)
        return nullptr;
    if (!op->ResizeObject(pointCount, 0))
    {
        delete op;
        return nullptr;
    }
    BaseContainer* bc = op->GetDataInstance();
    bc->SetInt32(SPLINEOBJECT_TYPE, Int32(type));
    bc->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_ADAPTIVE);
    bc->SetBool(SPLINEOBJECT_CLOSED, false);
    bc->SetInt32(SPLINEOBJECT_SUB, 8);
    bc->SetFloat(SPLINEOBJECT_ANGLE, 5.0 * 3.14159265358979323846 / 180.0);
    bc->SetFloat(SPLINEOBJECT_MAXIMUMLENGTH, 5.0);
    return op;
}

Bool SplineObject::ResizeObject(Int32 pointCount, Int32 segmentCount)
{
    if (pointCount < 0 || segmentCount < 0)
        return false;
    return _points.Resize(pointCount) && _tangents.Resize(pointCount) && _segments.Resize(segmentCount);
}

LineObject* SplineObject::GetLineObject(BaseDocument*, Float, BaseThread*) const
{
    const Int32 segments = GetSegmentCount();
    LineObject* line = LineObject::Alloc(GetPointCount(), segments > 0 ? segments : 1);
    if (!line)
        return nullptr;
    line->_points.CopyFrom(_points);
    if (segments > 0)
        line->_segments.CopyFrom(_segments);
    else
        line->_segments[0] = Segment{GetPointCount(), IsClosed()};
    line->SetMl(GetMl());
    return line;
}

C4DAtom* SplineObject::AllocEmpty() const
{
    return new (std::nothrow) SplineObject();
}

Bool SplineObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    auto& d = static_cast<SplineObject&>(dest);
    return PointObject::CopyInto(dest, flags) && d._segments.CopyFrom(_segments) &&
           d._tangents.CopyFrom(_tangents);
}

BaseObject::ElementArray SplineObject::GetElementArray(Int32 type) const
{
    if (type == Tsegment)
        return Elements(_segments);
    if (type == Ttangent)
        return Elements(_tangents);
    return PointObject::GetElementArray(type);
}

Bool SplineObject::ResizeElementArray(Int32 type, Int32 count)
{
    if (type == Tsegment)
        return _segments.Resize(count);
    if (type == Ttangent)
        return _tangents.Resize(count);
    return PointObject::ResizeElementArray(type, count);
}

LineObject* LineObject::Alloc(Int32 pointCount, Int32 segmentCount)
{
    auto* op = new (std::nothrow) LineObject();
    if (op && !op->ResizeObject(pointCount, segmentCount))
    {
        delete op;
        return nullptr;
    }
    return op;
}

Bool LineObject::ResizeObject(Int32 pointCount, Int32 segmentCount)
{
    if (pointCount < 0 || segmentCount < 0)
        return false;
    return _points.Resize(pointCount) && _segments.Resize(segmentCount);
}

C4DAtom* LineObject::AllocEmpty() const
{
    return new (std::nothrow) LineObject();
}

Bool LineObject::CopyInto(C4DAtom& dest, COPYFLAGS flags) const
{
    return PointObject::CopyInto(dest, flags) && static_cast<LineObject&>(dest)._segments.CopyFrom(_segments);
}

BaseObject::ElementArray LineObject::GetElementArray(Int32 type) const
{
    if (type == Tsegment)
        return Elements(_segments);
    return PointObject::GetElementArray(type);
}

Bool LineObject::ResizeElementArray(Int32 type, Int32 count)
{
    if (type == Tsegment)
        return _segments.Resize(count);
    return PointObject::ResizeElementArray(type, count);
}
