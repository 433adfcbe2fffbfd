// Helpers shared by the stages of the Edge pipeline. The stages themselves are the generator's
// virtual operations, one file per group:
//   WireloomEdgeFrame.cpp        ExtractEdgeRuns, the edge table, the restriction None and the cap
//   WireloomEdgeRestriction.cpp  restriction by edge selections and by fields
//   WireloomEdgeFacing.cpp       facing and visibility filters
//   WireloomEdgeThreshold.cpp    dihedral threshold, Erase Ngons and the uncalled angle filter
//   WireloomEdgeChaining.cpp     chaining through the edge-to-spline command, reading the spline
//   WireloomEdgeExploded.cpp     exploded runs and length trimming
#pragma once

#include "Wireloom/Wireloom.h"

namespace wireloom::edge
{

// Face normal of polygon over points, in the points' space: (b - a) x (c - a) for a triangle
// (c = d), else the diagonals' (b - d) x (c - a); unit length, or (0,0,0) when it has none.
inline Vector FaceNormal(const CPolygon& polygon, const Vector* points)
{
    const Vector n =
        polygon.c == polygon.d
            ? Cross(points[polygon.b] - points[polygon.a], points[polygon.c] - points[polygon.a])
            : Cross(points[polygon.b] - points[polygon.d], points[polygon.c] - points[polygon.a]);
    return n.GetNormalized();
}

// Works out the vertex normal of point p into normals[p] when it is still (0,0,0): the mean of the
// unit face normals of the polygons around p, not scaled to unit length again. A point of no
// polygon keeps (0,0,0), and so does one whose normals cancel (worked out again when next asked).
inline void EnsureVertexNormal(Int32 p, const Neighbor& neighbor, const CPolygon* polygons,
                               const Vector* points, VertexNormals& normals)
{
    if (p < 0 || p >= normals.GetCount() || !normals[p].IsZero())
        return;
    Int32 count = 0;
    const Int32* around = neighbor.PointPolygons(p, &count);
    if (count == 0)
        return;
    Vector sum;
    for (Int32 j = 0; j < count; ++j)
        sum += FaceNormal(polygons[around[j]], points);
    normals[p] = sum * (1.0 / Float(count));
}

// marks grows with 0 entries until it has an entry e; false when that growth found no memory
// (recorded by the host), and marks then stays as it was, without an entry e.
inline Bool EnsureMark(EdgeMarks& marks, Int32 e)
{
    return e < marks.GetCount() || marks.Resize(Int(e) + 1);
}

// Calls f(polygon i, side k, first point a, second point b, edge e) for every side of the
// neighbor's polygons whose two points differ, polygons in index order, sides a-b, b-c, c-d, d-a.
template <typename F> void ForEachSide(const Neighbor& neighbor, const CPolygon* polygons, F&& f)
{
    const Int32 polygonCount = neighbor.GetPolygonCount();
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const Int32* edges = neighbor.PolygonEdges(i);
        const Int32* c = &polygons[i].a;
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 a = c[k], b = c[(k + 1) & 3];
            if (a != b)
                f(i, k, a, b, edges[k]);
        }
    }
}

// Erase Ngons: clears the mark of every edge between two polygons of the same n-gon of object.
// N-gon map and list entries outside the polygons are ignored. False when the n-gon data cannot be
// read.
Bool EraseNgonEdges(BaseObject* object, const CPolygon* polygons, const Neighbor& neighbor, EdgeMarks& marks);

// Where the exploded runs of one object land and how their points move.
struct ExplodedPlacement
{
    Matrix objectToGenerator;
    const Vector* points = nullptr;
    const VertexNormals* normals = nullptr;
    Float offset = 0.0;
    // One weight per point, or null for the plain offset.
    const WeightList* weights = nullptr;
};

// The number of entries of the edge table of neighbor (BuildEdgeTable): up to the last edge with
// two end points. The table's entries are the neighbor's EdgePoints, so the pipeline reads them
// there instead of copying them.
Int32 EdgeTableCount(const Neighbor& neighbor);

// Appends one two-point run per marked edge of the edge table of neighbor (tableCount entries),
// lower point index first, placed by placement; nothing when marks and the table differ in length.
// Then drops every empty run of runs.
void AppendExplodedRuns(const Neighbor& neighbor, Int32 tableCount, const EdgeMarks& marks,
                        const ExplodedPlacement& placement, RunList& runs);

// Trims or lengthens every run of runs by the Length settings of data about the pivot point.
void TrimRunLengths(PolygonOutlinePolyQyClass& generator, const BaseContainer& data, RunList& runs);

// The weights to move points by: weights when offset by fields holds and they have exactly one
// entry per point, else null (the plain offset).
inline const WeightList* OffsetWeights(Bool offsetByFields, const WeightList* weights, Int pointCount)
{
    return offsetByFields && weights && !weights->IsEmpty() && weights->GetCount() == pointCount ? weights
                                                                                                 : nullptr;
}

// Offset by fields of a build: Offset Fields is on and the restriction is not by fields.
Bool OffsetByFields(const BaseContainer& data);

} // namespace wireloom::edge
