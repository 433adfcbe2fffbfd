// 2D tests of the geometry toolkit: containment in a triangle or a polygon, winding numbers, and
// segments against segments and points. Polygon edge i runs from vertex i to vertex (i + 1) mod n.
#pragma once

#include "lib_geom/GeomBase.h"

namespace wireloom::geom
{

// P inside the triangle A, B, C of either orientation. The edges at A count as inside, the edge
// B-C as outside; a degenerate triangle contains nothing.
Bool IsPointInTriangle2D(const Vector2d& p, const Vector2d& a, const Vector2d& b, const Vector2d& c);

// Winding number of the polygon around P: +1 per counter-clockwise turn, -1 per clockwise one.
// Horizontal edges never cross; an empty polygon gives 0.
Int64 WindingNumber2D(const Vector2d& p, const BaseArray<Vector2d>& polygon);

// As WindingNumber2D, but when P lies exactly on a non-horizontal edge, writes that edge's index
// to edge and returns 1 at once; otherwise edge is -1.
Int64 WindingNumberOrEdge2D(const Vector2d& p, const BaseArray<Vector2d>& polygon, Int64& edge);

// Ray-cast containment (ray of length 10000 towards +x, parameter tolerance 1e-4). A point on a
// vertex is outside. The tolerance is relative to the ray, so points up to 1 unit right of an edge
// count that edge as crossed: thin polygons (under 1 unit) can be misjudged. False when the
// vertex flags cannot be allocated.
Bool IsPointInPolygon2D(const Vector2d& p, const BaseArray<Vector2d>& polygon);

// Segment P1-P2 against P3-P4 without division; shared end points intersect, parallel or
// collinear segments never do.
Bool DoSegmentsIntersect2D(const Vector2d& p1, const Vector2d& p2, const Vector2d& p3, const Vector2d& p4);

// Crossing point of segment P1-P2 with P3-P4 when both parameters lie within
// [-tolerance, 1 + tolerance]; the point is on P1-P2 (or its extension) and is (0, 0) on a miss.
// Parallel segments never cross.
Bool SegmentIntersection2D(const Vector2d& p1, const Vector2d& p2, const Vector2d& p3, const Vector2d& p4,
                           Vector2d& point, Float tolerance);

// P on segment A-B: |cross2(B - A, P - A)| within the tolerance (so it scales with the segment's
// length) and P's projection within the segment. A segment shorter than the tolerance in x and y
// holds no point.
Bool IsPointOnSegment2D(const Vector2d& p, const Vector2d& a, const Vector2d& b, Float tolerance);

} // namespace wireloom::geom
