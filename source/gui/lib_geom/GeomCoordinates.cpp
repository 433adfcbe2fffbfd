#include "lib_geom/GeomCoordinates.h"

#include "lib_geom/GeomLines3D.h"
#include "lib_geom/GeomMeasures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace wireloom::geom
{

namespace
{
// Parameters a little outside [0, 1] still count as inside when the roots are compared.
constexpr Float ROOT_LOW = -1e-4;
constexpr Float ROOT_HIGH = 1.0001;
constexpr Float SINGULAR_JACOBIAN = 1e-12;
constexpr Float NUDGE = 1e-6;
constexpr Float NEGATIVE_DISCRIMINANT = -1e-4;
constexpr Float ON_EDGE = 1e-4;
// An iso-line shorter than this part of the edges it is made from has shrunk to a point: what is
// left of it is rounding of the root and of G, which grows as the two roots draw together.
constexpr Float POINT_ISO_LINE = 1e-10;

template <typename V> V Bilinear(const V& a, const V& b, const V& c, const V& d, Float u, Float v)
{
    return (a * (1.0 - u) + b * u) * (1.0 - v) + (c * u + d * (1.0 - u)) * v;
}

Bool InRootRange(const Vector2d& uv)
{
    return uv.x >= ROOT_LOW && uv.x <= ROOT_HIGH && uv.y >= ROOT_LOW && uv.y <= ROOT_HIGH;
}

// How far u lies outside [0, 1] (negative inside).
Float Outside(Float u)
{
    return u < 0.0 ? -u : u - 1.0;
}

// Roots of k2 x^2 + k1 x + k0 (k2 not 0) with the discriminant clamped to 0: first
// (sqrt(disc) - k1) / 2k2, second (-k1 - sqrt(disc)) / 2k2. With a positive discriminant each root is
// taken in the form that does not cancel, so a nearly linear equation still gives its finite root
// to full precision (the other one grows large).
void QuadraticRoots(Float k2, Float k1, Float k0, Float& first, Float& second)
{
    const Float disc = k1 * k1 - 4.0 * k2 * k0;
    if (!(disc > 0.0))
    {
        first = second = SafeDivide(-k1, 2.0 * k2);
        return;
    }
    const Float root = std::sqrt(disc);
    if (k1 >= 0.0)
    {
        const Float q = -(k1 + root) / 2.0;
        first = SafeDivide(k0, q);
        second = SafeDivide(q, k2);
    }
    else
    {
        const Float q = (root - k1) / 2.0;
        first = SafeDivide(q, k2);
        second = SafeDivide(k0, q);
    }
}

// The other parameter of Q = P0 + u E + v F + u v G once one is known: (H - known K) / (O + known G)
// on one axis, K being the known parameter's edge and O the other's. It is taken on the axis where
// that divisor is larger: where the divisor of the other axis should vanish (the iso-line runs
// along an axis), rounding leaves it as noise that would swamp the quotient. False when both
// divisors are 0 but for rounding: the iso-line has shrunk to a point (the spurious root of a
// collapsed side), so any value fits and the root is no solution.
Bool OtherParameter(const Vector2d& h, const Vector2d& knownEdge, const Vector2d& otherEdge,
                    const Vector2d& g, Float known, Float& other)
{
    const Vector2d rest = h - known * knownEdge;
    const Vector2d along = otherEdge + known * g;
    other =
        std::fabs(along.x) >= std::fabs(along.y) ? SafeDivide(rest.x, along.x) : SafeDivide(rest.y, along.y);
    const Float size = Length2(otherEdge) + std::fabs(known) * (Length2(knownEdge) + Length2(g));
    return Length2(along) > POINT_ISO_LINE * size;
}

using Projection = Vector2d (*)(const Vector&);
Vector2d ProjectXY(const Vector& p)
{
    return Vector2d(p.x, p.y);
}
Vector2d ProjectZY(const Vector& p)
{
    return Vector2d(p.z, p.y);
}
Vector2d ProjectXZ(const Vector& p)
{
    return Vector2d(p.x, p.z);
}
Vector2d ProjectYZ(const Vector& p)
{
    return Vector2d(p.y, p.z);
}

struct Candidate
{
    Float u = 0.0;
    Float measure = DBL_MAX;
};
} // namespace

Vector2d TriangleEdgeCoordinates(const Vector& p, const Vector& a, const Vector& b, const Vector& c)
{
    const Vector e0 = b - a, e1 = c - a, w = p - a;
    const Float d00 = Dot(e0, e0), d11 = Dot(e1, e1), d01 = Dot(e0, e1);
    const Float det = d00 * d11 - d01 * d01;
    const Float y = SafeDivide(d11 * Dot(w, e0) - d01 * Dot(w, e1), det);
    const Float x = SafeDivide(d00 * Dot(w, e1) - d01 * Dot(w, e0), det);
    return Vector2d(x, y);
}

Vector BarycentricCoordinates(const Vector& p, const Vector& a, const Vector& b, const Vector& c)
{
    const Vector2d xy = TriangleEdgeCoordinates(p, a, b, c);
    return Vector(1.0 - xy.y - xy.x, xy.y, xy.x);
}

Bool IsPointInTriangle(const Vector& p, const Vector& a, const Vector& b, const Vector& c)
{
    const Vector2d xy = TriangleEdgeCoordinates(p, a, b, c);
    return xy.x >= 0.0 && xy.y >= 0.0 && xy.x + xy.y <= 1.0;
}

GeomResult<Float> MeanValueWeights(const Vector& x, const BaseArray<Vector>& polygon)
{
    GeomResult<Float> result;
    const Int32 n = std::max<Int32>(Count32(polygon), 0);
    BaseArray<Float> r, t;
    if (!r.Resize(n) || !t.Resize(n))
    {
        result.error = GeomError::OUT_OF_MEMORY;
        return result;
    }
    for (Int32 i = 0; i < n; ++i)
    {
        const Int32 next = (i + 1) % n;
        const Vector& p = polygon[i];
        const Vector& q = polygon[next];
        if (IsPointOnSegment(x, p, q, ON_EDGE))
        {
            if (!result.value.Resize(n))
            {
                result.value.Reset();
                result.error = GeomError::OUT_OF_MEMORY;
                return result;
            }
            const Float f = DistanceRatio(p, q, x, true);
            result.value[next] = f;
            result.value[i] = 1.0 - f;
            return result;
        }
        const Vector s = p - x;
        const Vector sNext = q - x;
        r[i] = s.GetLength();
        const Float area = 0.5 * Cross(x - q, p - q).GetLength();
        // Half the tangent of half the angle at x.
        t[i] = SafeDivide(area, r[i] * sNext.GetLength() + Dot(s, sNext));
    }
    if (!result.value.Resize(n))
    {
        result.error = GeomError::OUT_OF_MEMORY;
        return result;
    }
    for (Int32 i = 0; i < n; ++i)
        result.value[i] = SafeDivide(t[(i + n - 1) % n] + t[i], r[i]);
    return result;
}

Vector BilinearPoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d, Float u, Float v)
{
    return Bilinear(a, b, c, d, u, v);
}

