// Value types the generator's stages hand to each other.
#pragma once

#include "sdk/sdk.h"

namespace wireloom
{

// One ordered list of points that becomes one spline segment.
using PointRun = BaseArray<Vector>;
// The runs an extraction returns and spline assembly consumes.
using RunList = BaseArray<PointRun>;
// One flag per run of a run list: 1 when the run is closed.
using RunClosedFlags = BaseArray<UChar>;
// Field weights, one per point of one polygon object (or per index of a run).
using WeightList = BaseArray<Float>;
// One weight list per polygon object of a build.
using WeightLists = BaseArray<WeightList>;
// The global-space points of every polygon object of a build.
using ObjectPointLists = BaseArray<BaseArray<Vector>>;
// Corner indices of one polygon.
using IndexRun = BaseArray<Int32>;
// One mark per polygon of the object being extracted.
using ElementMarks = BaseArray<Int32>;
// One byte mark per edge index: 1 = the edge is kept.
using EdgeMarks = BaseArray<UChar>;
// The mean unit face normal per point; (0,0,0) until worked out.
using VertexNormals = BaseArray<Vector>;

// Per edge index of one polygon object's adjacency: the two point indices of the first polygon side
// that maps to the edge (first, second), or nothing when no side with two different points does.
// Flat, two Int32 per entry, -1 in an empty entry.
struct EdgePointTable
{
    BaseArray<Int32> points;

    Int GetCount() const { return points.GetCount() / 2; }
    // True when entry e exists and holds two points.
    Bool Holds(Int e) const { return e >= 0 && e < GetCount() && points[2 * e] >= 0; }
    Int32 First(Int e) const { return points[2 * e]; }
    Int32 Second(Int e) const { return points[2 * e + 1]; }
};

// The closure rule a build hands to the spline builder.
enum SegmentState : Int32
{
    SEGMENT_STATE_NONE = 0,
    SEGMENT_STATE_OPEN = 6,
    SEGMENT_STATE_CLOSED = 7,
    SEGMENT_STATE_OPEN_AND_CLOSED = 8,
};

} // namespace wireloom
