// Corner routines of the geometry toolkit: turning sense of a corner, a bisecting direction and the
// circumcircle of a triangle.
#pragma once

#include "lib_geom/GeomBase.h"

namespace wireloom::geom
{

// Corner P walked from R (previous) to Q (next): true when normalize(Q - P) x normalize(P - R)
// points along N, so a left turn seen from +z holds for N = (0, 0, -1). Also true, whatever N,
// when Q and R as positions seen from the origin lie on one line through it (within 1e-4).
Bool IsConvexCorner(const Vector& p, const Vector& q, const Vector& r, const Vector& n);

// IsConvexCorner of the points taken as (x, y, 0) with N = (0, 0, -1): the corners of a
// counter-clockwise polygon (left turns) are the convex ones.
Bool IsConvexCorner2D(const Vector2d& p, const Vector2d& q, const Vector2d& r);

// Bisecting direction at a corner with edge vectors e1, e2 about the normal N; len1 and len2 are
// the edges' lengths (0: the edge is taken as it is). With both lengths exactly 1 the bisector of
// the edge normals e1 x N and N x e2 is returned; otherwise the in-plane part of the edges'
// bisector, normalised and turned by the convexity of the corner. Parallel edges give the
// in-plane direction perpendicular to e2.
Vector CornerBisector(const Vector& e1, const Vector& e2, const Vector& n, Float len1, Float len2);

// Centre and radius of the circle through A, B, C; false when a side is shorter than the tolerance
// or the points are (nearly) collinear.
Bool Circumcircle(const Vector& a, const Vector& b, const Vector& c, Vector& center, Float& radius,
                  Float tolerance);

} // namespace wireloom::geom