Vector2d BilinearPoint(const Vector2d& a, const Vector2d& b, const Vector2d& c, const Vector2d& d, Float u,
                       Float v)
{
    return Bilinear(a, b, c, d, u, v);
}

void InverseBilinear(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, const Vector& q,
                     Vector2d& result)
{
    Vector2d a, b, c, d, e;
    ProjectQuadToDominantPlane(p0, p1, p2, p3, q, a, b, c, d, e);
    SolveInverseBilinear2D(a, b, c, d, e, result);
}

void InverseBilinearNewton(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                           const Vector& q, Int32 iterations, Vector2d& result)
{
    Vector2d a, b, c, d, e;
    ProjectQuadToDominantPlane(p0, p1, p2, p3, q, a, b, c, d, e);
    IterateInverseBilinear2D(a, b, c, d, e, iterations, result);
}

void SolveInverseBilinear2D(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2, const Vector2d& p3,
                            const Vector2d& q, Vector2d& result)
{
    const Vector2d e = p1 - p0, f = p3 - p0, g = p0 - p1 + p2 - p3, h = q - p0;
    Vector2d first, second; // (u, v) of each root
    Bool firstSolves = true, secondSolves = true;
    // The second parameter is found per root on whichever axis gives it, so each branch needs only
    // its quadratic term: a trapezoid with sides along an axis is not mistaken for a linear map.
    if (Cross2(g, e) != 0.0)
    {
        QuadraticRoots(Cross2(g, e), Cross2(h, g) - Cross2(e, f), Cross2(h, f), first.x, second.x);
        firstSolves = OtherParameter(h, e, f, g, first.x, first.y);
        secondSolves = OtherParameter(h, e, f, g, second.x, second.y);
    }
    else if (Cross2(g, f) != 0.0)
    {
        QuadraticRoots(Cross2(g, f), Cross2(h, g) + Cross2(e, f), Cross2(h, e), first.y, second.y);
        firstSolves = OtherParameter(h, f, e, g, first.y, first.x);
        secondSolves = OtherParameter(h, f, e, g, second.y, second.x);
    }
    else
    {
        // The map is linear.
        const Float det = Cross2(e, f);
        const Float lengthE = Length2(e);
        if (det != 0.0)
            first = Vector2d(SafeDivide(Cross2(h, f), det), SafeDivide(Cross2(e, h), det));
        else if (lengthE > 0.0)
            first = Vector2d(SafeDivide(Length2(h), lengthE), SafeDivide(Length2(h), lengthE));
        else
        {
            result = Vector2d();
            return;
        }
        second = first;
    }
    // A root that is no solution is never taken over one that is.
    Vector2d chosen = first;
    if (secondSolves && (!firstSolves || (!InRootRange(first) &&
                                          (InRootRange(second) || Outside(first.x) > Outside(second.x)))))
        chosen = second;
    result = Vector2d(Clamp(chosen.x, 0.0, 1.0), Clamp(chosen.y, 0.0, 1.0));
}

