// Neighbor: the edge adjacency of one polygon array.
#pragma once

#include "sdk/object.h"

class BaseSelect;

// Adjacency of the polygons of one object: edges, the polygons around a point and across an edge.
//
// Edges are numbered densely in first-seen order: polygons in index order, their sides in the
// order a-b, b-c, c-d, d-a; the two sides that join the same two points (in either direction)
// share one edge index. A side whose two points are equal carries no edge of its own: it gets a
// real edge index of the same polygon (a triangle's c-d side that of its b-c side); a polygon whose
// corners are all one point gets one edge index of its own, without end points. The numbering
// depends on the polygon array alone, and every edge index is below 4 x polygon count.
//
// Init copies what it needs, so the adjacency outlives the array it was built from (InitInPlace
// does not). Init lists the polygons around every point; the edge numbering is made once, by the
// first question that needs an edge index (safe from several threads), so a caller that asks only
// for polygons around points and across sides never pays for it. Every query costs O(valence) at
// most (the polygons around the point of the two with fewer), the queries by polygon side or
// edge index O(1) once the numbering is made.
class SDK_API Neighbor
{
public:
    Neighbor();
    ~Neighbor();
    Neighbor(const Neighbor&) = delete;
    Neighbor& operator=(const Neighbor&) = delete;

    // Builds the adjacency of polygonCount polygons over pointCount points in O(polygon count +
    // point count), whatever the valence of the points. The selection is accepted for the host's signature
    // and must be null (a non-null selection restricts nothing here). False, leaving an empty adjacency, for
    // a negative count, a null polygon array with polygons, a corner index outside 0..pointCount-1, more
    // polygons than edge indices can number (4 x polygon count above the Int32 range), or no memory.
    Bool Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, const BaseSelect* selection);

    // Init without the copy of the corners: the adjacency reads them from polygons, which must
    // stay as they are, where they are, while it is used (the memory and the time of the copy are
    // saved where the polygons outlive the adjacency anyway).
    Bool InitInPlace(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount);

    // Number of edges (distinct edge indices); 0 before a successful Init.
    Int32 GetEdgeCount() const;
    Int32 GetPointCount() const { return _pointCount; }
    Int32 GetPolygonCount() const { return _polygonCount; }

    // The four edge indices of polygon's sides a-b, b-c, c-d, d-a; null for a polygon outside
    // 0..polygon count-1.
    const Int32* PolygonEdges(Int32 polygon) const;

    // The polygons that use point, in ascending index, each once; *count is their number. Null
    // (count 0) for a point outside 0..point count-1 or used by no polygon. count may be null.
    const Int32* PointPolygons(Int32 point, Int32* count) const;

    // The polygon on the other side of edge a-b (either direction) from polygon: the lowest-index
    // polygon other than polygon that has a side joining a and b (on a non-manifold edge, the
    // first other one); -1 when there is none, when a and b are joined by no side, or for a point
    // or polygon index out of range.
    Int32 PolygonAcrossEdge(Int32 a, Int32 b, Int32 polygon) const;

    // The two lowest-index polygons with a side joining a and b (first < second); second is -1 on
    // a border edge, both -1 when no side joins a and b.
    void EdgePolygons(Int32 a, Int32 b, Int32* first, Int32* second) const;

    // EdgePolygons of the end points of edge, in constant time: the two lowest-index polygons with
    // a side on it (second -1 on a border); both -1 for an edge outside 0..edge count-1 or one
    // without end points.
    void PolygonsOfEdge(Int32 edge, Int32* first, Int32* second) const;

    // The edge index of the edge joining a and b, or -1 when no side joins them.
    Int32 EdgeIndex(Int32 a, Int32 b) const;

    // The two end points of edge (as the first side that reached it has them, a then b); false for
    // an edge outside 0..edge count-1 or one without end points.
    Bool EdgePoints(Int32 edge, Int32* a, Int32* b) const;

    // Frees everything; the adjacency is then empty as before Init.
    void Flush();

private:
    Bool Build(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, Bool copyCorners);
    // Up to wanted sides (as 4 * polygon + side) joining a and b, of polygons other than skip, in
    // polygon order; returns how many were found.
    Int32 SidesJoining(Int32 a, Int32 b, Int32 skip, Int32* found, Int32 wanted) const;

    struct Data;
    Data* _data = nullptr;
    Int32 _pointCount = 0;
    Int32 _polygonCount = 0;
};
