// The working set of one Polygon and Outline extraction call and the stages that share it:
//   WireloomPolygons.cpp            the entry: parameters, the object, the order of the stages
//   WireloomPolygonRestriction.cpp  cap loop, selection tags, field vote
//   WireloomPolygonVisibility.cpp   facing window and visibility rays
//   WireloomPolygonPreparation.cpp  per-polygon geometry in generator space, corner placement
//   WireloomPolygonRuns.cpp         strategies, single-polygon runs, region growth, boundary sides
//   WireloomPolygonTrace.cpp        outline tracing of a region
//   WireloomGrownOutline.cpp        the grown region outline (called by nothing)
#pragma once

#include "Wireloom/Wireloom.h"
#include "Wireloom/extraction/WireloomFacing.h"

namespace wireloom
{

// v divided by its length; the zero vector stays zero.
inline Vector UnitOrZero(const Vector& v)
{
    const Float length = v.GetLength();
    return length == 0.0 ? Vector() : v / length;
}

// How corners become run points: grow towards or away from the centre, then offset along the
// normal (scaled by the corner weight when weighted).
struct CornerPlacement
{
    Float offset = 0.0;       // WIRELOOM_OFFSET
    Float growDistance = 0.0; // WIRELOOM_GROW_DISTANCE
    Float growPercent = 0.0;  // WIRELOOM_GROW_PERCENT
    Bool absolute = false;    // WIRELOOM_GROW_ABSOLUTE != 0
    Bool weighted = false; // offset scaled by corner weights (WIRELOOM_OFFSET_FIELDS outside Restrict Fields)
};

// Corner k (0..3 for a, b, c, d) of polygon p.
inline Int32 CornerOf(const CPolygon& p, Int32 k)
{
    return k == 0 ? p.a : k == 1 ? p.b : k == 2 ? p.c : p.d;
}

// The centre and normal of one polygon in generator space.
struct PolygonFrame
{
    Vector centre;
    Vector normal; // unit face normal times R: not scaled back to unit length
};

// The working set of one extraction call. Per-polygon geometry in generator space (corner
// positions, centres, corner directions, normals) is worked out where it is used, by the same
// expressions a table made up front would hold, so that a million polygons need no tables of it.
struct PolygonWork
{
    PolygonWork() = default;
    PolygonWork(const PolygonWork&) = delete;
    PolygonWork& operator=(const PolygonWork&) = delete;
    ~PolygonWork() { FreeNgons(); }

    PolygonOutlinePolyQyClass* generator = nullptr; // for its own operations
    BaseObject* object = nullptr;

    // The object (its arrays belong to it); the corners must lie in 0..pointCount-1 before any
    // geometry is asked for.
    const CPolygon* polygons = nullptr;
    Int32 polygonCount = 0;
    const Vector* points = nullptr;
    Int32 pointCount = 0;
    Matrix toGenerator;  // T: object space to generator space
    Matrix normalMatrix; // R: normals from object space to generator space

    ElementMarks marks;
    CornerWeights cornerWeights; // empty unless the placement is weighted
    CornerPlacement placement;

    // The object's n-gons (CoreAlloc'd, freed with the work): map per polygon, lists per n-gon.
    Int32 ngonCount = 0;
    Int32* ngonMap = nullptr;
    Int32** ngonLists = nullptr;

    Neighbor neighbor;

    void FreeNgons();
    // True when every corner index of every polygon lies in 0..pointCount-1.
    Bool CornersInRange() const;

    // Three corners for a triangle (c equal to d), else four.
    Int32 CornerCount(Int32 p) const { return polygons[p].c == polygons[p].d ? 3 : 4; }
    Int32 CornerPoint(Int32 p, Int32 k) const { return CornerOf(polygons[p], k); }
    Vector CornerPosition(Int32 p, Int32 k) const { return toGenerator * points[CornerPoint(p, k)]; }
    // The centre (a triangle's leans towards its farthest corner) and the normal of p.
    PolygonFrame Frame(Int32 p) const;
    Vector Normal(Int32 p) const;
    // The unit vector from corner k towards centre; zero where they coincide.
    Vector CornerDirection(Int32 p, Int32 k, const Vector& centre) const
    {
        return UnitOrZero(centre - CornerPosition(p, k));
    }
    // True when the weighted offset may read the weights of p (the lists line up with the corners).
    Bool WeightListsAligned() const { return cornerWeights.GetCount() == polygonCount; }
    Bool WeightAligned(Int32 p) const { return cornerWeights.Count(p) == CornerCount(p); }
};

// The corners of a polygon that start a side of two different points, in corner order: the sides
// that run building and tracing walk. Side j joins point[j] to point[(j + 1) % count]; corner[j]
// is its corner index in the polygon's IndexRun. Without repeated neighbouring corners these are
// all corners.
struct SideRing
{
    Int32 count = 0;
    Int32 corner[4] = {};
    Int32 point[4] = {};

