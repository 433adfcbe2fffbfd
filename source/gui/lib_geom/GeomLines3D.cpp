/*
 * Builds every line, ray and segment intersection on LineLineIntersection. That routine calls
 * ClosestApproach and takes the point on the first line when the gap is below the tolerance. The
 * segment and ray variants then filter that point with IsPointOnSegment (ten times looser) and
 * IsDirectionTowards, and Accept copies it out only when all checks pass. The segment and ray
 * plane routines reuse LinePlaneParameter and bound its t to [0, 1] or t >= 0.
 * PlanePlaneIntersection solves its point directly.
 */
#include "lib_geom/GeomLines3D.h"

#include <cmath>

namespace wireloom::geom
{

namespace
{
// The segment checks of the composed intersections are ten times looser than the line meeting.
constexpr Float SEGMENT_TOLERANCE_FACTOR = 10.0;

// Writes the found point only when every check passed.
Bool Accept(Bool passes, const Vector& found, Vector& point)
{
    if (passes)
        point = found;
    return passes;
}
} // namespace

Vector ClosestApproach(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Bool& parallel,
                       Float& s, Float& t, Float tolerance)
{
    const Float a = Dot(d1, d1);
    const Float b = Dot(d1, d2);
    const Float c = Dot(d2, d2);
    // m = |d1|^2 |d2|^2 - (d1.d2)^2 = |d1 x d2|^2 is zero for parallel directions, so the
    // tolerance is compared to a squared quantity here.
    const Float m = a * c - b * b;
    const Vector w = p1 - p2;
    if (tolerance > m)
    {
        s = 0.0;
        t = 0.0;
        parallel = true;
        return w;
    }
    parallel = false;
    // s and t make the gap perpendicular to both directions. For example, P1 = (0,0,1) with d1 =
    // (1,0,0) and P2 = (0,2,0) with d2 = (0,1,0) give w = (0,-2,1), m = 1, s = 0 and t = -2, so
    // the gap is (0,0,1).
    s = SafeDivide(b * Dot(w, d2) - c * Dot(w, d1), m);
    t = SafeDivide(a * Dot(w, d2) - b * Dot(w, d1), m);
    return w + d1 * s - d2 * t;
}

Bool IsPointOnSegment(const Vector& p, const Vector& a, const Vector& b, Float tolerance)
{
    const Vector ab = b - a;
    return Cross(p - a, ab).GetLength() < tolerance && Dot(p - a, ab) >= 0.0 && Dot(p - b, ab) <= 0.0;
}

Bool IsDirectionTowards(const Vector& p, const Vector& q, const Vector& d, Float tolerance)
{
    return IsClose(Normalize(p - q), d, tolerance);
}

Bool IsPointNearLine(const Vector& a, const Vector& b, const Vector& p, Float tolerance)
{
    const Vector ab = b - a;
    const Float f = SafeDivide(Dot(p - a, ab), ab.GetSquaredLength());
    const Vector residual = p - (a + ab * f);
    return tolerance >= residual.GetSquaredLength();
}

Bool LineLineIntersection(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2,
                          Vector& point, Float tolerance)
{
    Bool parallel = false;
    Float s = 0.0, t = 0.0;
    const Vector gap = ClosestApproach(p1, d1, p2, d2, parallel, s, t, tolerance);
    // One tolerance limits both the squared cross-product measure m and the plain gap length.
    if (parallel || gap.GetLength() >= tolerance)
        return false;
    // The reported point lies on the first line, so it may sit up to the tolerance away from the
    // second.
    point = p1 + d1 * s;
    return true;
}

Bool LineSegmentIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b,
                             Vector& point, Float tolerance)
{
    Vector x;
    // The segment's line runs from B towards A. Its sign does not matter, because only the first
    // line's point is used.
    return Accept(LineLineIntersection(p, d, a, Normalize(a - b), x, tolerance) &&
                      IsPointOnSegment(x, a, b, SEGMENT_TOLERANCE_FACTOR * tolerance),
                  x, point);
}

Bool SegmentSegmentIntersection(const Vector& a1, const Vector& b1, const Vector& a2, const Vector& b2,
                                Vector& point, Float tolerance)
{
    Vector x;
    return Accept(LineLineIntersection(a1, Normalize(b1 - a1), a2, Normalize(b2 - a2), x, tolerance) &&
                      IsPointOnSegment(x, a1, b1, SEGMENT_TOLERANCE_FACTOR * tolerance) &&
                      IsPointOnSegment(x, a2, b2, SEGMENT_TOLERANCE_FACTOR * tolerance),
                  x, point);
}

