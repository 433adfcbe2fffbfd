/*
 * Implements the hit tests. Lines and rays go through TriangleHit, which finds where the line
 * meets the triangle's plane and then checks the edge coordinates against the unit triangle. Quads
 * try the triangle (A, B, C) first and (A, C, D) only after a miss. Segments use the sheared
 * watertight test: SegmentTriangleIntersection picks the dominant axis of the segment direction,
 * builds the shear and hands it to ShearedTriangleTest, which returns barycentric coordinates and
 * the segment parameter t. TriangleEdgesHitTriangle runs the segment test over the three edges of
 * one triangle.
 */
#include "lib_geom/GeomTriangleTests.h"

#include "lib_geom/GeomCoordinates.h"
#include "lib_geom/GeomLines3D.h"

#include <cmath>
#include <utility>

namespace wireloom::geom
{

namespace
{
// Shared body of the line and ray tests; the ray flag only adds the rejection of t < 0. The normal
// is built from unit edge vectors, so its zero test does not depend on the triangle's size. A zero
// normal, or C near line A-B, rejects the triangle before any plane work.
Bool TriangleHit(const Vector& p, const Vector& d, const Vector& a, const Vector& b, const Vector& c,
                 Vector& point, Vector2d* coordinates, Float tolerance, Bool ray)
{
    const Vector n = Normalize(Cross(Normalize(b - a), Normalize(c - a)));
    if (n.IsZero() || IsPointNearLine(a, b, c, tolerance))
        return false;
    Float t = 0.0;
    Bool inPlane = false;
    if (!LinePlaneParameter(p, d, a, n, point, t, inPlane, tolerance) || (ray && t < 0.0))
        return false;
    // The coordinates are tested as a unit triangle: both must be non-negative and sum to at most
    // 1, with no tolerance. For example (0.5, 0.5) lies on edge B-C and hits, while (0.6, 0.5)
    // misses. The coordinates are written before this test, so a miss still reports them.
    const Vector2d xy = TriangleEdgeCoordinates(point, a, b, c);
    if (coordinates)
        *coordinates = xy;
    return xy.x >= 0.0 && xy.y >= 0.0 && xy.x + xy.y <= 1.0;
}

// The two sheared coordinates of a point relative to the origin.
Vector2d Shear(const Vector& p, const Vector& shear, Int64 kx, Int64 ky, Int64 kz)
{
    // For the segment direction itself this gives (dx - dx/dz·dz, dy - dy/dz·dz) = (0, 0). The
    // whole segment therefore collapses onto the sheared origin, and the hit test becomes a 2D
    // point-in-triangle test.
    return Vector2d(Component(p, kx) - shear.x * Component(p, kz),
                    Component(p, ky) - shear.y * Component(p, kz));
}

// Inclusive at both ends: with tolerance 0.01, the weights -0.01 and 1.01 pass and -0.02 fails.
Bool InBarycentricRange(Float w, Float tolerance)
{
    return w >= -tolerance && w <= 1.0 + tolerance;
}
} // namespace

Bool LineTriangleIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b,
                              const Vector& c, Vector& point, Vector2d* coordinates, Float tolerance)
{
    return TriangleHit(p, d, a, b, c, point, coordinates, tolerance, false);
}

Bool RayTriangleIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b,
                             const Vector& c, Vector& point, Vector2d* coordinates, Float tolerance)
{
    return TriangleHit(p, d, a, b, c, point, coordinates, tolerance, true);
}

Bool LineQuadIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b, const Vector& c,
                          const Vector& dd, Vector& point, Float tolerance)
{
    // Short-circuit: the triangle (A, C, D) is tried only when (A, B, C) misses, so a hit in the
    // first triangle leaves its point in point.
    return LineTriangleIntersection(p, d, a, b, c, point, nullptr, tolerance) ||
           LineTriangleIntersection(p, d, a, c, dd, point, nullptr, tolerance);
}

Bool RayQuadIntersection(const Vector& p, const Vector& d, const Vector& a, const Vector& b, const Vector& c,
                         const Vector& dd, Vector& point, Float tolerance)
{
    return RayTriangleIntersection(p, d, a, b, c, point, nullptr, tolerance) ||
           RayTriangleIntersection(p, d, a, c, dd, point, nullptr, tolerance);
}