    Int32 Next(Int32 j) const { return j + 1 == count ? 0 : j + 1; }
    Int32 Prev(Int32 j) const { return j == 0 ? count - 1 : j - 1; }
    // The first j whose point is v, or -1.
    Int32 Find(Int32 v) const
    {
        for (Int32 j = 0; j < count; ++j)
            if (point[j] == v)
                return j;
        return -1;
    }
};
SideRing MakeSideRing(const IndexRuns& runs, Int32 p);
SideRing MakeSideRing(const CPolygon& polygon);

// The working arrays of region building and tracing, sized once per call and reset only where a
// region wrote, so that many small regions cost no pass over all polygons each. Kept small: at a
// million polygons every byte per polygon is a megabyte of fresh memory per call.
struct RegionWork
{
    RegionFlags flags; // per polygon
    // Per polygon: bit j = side j of its SideRing lies on the border; while regions are found, bit
    // 4 + j = side j leads to a polygon whose region is not known yet (pending).
    BaseArray<UChar> sides;
    BaseArray<UChar> taken;     // per polygon, joined regions with Erase Ngons: outlined before
    BaseArray<Int32> region;    // the current region, in the order found
    BaseArray<Int32> stamped;   // outside polygons given an outline stamp in the current region
    BaseArray<Int32> bordering; // region polygons with border sides, ascending
    BaseArray<Int32> chain;     // per polygon, the next member of its region (regions found by a sweep)
    Int grown = 0;              // region entries whose sides the growth looked at
    Int32 outlines = 0;         // runs appended for the current region (k)

    static constexpr UChar PENDING = 0xf0;
    static constexpr UChar Pending(Int32 j) { return UChar(16 << j); }

    Bool Allocate(Int32 polygonCount);
    // Gives the outside polygon p (flag 0) outline stamp f.
    void Stamp(Int32 p, Int32 f)
    {
        flags[p] = f;
        stamped.Append(p);
    }
    // All flags back to 0 and the region emptied, touching only what was set.
    void ResetRegion();
};

// Corner placement of corner k of polygon p (frame: its centre and normal): grow (skipped for
// G = 0 or g = 1 unless alwaysGrow), then offset along the normal. False when the weighted offset
// cannot read the corner's weight and skipUnaligned is set (no point is emitted then).
Bool PlaceCorner(const PolygonWork& work, const PolygonFrame& frame, Int32 p, Int32 k, Bool alwaysGrow,
                 Bool skipUnaligned, Vector* point);
// The offset scale of corner k of polygon p: O x weight when weighted and aligned, else O.
Float OffsetScale(const PolygonWork& work, Int32 p, Int32 k);

// The per-polygon tables of the polygon preparation (what the grown outline takes), for every
// polygon of work: corner indices, centres, normals, corner positions and directions. False when
// memory runs out.
Bool MakePolygonTables(const PolygonWork& work, IndexRuns& indexRuns, BaseArray<Vector>& centres,
                       BaseArray<Vector>& normals, CornerPoints& positions, CornerPoints& directions);

// The facing test: clears the marks of polygons outside window as seen from viewpoint (global).
void FilterPolygonsByFacing(PolygonWork& work, const Matrix& objectMatrix, const Vector& viewpoint,
                            const FacingWindow& window);
// The visibility test: rays from viewpoint (global) against object; sample as WIRELOOM_VISIBILITY_SAMPLE.
void FilterPolygonsByVisibility(PolygonWork& work, const Matrix& objectMatrix, const Vector& viewpoint,
                                Int32 sample, Bool invert);

// Strategy choice and run building over the marked polygons; appends to runs.
void BuildPolygonRuns(PolygonWork& work, const BaseContainer& data, Int32 mode, RunList& runs);

// The single-polygon run of p (its placed corners), appended when not empty.
void AppendPolygonRun(const PolygonWork& work, Int32 p, RunList& runs);

// Which points a trace emits (see TraceRegion).
enum class TraceVariant
{
    CONNECTED, // one point per vertex, offset along the mean normal around it
    JOINED,    // the grown corners of the region polygons met around each vertex
};

// Border sides of the complete region (flags set), from what the growth saw and the adjacency for
// the polygons it did not reach: fills region.sides and region.bordering.
void MakeBoundarySides(const PolygonWork& work, RegionWork& region);
// Traces every outline of the region (boundary sides made), appending one run per outline.
void TraceRegion(const PolygonWork& work, RegionWork& region, TraceVariant variant, RunList& runs);

// A step of a walk around vertex v: at polygon g (ring corner t at v), coming from point from.
struct VertexStep
{
    Int32 next = -1;     // the polygon across the side not yet crossed
    Int32 behind = -1;   // the polygon across the side arrived by
    Int32 cameFrom = -1; // the far point of the side crossed
};
VertexStep StepAroundVertex(const Neighbor& neighbor, const SideRing& ring, Int32 t, Int32 g, Int32 from);

} // namespace wireloom