Bool RayRayIntersection(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2, Vector& point,
                        Float tolerance)
{
    Vector x;
    // A meeting point behind either origin fails IsDirectionTowards, because the direction to it
    // is reversed.
    return Accept(LineLineIntersection(p1, d1, p2, d2, x, tolerance) &&
                      IsDirectionTowards(x, p1, d1, tolerance) && IsDirectionTowards(x, p2, d2, tolerance),
                  x, point);
}

Bool LineRayIntersection(const Vector& p1, const Vector& d1, const Vector& p2, const Vector& d2,
                         Vector& point, Float tolerance)
{
    Vector x;
    return Accept(LineLineIntersection(p1, d1, p2, d2, x, tolerance) &&
                      IsDirectionTowards(x, p2, d2, tolerance),
                  x, point);
}

Bool RaySegmentIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b, Vector& point,
                            Float tolerance)
{
    Vector x;
    return Accept(LineLineIntersection(p, d, a, Normalize(a - b), x, tolerance) &&
                      IsPointOnSegment(x, a, b, SEGMENT_TOLERANCE_FACTOR * tolerance) &&
                      IsDirectionTowards(x, p, d, tolerance),
                  x, point);
}

Bool PlanePlaneIntersection(const Vector& p1, const Vector& n1, const Vector& p2, const Vector& n2,
                            Vector& point, Vector& direction, Float tolerance)
{
    // l is the direction of the meeting line. The sum of its absolute components tests for
    // near-parallel planes.
    const Vector l = Cross(n1, n2);
    const Float ax = std::fabs(l.x), ay = std::fabs(l.y), az = std::fabs(l.z);
    if (tolerance > ax + ay + az)
        return false;
    const Float d1 = -Dot(n1, p1);
    const Float d2 = -Dot(n2, p2);
    // The point is put on the coordinate plane of the largest component of l, with ties going to
    // the later axis. For example, l = (0,0,2) sets z = 0 and solves x and y from the two plane
    // equations by Cramer's rule over l.z.
    if (ax > ay && ax > az)
        point = Vector(0.0, SafeDivide(n1.z * d2 - n2.z * d1, l.x), SafeDivide(n2.y * d1 - n1.y * d2, l.x));
    else if (ax <= ay && ay > az)
        point = Vector(SafeDivide(n2.z * d1 - n1.z * d2, l.y), 0.0, SafeDivide(n1.x * d2 - n2.x * d1, l.y));
    else
        point = Vector(SafeDivide(n1.y * d2 - n2.y * d1, l.z), SafeDivide(n2.x * d1 - n1.x * d2, l.z), 0.0);
    direction = l;
    return true;
}

Bool LinePlaneIntersection(const Vector& p, const Vector& d, const Vector& q, const Vector& n, Vector& point,
                           Float tolerance)
{
    const Float u = Dot(d, n);
    if (tolerance >= std::fabs(u))
        return false;
    // t = (Q - P).n / d.n is where the line's signed distance to the plane reaches zero.
    point = p + d * SafeDivide(-Dot(p - q, n), u);
    return true;
}

Bool LinePlaneParameter(const Vector& p, const Vector& d, const Vector& q, const Vector& n, Vector& point,
                        Float& t, Bool& inPlane, Float tolerance)
{
    t = 0.0;
    inPlane = false;
    const Float f = Dot(d, n);
    const Float e = -Dot(p - q, n);
    if (tolerance >= std::fabs(f))
    {
        // An exact comparison: any nonzero offset of P from the plane reports not in the plane.
        inPlane = e == 0.0;
        return false;
    }
    t = SafeDivide(e, f);
    point = p + d * t;
    return true;
}

Bool SegmentPlaneIntersection(const Vector& a, const Vector& b, const Vector& q, const Vector& n,
                              Vector& point, Float tolerance)
{
    Float t = 0.0;
    Bool inPlane = false;
    // B - A as the direction makes t in [0, 1] span the segment. inPlane is discarded, so a
    // segment lying in the plane returns false.
    return LinePlaneParameter(a, b - a, q, n, point, t, inPlane, tolerance) && t >= 0.0 && t <= 1.0;
}

Bool RayPlaneIntersection(const Vector& p, const Vector& d, const Vector& q, const Vector& n, Vector& point,
                          Float tolerance)
{
    Float t = 0.0;
    Bool inPlane = false;
    // The same call without an upper bound on t. A ray lying in the plane also returns false.
    return LinePlaneParameter(p, d, q, n, point, t, inPlane, tolerance) && t >= 0.0;
}

} // namespace wireloom::geom
