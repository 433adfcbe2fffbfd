// Measures of the geometry toolkit: planar angle, distance ratio, plane fit, projection of a
// polygon into its plane, triangle, quad and polygon areas, and polygon normals.
#pragma once

#include "lib_geom/GeomBase.h"

namespace wireloom::geom
{

// Angle from a to b in [-pi, pi]; each point's angle is measured from the y axis towards the x axis
// (atan2(x, y)), so SignedAngle2D((0, 1), (1, 0)) = pi/2.
Float SignedAngle2D(const Vector2d& a, const Vector2d& b);

// |q - o| / |p - o|, 0 when p equals o; clamped to [0, 1] when clamp is on.
Float DistanceRatio(const Vector& o, const Vector& p, const Vector& q, Bool clamp);
// The same with the points taken as (x, y, 0).
Float DistanceRatio2D(const Vector2d& o, const Vector2d& p, const Vector2d& q, Bool clamp);

// Fits a plane to points by inverse power iteration on their scatter matrix. Writes the centroid
// and the unit direction of least spread; false (both zero) with 2 points or fewer. The iteration
// stops once a step moves no component by more than 1e-4, or after maximumIterations steps; with
// no step run the normal stays zero. The result does not depend on the points' scale or
// orientation.
Bool FitPlane(const BaseArray<Vector>& points, Vector& centroid, Vector& normal, Int64 maximumIterations);

// Maps polygon points into 2D axes in the plane of a unit normal: u along p0 - p1 and
// v = normal x (p0 - p1). With repair on and two consecutive 2D points equal, the axes are rebuilt
// from the centroid towards the first point that lies off it. Fewer than two points give zero axes
// (a single point maps to (0, 0)). OUT_OF_MEMORY with an empty array when the result cannot be sized.
GeomResult<Vector2d> ProjectPolygonToPlane2D(const BaseArray<Vector>& points, const Vector& normal,
                                             Bool repair);

// Area of the triangle a, b, c.
Float TriangleArea(const Vector& a, const Vector& b, const Vector& c);

// Sum of the areas of the triangles (a, b, c) and (b, c, d); for a quad that is not a
// parallelogram this is not the quad's area.
Float QuadArea(const Vector& a, const Vector& b, const Vector& c, const Vector& d);

// Area of a planar polygon in any orientation and at any scale, measured in its fitted plane;
// 0 with fewer than 3 points, and 0 (with a console report) when memory runs out.
Float PolygonArea(const BaseArray<Vector>& points);

// Newell's normal of a closed polygon; unnormalised its length is twice the polygon's area.
Vector NewellNormal(const BaseArray<Vector>& points, Bool normalize);

// Newell's normal of the polygon points[indices[i]]; an index outside points gives the zero vector.
Vector NewellNormalOfIndices(const BaseArray<Vector>& points, const BaseArray<Int32>& indices,
                             Bool normalize);

} // namespace wireloom::geom
