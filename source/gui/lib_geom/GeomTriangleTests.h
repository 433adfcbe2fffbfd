// Hit tests of lines, rays and segments against triangles and quads. A quad A, B, C, D is split
// along A-C into the triangles (A, B, C) and (A, C, D).
#pragma once

#include "lib_geom/GeomBase.h"

namespace wireloom::geom
{

// Line P + t d against the triangle A, B, C. Writes the point where the line meets the triangle's
// plane (also when it then misses the triangle) and, when asked, the coordinates (x of C - A,
// y of B - A). False for a degenerate triangle (C within the tolerance of line A-B) and for a line
// within the tolerance of parallel.
Bool LineTriangleIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b,
                              const Vector& c, Vector& point, Vector2d* coordinates, Float tolerance);

// As LineTriangleIntersection for the ray from P along d; a meeting behind P (t < 0) misses.
Bool RayTriangleIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b,
                             const Vector& c, Vector& point, Vector2d* coordinates, Float tolerance);

// Line against the quad: the triangle (A, B, C) first, then (A, C, D).
Bool LineQuadIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b, const Vector& c,
                          const Vector& dd, Vector& point, Float tolerance);

// Ray against the quad, as LineQuadIntersection.
Bool RayQuadIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b, const Vector& c,
                         const Vector& dd, Vector& point, Float tolerance);

// Watertight test of segment P0-P1 against the triangle A, B, C in sheared coordinates: edges and
// vertices the segment passes exactly count as hits, barycentric coordinates within
// [-tolerance, 1 + tolerance] count as inside. Writes the point (and, when asked, the barycentric
// coordinates) once the segment reaches the triangle's plane. A segment of length 0 and a
// degenerate triangle never hit.
Bool SegmentTriangleIntersection(const Vector& p0, const Vector& p1, const Vector& a, const Vector& b,
                                 const Vector& c, Vector& point, Vector* barycentric, Float tolerance);

// Core of the watertight test: the triangle V0, V1, V2 seen from O after the shear
// (Sx, Sy, Sz) = shear along the axes kx, ky, kz (0 x, 1 y, 2 z). False when the sheared origin
// lies outside or the triangle is edge-on; otherwise writes the barycentric coordinates and the
// line parameter t (not range checked).
Bool ShearedTriangleTest(const Vector& o, const Vector& v0, const Vector& v1, const Vector& v2,
                         const Vector& shear, Int64 kx, Int64 ky, Int64 kz, Vector& barycentric, Float& t);

// True when an edge of the triangle A, B, C (A-B, B-C, C-A) passes through the triangle D, E, F.
Bool TriangleEdgesHitTriangle(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                              const Vector& e, const Vector& f, Float tolerance);

} // namespace wireloom::geom
