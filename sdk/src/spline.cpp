/*
 * Implements spline and line objects holding points, segments and, for splines, tangents. Spline
 * tangents are allocated lazily: _tangentCount holds the logical count while _tangents stays empty
 * until a writer asks for them, and readers meanwhile get a shared read-only block of zero
 * tangents. Resizing, copying and element access keep _tangentCount in step with the point count
 * and resize the real tangent array only once it exists. A spline becomes a line object by copying
 * its points and segments, with one segment standing in when it has none.
 */
#include "sdk/spline.h"
#include "large_block.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{

// count zero tangents that nobody may write, shared by every spline whose tangents were never
// written. Untouched pages of the block cost no memory, and reading them maps the system's zero
// page. A larger count maps a larger block; earlier blocks stay, since pointers into them may be
// held. Null when count is 0 or no memory.
const Tangent* SharedZeroTangents(Int32 count)
{
    static std::mutex mutex;
    static const Tangent* block = nullptr;
    static std::size_t capacity = 0;
    // Checked before locking, so a zero-size request never touches the shared state.
    if (count <= 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // An existing block at least count long serves every smaller request.
    if (std::size_t(count) <= capacity)
        return block;
    // At least doubles the capacity, e.g. capacity 100 asked for 150 maps 200, so a slowly growing
    // count maps few blocks.
    const std::size_t wanted = std::max(std::size_t(count), 2 * capacity);
    const std::size_t bytes = wanted * sizeof(Tangent);
#if defined(__linux__)
    // An anonymous private mapping reads as zeros; PROT_READ makes any write fault, and
    // MAP_NORESERVE avoids reserving swap for pages that are only read.
    void* memory = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
    {
        RecordAllocationFailure();
        return nullptr;
    }
#else
    // calloc zero-fills, giving the same all-zero tangents without write protection.
    void* memory = std::calloc(wanted, sizeof(Tangent));
    if (!memory)
    {
        RecordAllocationFailure();
        return nullptr;
    }
#endif
    block = static_cast<const Tangent*>(memory);
    capacity = wanted;
    return block;
}

} // namespace

SplineObject::SplineObject() : PointObject(Ospline, OBJECT_ISSPLINE) {}

SplineObject* SplineObject::Alloc(Int32 pointCount, SPLINETYPE type)
{
    auto* op = new (std::nothrow) SplineObject();
    if (!op)
        return nullptr;
    // A negative pointCount fails here, and the half-built object is deleted so nothing leaks.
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
    // Five degrees in radians, about 0.0873.
    bc->SetFloat(SPLINEOBJECT_ANGLE, 5.0 * 3.14159265358979323846 / 180.0);
    bc->SetFloat(SPLINEOBJECT_MAXIMUMLENGTH, 5.0);
    return op;
}

Bool SplineObject::ResizeObject(Int32 pointCount, Int32 segmentCount)
{
    if (pointCount < 0 || segmentCount < 0)
        return false;
    // Tangents are resized only once materialized; otherwise only the logical count below changes.
    if (!_points.Resize(pointCount) || (!_tangents.IsEmpty() && !_tangents.Resize(pointCount)) ||
        !_segments.Resize(segmentCount))
        return false;
    _tangentCount = pointCount;
    return true;
}

const Tangent* SplineObject::GetTangentR() const
{
    // The shared block may be longer than _tangentCount, so readers must go by the count, not the
    // block's size.
    return _tangents.IsEmpty() ? SharedZeroTangents(_tangentCount) : _tangents.GetFirst();
}

Tangent* SplineObject::GetTangentW()
{
    // First write access materializes the array at the logical count; on failure null is returned
    // and the spline still reads zeros.
    if (_tangents.IsEmpty() && _tangentCount > 0 && !_tangents.Resize(_tangentCount))
        return nullptr;
    return _tangents.GetFirst();
}

LineObject* SplineObject::GetLineObject(BaseDocument*, Float, BaseThread*) const
{
    const Int32 segments = GetSegmentCount();
    // A line object always gets at least one segment, so a spline without segments still describes
    // its points as one run.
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
    // An empty tangent array copies as empty, so the copy of an unwritten spline stays lazy and
    // reads zeros.
    if (!PointObject::CopyInto(dest, flags) || !d._segments.CopyFrom(_segments) ||
        !d._tangents.CopyFrom(_tangents))
        return false;
    d._tangentCount = _tangentCount;
    return true;
}

BaseObject::ElementArray SplineObject::GetElementArray(Int32 type) const
{
    if (type == Tsegment)
        return Elements(_segments);
    if (type == Ttangent)
        return {const_cast<Tangent*>(GetTangentR()), _tangentCount};
    return PointObject::GetElementArray(type);
}

BaseObject::ElementArray SplineObject::GetWritableElementArray(Int32 type)
{
    if (type == Ttangent)
        return {GetTangentW(), _tangentCount};
    return PointObject::GetWritableElementArray(type);
}

Bool SplineObject::ResizeElementArray(Int32 type, Int32 count)
{
    if (type == Tsegment)
        return _segments.Resize(count);
    if (type == Ttangent)
    {
        // Same rule as ResizeObject: the real array is resized only if it exists, and the logical
        // count always follows.
        if (!_tangents.IsEmpty() && !_tangents.Resize(count))
            return false;
        _tangentCount = count;
        return true;
    }
    return PointObject::ResizeElementArray(type, count);
}

LineObject* LineObject::Alloc(Int32 pointCount, Int32 segmentCount)
{
    auto* op = new (std::nothrow) LineObject();
    // A failure to size either array deletes the object and returns null.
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
