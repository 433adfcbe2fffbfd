/*
 * Implements the 2D tests declared in its header: a triangle test by signed areas, winding numbers
 * with an optional stop on an edge, ray-cast containment, and segment intersection and
 * point-on-segment tests. The file-local helpers Winding, InRayRange and InRange are shared among
 * them, and no state is kept between calls. Each polygon is closed by its index arithmetic, the
 * last vertex joining the first.
 */
#include "lib_geom/GeomContainment2D.h"

#include <cmath>

namespace wireloom::geom
{

namespace
{
constexpr Float RAY_LENGTH = 10000.0;
constexpr Float RAY_TOLERANCE = 1e-4;

// Walks the edges for the winding number. With edge given, a point exactly on a crossing edge
// stops the walk: edge is set and 1 returned.
Int64 Winding(const Vector2d& p, const BaseArray<Vector2d>& polygon, Int64* edge)
{
    const Int32 n = Count32(polygon);
    Int64 w = 0;
    for (Int32 i = 0; i < n; ++i)
    {
        const Vector2d& a = polygon[i];
        const Vector2d& b = polygon[(i + 1) % n];
        // Half-open span test: an edge counts only when P's y lies in [lower y, upper y), so a
        // vertex shared by two edges is crossed once and horizontal edges never match.
        const Bool upward = p.y >= a.y && p.y < b.y;
        const Bool downward = p.y < a.y && p.y >= b.y;
        if (!upward && !downward)
            continue;
        const Float isLeft = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (edge && isLeft == 0.0)
        {
            *edge = i;
            return 1;
        }
        if (upward && isLeft > 0.0)
            ++w;
        else if (downward && isLeft < 0.0)
            --w;
    }
    return w;
}

Bool InRayRange(Float parameter)
{
    return parameter >= -RAY_TOLERANCE && parameter <= 1.0 + RAY_TOLERANCE;
}

Bool InRange(Float value, Float low, Float high)
{
    return value >= low && value <= high;
}
} // namespace

Bool IsPointInTriangle2D(const Vector2d& p, const Vector2d& a, const Vector2d& b, const Vector2d& c)
{
    // l is twice the signed area; multiplying h and k by l makes the test hold for either
    // orientation. Example: a (0,0), b (1,0), c (0,1), p (0.25,0.25) gives l 1, h 0.25, k 0.25,
    // and 0.5 below 1, so inside.
    const Float l = Cross2(b - a, c - a);
    if (l == 0.0)
        return false;
    const Float h = Cross2(p - a, c - a) * l;
    const Float k = Cross2(b - a, p - a) * l;
    return h >= 0.0 && k >= 0.0 && l * l > k + h;
}

Int64 WindingNumber2D(const Vector2d& p, const BaseArray<Vector2d>& polygon)
{
    return Winding(p, polygon, nullptr);
}

Int64 WindingNumberOrEdge2D(const Vector2d& p, const BaseArray<Vector2d>& polygon, Int64& edge)
{
    edge = -1;
    return Winding(p, polygon, &edge);
}

Bool IsPointInPolygon2D(const Vector2d& p, const BaseArray<Vector2d>& polygon)
{
    const Int32 n = Count32(polygon);
    BaseArray<UChar> counted;
    if (!counted.Resize(n > 0 ? n : 0))
        return false;
    const Vector2d ray(RAY_LENGTH, 0.0);
    Int64 crossings = 0;
    // Counts a vertex the ray passes through once, whichever edges find it.
    auto countVertex = [&](Int32 index)
    {
        if (!counted[index])
        {
            counted[index] = 1;
            ++crossings;
        }
    };
    for (Int32 i = 0; i < n; ++i)
    {
        const Int32 next = (i + 1) % n;
        const Vector2d& a = polygon[i];
        const Vector2d& b = polygon[next];
        if (IsClose2(a, p, RAY_TOLERANCE))
            return false;
        // With the ray along +x, m is -10000 times the edge's y extent, so a horizontal edge gives
        // 0 and is only checked for a vertex ahead of P.
        const Float m = ray.y * (b.x - a.x) - ray.x * (b.y - a.y);
        Bool hit = false;
        Float s = 0.0;
        if (m != 0.0)
        {
            // s works out to (p.y - a.y) / (b.y - a.y), the edge parameter of the crossing; t is
            // the ray parameter, so t times 10000 is the distance ahead of P.
            s = SafeDivide(ray.y * (p.x - a.x) - (p.y - a.y) * ray.x, m);
            const Float t = SafeDivide((b.y - a.y) * (p.x - a.x) - (p.y - a.y) * (b.x - a.x), m);
            hit = InRayRange(s) && InRayRange(t);
        }
        if (!hit)
        {
            // A vertex on the ray's line ahead of P.
            if (IsClose2(Normalize2(a - p), Vector2d(1.0, 0.0), RAY_TOLERANCE))
                countVertex(i);
            continue;
        }
        const Vector2d x = a + s * (b - a);
        if (IsClose2(x, a, RAY_TOLERANCE))
            countVertex(i);
        else if (IsClose2(x, b, RAY_TOLERANCE))
            countVertex(next);
        else
            ++crossings;
    }
    return crossings % 2 == 1;
}

Bool DoSegmentsIntersect2D(const Vector2d& p1, const Vector2d& p2, const Vector2d& p3, const Vector2d& p4)
{
    const Vector2d a = p2 - p1;
    const Vector2d b = p3 - p4;
    const Vector2d c = p1 - p3;
    // d and e are the parameters along P1-P2 and P3-P4 scaled by f, so both must lie between 0 and
    // f, whichever sign f has.
    const Float f = b.x * a.y - b.y * a.x;
    if (f == 0.0)
        return false;
    const Float d = c.x * b.y - c.y * b.x;
    const Float e = c.y * a.x - c.x * a.y;
    if (f > 0.0)
        return InRange(d, 0.0, f) && InRange(e, 0.0, f);
    return InRange(d, f, 0.0) && InRange(e, f, 0.0);
}

Bool SegmentIntersection2D(const Vector2d& p1, const Vector2d& p2, const Vector2d& p3, const Vector2d& p4,
                           Vector2d& point, Float tolerance)
{
    point = Vector2d();
    const Vector2d d1 = p2 - p1;
    const Float h = (p4.y - p3.y) * d1.x - (p4.x - p3.x) * d1.y;
    if (h == 0.0)
        return false;
    const Float t = SafeDivide((p3.x - p1.x) * (p4.y - p3.y) - (p3.y - p1.y) * (p4.x - p3.x), h);
    const Float u = SafeDivide((p3.x - p1.x) * d1.y - (p3.y - p1.y) * d1.x, h);
    if (!InRange(t, -tolerance, 1.0 + tolerance) || !InRange(u, -tolerance, 1.0 + tolerance))
        return false;
    point = p1 + t * d1;
    return true;
}

Bool IsPointOnSegment2D(const Vector2d& p, const Vector2d& a, const Vector2d& b, Float tolerance)
{
    if (IsClose2(a, b, tolerance))
        return false;
    const Vector2d ab = b - a;
    if (std::fabs(Cross2(ab, p - a)) > tolerance)
        return false;
    // The dot product of P - A with AB lies within [0, |AB|^2] exactly when P projects onto the
    // segment.
    return InRange(Dot2(p - a, ab), 0.0, Dot2(ab, ab));
}

} // namespace wireloom::geom