Bool SegmentTriangleIntersection(const Vector& p0, const Vector& p1, const Vector& a, const Vector& b,
                                 const Vector& c, Vector& point, Vector* barycentric, Float tolerance)
{
    // A triangle within the tolerance of a line is turned away here; ShearedTriangleTest alone
    // catches only an exactly zero determinant.
    if (IsPointNearLine(a, b, c, tolerance))
        return false;
    const Vector dir = p1 - p0;
    // Without a direction the shear degenerates into a projection along x, which would report any
    // point in front of the triangle as a hit.
    if (dir.IsZero())
        return false;

    // kz is the axis with the largest |dir| component, with ties going to the lower axis: for dir
    // (1, 1, 2) kz = 2, for (2, 2, 0) kz = 0. Dividing by the largest component keeps dz non-zero
    // for any non-zero dir.
    Int64 kz = std::fabs(dir.y) > std::fabs(dir.x) ? 1 : 0;
    if (std::fabs(dir.z) > std::fabs(Component(dir, kz)))
        kz = 2;
    // kx and ky are the next two axes in cyclic order; for kz = 2 they are 0 and 1. A negative dz
    // swaps them, mirroring the 2D frame so it keeps the same handedness relative to the
    // direction.
    Int64 kx = (kz + 1) % 3;
    Int64 ky = (kx + 1) % 3;
    if (Component(dir, kz) < 0.0)
        std::swap(kx, ky);
    const Float dz = Component(dir, kz);
    // The shear is (dx/dz, dy/dz, 1/dz) in the permuted axes. The third component turns the kz
    // distances of the vertices into the segment parameter t.
    const Vector shear(SafeDivide(Component(dir, kx), dz), SafeDivide(Component(dir, ky), dz),
                       SafeDivide(1.0, dz));

    Vector bary;
    Float t = 0.0;
    // t is the fraction of P0-P1, so t = 0.5 is the midpoint and t outside [0, 1] lies beyond an
    // end of the segment.
    if (!ShearedTriangleTest(p0, a, b, c, shear, kx, ky, kz, bary, t) || t < 0.0 || t > 1.0)
        return false;
    // point is written before the barycentric check, so a result rejected by that check still
    // leaves the plane point here.
    point = p0 + dir * t;
    if (barycentric)
        *barycentric = bary;
    return InBarycentricRange(bary.x, tolerance) && InBarycentricRange(bary.y, tolerance) &&
           InBarycentricRange(bary.z, tolerance);
}

Bool ShearedTriangleTest(const Vector& o, const Vector& v0, const Vector& v1, const Vector& v2,
                         const Vector& shear, Int64 kx, Int64 ky, Int64 kz, Vector& barycentric, Float& t)
{
    // The vertices are taken relative to O, so the segment start becomes the origin and the
    // sheared direction passes through (0, 0).
    const Vector a = v0 - o, b = v1 - o, c = v2 - o;
    const Vector2d as = Shear(a, shear, kx, ky, kz);
    const Vector2d bs = Shear(b, shear, kx, ky, kz);
    const Vector2d cs = Shear(c, shear, kx, ky, kz);
    // u, v and w are twice the signed areas of the sub-triangles that the sheared origin makes
    // with edges V1-V2, V2-V0 and V0-V1. Each is the weight of the opposite vertex.
    const Float u = cs.x * bs.y - cs.y * bs.x;
    const Float v = as.x * cs.y - as.y * cs.x;
    const Float w = bs.x * as.y - bs.y * as.x;
    // Mixed signs put the origin outside. Zeros pass on either side, so an origin exactly on an
    // edge or vertex counts as inside, which keeps shared edges free of gaps. For example (1, 0,
    // 2) passes and (1, -1, 2) fails.
    if ((u < 0.0 || v < 0.0 || w < 0.0) && (u > 0.0 || v > 0.0 || w > 0.0))
        return false;
    // With all weights of one sign, det is zero only when all three are zero, that is when the
    // triangle is edge-on to the direction.
    const Float det = u + v + w;
    if (det == 0.0)
        return false;
    // t weights the vertices' kz distances by u, v, w and scales them by Sz = 1/dz. Dividing by
    // det makes the barycentric components sum to 1.
    t = SafeDivide(shear.z * (Component(a, kz) * u + Component(b, kz) * v + Component(c, kz) * w), det);
    barycentric = SafeDivide(Vector(u, v, w), det);
    return true;
}

Bool TriangleEdgesHitTriangle(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                              const Vector& e, const Vector& f, Float tolerance)
{
    // hit is scratch output, and the first edge found ends the test. The test is one-sided: the
    // edges of D, E, F are not tested against A, B, C.
    Vector hit;
    return SegmentTriangleIntersection(a, b, d, e, f, hit, nullptr, tolerance) ||
           SegmentTriangleIntersection(b, c, d, e, f, hit, nullptr, tolerance) ||
           SegmentTriangleIntersection(c, a, d, e, f, hit, nullptr, tolerance);
}

} // namespace wireloom::geom
