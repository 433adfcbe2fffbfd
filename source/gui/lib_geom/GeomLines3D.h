// 3D lines, rays, segments and planes of the geometry toolkit. A line is a point and a direction,
// a ray the half of it ahead of its point, a segment its two end points, a plane a point and a
// normal. Ray checks compare unit directions component by component, so ray directions are
// expected to have length 1. Intersections write their point only on success unless they say
// otherwise.
#pragma once

#include "lib_geom/GeomBase.h"

namespace wireloom::geom
{

// Closest approach of the lines P1 + s d1 and P2 + t d2: writes s and t and returns
// (P1 + s d1) - (P2 + t d2). When a c - b^2 (a = d1.d1, b = d1.d2, c = d2.d2) is below the
// tolerance the lines count as parallel: s = t = 0 and the result is P1 - P2.
Vector ClosestApproach(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Bool& parallel,
                       Float& s, Float& t, Float tolerance);

// P on segment A-B: |(P - A) x (B - A)| below the tolerance (distance times length) and P between
// the end planes.
Bool IsPointOnSegment(const Vector& p, const Vector& a, const Vector& b, Float tolerance);

// normalize(P - Q) equals the unit direction D within the tolerance in every component.
Bool IsDirectionTowards(const Vector& p, const Vector& q, const Vector& d, Float tolerance);

// Squared distance of P from the line through A and B (from A when A = B) at most the tolerance.
Bool IsPointNearLine(const Vector& a, const Vector& b, const Vector& p, Float tolerance);

// The point where two lines meet, when they are not parallel and pass within the tolerance.
Bool LineLineIntersection(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2,
                          Vector& point, Float tolerance);

// Line P + t d against segment A-B (on the segment within 10 times the tolerance).
Bool LineSegmentIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b,
                             Vector& point, Float tolerance);

// Segment A1-B1 against segment A2-B2 (each within 10 times the tolerance).
Bool SegmentSegmentIntersection(const Vector& a1, const Vector& b1, const Vector& a2, const Vector& b2,
                                Vector& point, Float tolerance);

// Two rays with unit directions.
Bool RayRayIntersection(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Vector& point,
                        Float tolerance);

// Line P1 + s d1 against the ray from P2 along the unit d2.
Bool LineRayIntersection(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2,
                         Vector& point, Float tolerance);

// The ray from P along the unit d against segment A-B.
Bool RaySegmentIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b, Vector& point,
                            Float tolerance);

// Line where two planes meet: a point with 0 on the axis where N1 x N2 is largest, and the
// direction N1 x N2 (not normalised). False for planes whose cross product's components sum below
// the tolerance in magnitude.
Bool PlanePlaneIntersection(const Vector& p1, const Vector& n1, const Vector& p2, const Vector& n2,
                            Vector& point, Vector& direction, Float tolerance);

// The point where line P + t d meets the plane (Q, n); false when |d.n| is within the tolerance.
Bool LinePlaneIntersection(const Vector& p, const Vector& d, const Vector& q, const Vector& n, Vector& point,
                           Float tolerance);

// As LinePlaneIntersection, also writing t. A line within the tolerance of parallel returns false,
// with inPlane true when P lies exactly in the plane. t = 0 and inPlane = false on entry.
Bool LinePlaneParameter(const Vector& p, const Vector& d, const Vector& q, const Vector& n, Vector& point,
                        Float& t, Bool& inPlane, Float tolerance);

// Segment A-B against the plane (t in [0, 1]). The point is written whenever the line meets the
// plane, also when the segment falls short.
Bool SegmentPlaneIntersection(const Vector& a, const Vector& b, const Vector& q, const Vector& n,
                              Vector& point, Float tolerance);

// The ray from P along d against the plane (t >= 0). The point is written whenever the line meets
// the plane, also behind the ray.
Bool RayPlaneIntersection(const Vector& p, const Vector& d, const Vector& q, const Vector& n, Vector& point,
                          Float tolerance);

} // namespace wireloom::geom