void IterateInverseBilinear2D(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2, const Vector2d& p3,
                              const Vector2d& q, Int32 iterations, Vector2d& result)
{
    Float u = 0.5, v = 0.5;
    for (Int32 i = 0; i < iterations; ++i)
    {
        const Vector2d x = BilinearPoint(p0, p1, p2, p3, u, v);
        const Vector2d xu = (1.0 - v) * (p1 - p0) + v * (p2 - p3);
        const Vector2d xv = (1.0 - u) * (p3 - p0) + u * (p2 - p1);
        const Float det = xv.y * xu.x - xv.x * xu.y;
        // A singular Jacobian ends the search where it stands.
        if (std::fabs(det) < SINGULAR_JACOBIAN)
            break;
        const Vector2d rs = x - q;
        const Float du = SafeDivide(xv.y * rs.x - xv.x * rs.y, det);
        const Float dv = SafeDivide(xu.x * rs.y - xu.y * rs.x, det);
        u = Clamp(u - du, 0.0, 1.0);
        v = Clamp(v - dv, 0.0, 1.0);
    }
    result = Vector2d(u, v);
}

void ProjectQuadToDominantPlane(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                                const Vector& q, Vector2d& p0Out, Vector2d& p1Out, Vector2d& p2Out,
                                Vector2d& p3Out, Vector2d& qOut)
{
    const Vector s = (Cross(p1 - p0, p2 - p0) + Cross(p2 - p0, p3 - p2)) * 0.5;
    const Float ax = std::fabs(s.x), ay = std::fabs(s.y), az = std::fabs(s.z);
    Projection project = ProjectXY;
    if (ax > ay && ax > az)
        project = ProjectYZ;
    else if (ax < ay && ay > az)
        project = ProjectXZ;
    p0Out = project(p0);
    p1Out = project(p1);
    p2Out = project(p2);
    p3Out = project(p3);
    qOut = project(q);
}

