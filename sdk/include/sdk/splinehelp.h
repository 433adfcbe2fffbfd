// SplineHelp: positions along the segments of a spline or line object.
#pragma once

#include "sdk/basearray.h"
#include "sdk/object.h"

enum class SPLINEHELPFLAGS : Int32
{
    NONE = 0,
    USERDEFORMERS = 1,
    GLOBALSPACE = 2,
    FORCEUPDATE = 4,
    CONTINUECURVE = 8,
    RETAINLINEOBJECT = 32,
};
constexpr SPLINEHELPFLAGS operator|(SPLINEHELPFLAGS a, SPLINEHELPFLAGS b)
{
    return SPLINEHELPFLAGS(Int32(a) | Int32(b));
}

// Samples one spline or line object as the polyline of its points (the stand-in's splines are
// linear, as their line objects are), each segment closed by its own flag or, for a spline without
// segment entries, by the spline's closed setting. Positions are in the object's local space, or
// global space with GLOBALSPACE; the other flags are accepted and change nothing. Without the
// spline library (sdktest::SetSplineLibraryAvailable) a sampler can still be allocated, but it
// initialises nothing and every position reads (0, 0, 0).
class SDK_API SplineHelp
{
public:
    // A new sampler from the core allocator; null when memory runs out.
    static SplineHelp* Alloc();
    // Frees the sampler and sets it to null; null is ignored.
    static void Free(SplineHelp*& sampler);

    // Takes the points and segments of op as they are now (the sampler keeps its own copy). False,
    // leaving the sampler empty, for null, an object that is not a spline or line object, an
    // object without points, no memory, or a missing library.
    Bool InitSplineWith(const BaseObject* op, SPLINEHELPFLAGS flags);
    Bool Exists() const { return _pointCount > 0; }
    Int32 GetSegmentCount() const { return Int32(_segments.GetCount()); }
    SPLINEHELPFLAGS GetFlags() const { return _flags; }

    // The position at offset along segment, with offset 0 at the segment's first point and 1 at
    // its end (its first point again when closed); offsets outside 0..1 are clamped. smooth: the
    // offset is a fraction of the segment's length; else a fraction of its point steps. realoffset:
    // the offset is a length in scene units instead of a fraction. (0, 0, 0) for a segment out of
    // range, an empty sampler or a missing library.
    Vector GetPosition(Float offset, Int32 segment = 0, Bool smooth = true, Bool realoffset = false) const;
    // Length of a segment's polyline (closing side included); 0 out of range.
    Float GetSegmentLength(Int32 segment) const;

    SplineHelp(const SplineHelp&) = delete;
    SplineHelp& operator=(const SplineHelp&) = delete;

private:
    SplineHelp() = default;
    ~SplineHelp() = default;

    struct SegmentSpan
    {
        Int32 first = 0;
        Int32 count = 0;
        Bool closed = false;
    };
    void Reset();

    BaseArray<Vector> _points; // in the sampling space
    BaseArray<Float> _lengths; // per point: polyline length from its segment's first point
    BaseArray<Float> _closing; // per segment: the length of its closed polyline
    BaseArray<SegmentSpan> _segments;
    Int32 _pointCount = 0;
    SPLINEHELPFLAGS _flags = SPLINEHELPFLAGS::NONE;
};
