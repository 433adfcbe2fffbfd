// Coordinate routines of the geometry toolkit: triangle coordinates, mean-value weights, bilinear
// interpolation on a quad and its inverse, and a point-in-quad test.
//
// Quad convention: corners A, B, C, D (P0 to P3) sit at the parameters (0,0), (1,0), (1,1), (0,1);
// the point at (u, v) is ((1 - u) A + u B)(1 - v) + (u C + (1 - u) D) v.
#pragma once

#include "lib_geom/GeomBase.h"

namespace wireloom::geom
{

// Least-squares coordinates of P (or its projection into the triangle's plane): x is the
// coefficient of C - A, y that of B - A. A degenerate triangle gives (0, 0).
Vector2d TriangleEdgeCoordinates(const Vector& p, const Vector& a, const Vector& b, const Vector& c);

// (wA, wB, wC) of P; (1, 0, 0) for a degenerate triangle.
Vector BarycentricCoordinates(const Vector& p, const Vector& a, const Vector& b, const Vector& c);

// P's projection inside the triangle A, B, C, borders included.
Bool IsPointInTriangle(const Vector& p, const Vector& a, const Vector& b, const Vector& c);

// Mean-value weights of x, one per polygon vertex, not normalised (all non-negative). A point on
// an edge (within 1e-4) gets the two linear weights of that edge and zeros elsewhere. A polygon
// without vertices gives an empty list; OUT_OF_MEMORY when a work array cannot be sized.
GeomResult<Float> MeanValueWeights(const Vector& x, const BaseArray<Vector>& polygon);

// The quad's point at (u, v).
Vector BilinearPoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d, Float u, Float v);
Vector2d BilinearPoint(const Vector2d& a, const Vector2d& b, const Vector2d& c, const Vector2d& d, Float u,
                       Float v);

// (u, v) of Q on the quad, solved in closed form in the quad's dominant plane; clamped to [0, 1].
void InverseBilinear(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, const Vector& q,
                     Vector2d& result);

// (u, v) of Q by Newton's method in the quad's dominant plane.
void InverseBilinearNewton(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                           const Vector& q, Int32 iterations, Vector2d& result);

// Closed-form (u, v) of Q = P0 + u E + v F + u v G: a quadratic in u (else in v, else the linear
// map), the other parameter taken per root from the axis that determines it best. Of two roots the
// one inside the quad is kept; a root whose other parameter is left free (the spurious root of a
// collapsed side) never wins over one that is not. Clamped to [0, 1]; (0, 0) for a quad collapsed
// into a point.
void SolveInverseBilinear2D(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2, const Vector2d& p3,
                            const Vector2d& q, Vector2d& result);

// Newton's method from (0.5, 0.5), each step clamped to [0, 1], at most `iterations` steps. A
// singular Jacobian (|det| < 1e-12) stops early with the iterate reached so far; the result is
// always written.
void IterateInverseBilinear2D(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2, const Vector2d& p3,
                              const Vector2d& q, Int32 iterations, Vector2d& result);

// The quad and Q reduced to the two coordinates of the quad's dominant plane: (y, z), (x, z) or,
// on ties, (x, y).
void ProjectQuadToDominantPlane(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                                const Vector& q, Vector2d& p0Out, Vector2d& p1Out, Vector2d& p2Out,
                                Vector2d& p3Out, Vector2d& qOut);

// u such that Q lies on the segment from P0 + u (P1 - P0) to P3 + u (P2 - P3). Writes both roots
// clamped to [0, 1] and returns the first. A negative discriminant (below -1e-4) gives zero roots
// and returns -1e-4. Parallel sides P0-P1 and P3-P2 make the equation linear: with retry on it is
// solved again with the corners nudged by 1e-6, otherwise (or when the nudge keeps them parallel)
// as the linear equation.
Float QuadEdgeParameters2D(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2, const Vector2d& p3,
                           const Vector2d& q, Float& u1, Float& u2, Bool retry);

// u of a point on the 3D quad: tries the projections (x, y), (z, y), (x, z) and keeps the root whose
// iso-u segment passes closest to Q.
Float QuadParameterOfPoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                           const Vector& q);

// P in the quad. Bilinear on: u from QuadParameterOfPoint (clamped to [0, 1], so points beyond the
// u-range count as on the quad's edge) and v along the iso-u segment. Bilinear off: the coordinates
// of the triangle A, B, C (u of C - A, v of B - A; D unused, u + v not tested, so the test covers the
// parallelogram on A, B, C). True when 0 <= u, v <= 1 + tolerance; u and v are -DBL_MAX on entry.
Bool IsPointInQuad2D(const Vector2d& p, const Vector2d& a, const Vector2d& b, const Vector2d& c,
                     const Vector2d& d, Bool bilinear, Float& u, Float& v, Float tolerance);

} // namespace wireloom::geom