Float QuadEdgeParameters2D(const Vector2d& p0, const Vector2d& p1, const Vector2d& p2, const Vector2d& p3,
                           const Vector2d& q, Float& u1, Float& u2, Bool retry)
{
    const Vector2d e0 = p1 - p0, e1 = p2 - p3, d = p3 - p0, g = e1 - e0, h = q - p0;
    const Float a = Cross2(e0, e1);
    const Float b = Cross2(g, h) - Cross2(d, e0);
    const Float c = Cross2(d, h);
    if (a != 0.0)
    {
        const Float disc = b * b - 4.0 * a * c;
        if (disc < NEGATIVE_DISCRIMINANT)
        {
            u1 = u2 = 0.0;
            return NEGATIVE_DISCRIMINANT;
        }
        QuadraticRoots(a, b, c, u1, u2);
        u1 = Clamp(u1, 0.0, 1.0);
        u2 = Clamp(u2, 0.0, 1.0);
        return std::max(u1, 0.0);
    }
    if (retry)
    {
        const Vector2d nudge(NUDGE, NUDGE);
        return QuadEdgeParameters2D(p0 - nudge, p1 + nudge, p2 - nudge, p3 + nudge, q, u1, u2, false);
    }
    // Parallel sides: the equation is linear.
    u1 = u2 = Clamp(SafeDivide(-c, b), 0.0, 1.0);
    return u1;
}

Float QuadParameterOfPoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                           const Vector& q)
{
    static constexpr Projection projections[3] = {ProjectXY, ProjectZY, ProjectXZ};
    // Squared length of s x w: how far Q lies off the iso-u segment, times its length.
    auto measure = [&](Float u)
    {
        if (!(u > -0.001 && u < 1.001))
            return DBL_MAX;
        const Vector e0 = a + (b - a) * u;
        const Vector s = d + (c - d) * u - e0;
        const Vector w = q - e0;
        const Float sw = Dot(s, w);
        return std::fabs(sw * sw - w.GetSquaredLength() * s.GetSquaredLength());
    };
    Candidate best[3];
    for (int k = 0; k < 3; ++k)
    {
        const Projection project = projections[k];
        Float u1 = 0.0, u2 = 0.0;
        QuadEdgeParameters2D(project(a), project(b), project(c), project(d), project(q), u1, u2, true);
        const Float m1 = measure(u1);
        if (m1 < 1e-5)
            return u1;
        const Float m2 = measure(u2);
        if (m2 < 1e-5)
            return u2;
        best[k] = m2 < m1 ? Candidate{u2, m2} : Candidate{u1, m1};
    }
    if (best[0].measure < best[1].measure && best[0].measure < best[2].measure)
        return best[0].u;
    if (best[1].measure < best[0].measure && best[1].measure < best[2].measure)
        return best[1].u;
    return best[2].u;
}

Bool IsPointInQuad2D(const Vector2d& p, const Vector2d& a, const Vector2d& b, const Vector2d& c,
                     const Vector2d& d, Bool bilinear, Float& u, Float& v, Float tolerance)
{
    u = -DBL_MAX;
    v = -DBL_MAX;
    if (bilinear)
    {
        u = QuadParameterOfPoint(ToVector(a), ToVector(b), ToVector(c), ToVector(d), ToVector(p));
        const Vector2d e0 = a + u * (b - a);
        const Vector2d s = d + u * (c - d) - e0;
        v = SafeDivide(Dot2(p - e0, s), Dot2(s, s));
    }
    else
    {
        const Vector2d xy = TriangleEdgeCoordinates(ToVector(p), ToVector(a), ToVector(b), ToVector(c));
        u = xy.x;
        v = xy.y;
    }
    return u >= 0.0 && u <= 1.0 + tolerance && v >= 0.0 && v <= 1.0 + tolerance;
}

} // namespace wireloom::geom
