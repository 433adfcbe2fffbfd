#include "lib_geom/GeomMeasures.h"

#include "sdk/system.h"

#include <cmath>

namespace wireloom::geom
{

namespace
{
constexpr Float PI = 3.14159265358979323846;

// The amount added to the diagonal of the scatter matrix so that points in one plane still give an
// invertible matrix. It scales with the scatter (so the fit does not depend on the points' size)
// and equals the harmonic mean of the two largest spreads for planar points, which keeps the
// iteration converging by a factor of at least 1.5 per step. Collinear points take their one
// spread, coincident points 1.
Float Regularisation(const Float s[3][3])
{
    const Float trace = s[0][0] + s[1][1] + s[2][2];
    const Float minors = s[0][0] * s[1][1] - s[0][1] * s[0][1] + s[0][0] * s[2][2] - s[0][2] * s[0][2] +
                         s[1][1] * s[2][2] - s[1][2] * s[1][2];
    Float amount = SafeDivide(2.0 * minors, trace);
    if (amount <= 0.0)
        amount = trace;
    if (amount <= 0.0)
        amount = 1.0;
    return amount;
}

// The start of the iteration. (1, 1, 1) first; a start that is perpendicular to the sought direction
// never reaches it, so the diagonal direction that two steps stretch most is taken (no direction is
// perpendicular to all four, and the first wins a tie).
Vector IterationStart(const Matrix& inverse)
{
    static constexpr Vector candidates[4] = {Vector(1, 1, 1), Vector(1, 1, -1), Vector(1, -1, 1),
                                             Vector(-1, 1, 1)};
    Vector best = candidates[0];
    Float bestStretch = -1.0;
    for (const Vector& candidate : candidates)
    {
        const Float stretch = inverse.TransformVector(inverse.TransformVector(candidate)).GetSquaredLength();
        if (stretch > bestStretch)
        {
            bestStretch = stretch;
            best = candidate;
        }
    }
    return best;
}

Vector NewellTerm(const Vector& p, const Vector& q)
{
    return Vector((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
}

Vector FinishNormal(const Vector& sum, Bool normalize)
{
    return normalize ? Normalize(sum) : sum;
}

// 2D coordinates of every point in the axes u and v.
void ProjectAll(const BaseArray<Vector>& points, const Vector& u, const Vector& v, BaseArray<Vector2d>& out)
{
    for (Int i = 0; i < out.GetCount(); ++i)
        out[i] = Vector2d(Dot(points[i], u), Dot(points[i], v));
}
} // namespace

Float SignedAngle2D(const Vector2d& a, const Vector2d& b)
{
    Float angle = std::atan2(b.x, b.y) - std::atan2(a.x, a.y);
    while (angle > PI)
        angle -= 2.0 * PI;
    while (angle < -PI)
        angle += 2.0 * PI;
    return angle;
}

Float DistanceRatio(const Vector& o, const Vector& p, const Vector& q, Bool clamp)
{
    const Float ratio = SafeDivide((q - o).GetLength(), (p - o).GetLength());
    return clamp ? Clamp(ratio, 0.0, 1.0) : ratio;
}

Float DistanceRatio2D(const Vector2d& o, const Vector2d& p, const Vector2d& q, Bool clamp)
{
    return DistanceRatio(ToVector(o), ToVector(p), ToVector(q), clamp);
}

Bool FitPlane(const BaseArray<Vector>& points, Vector& centroid, Vector& normal, Int64 maximumIterations)
{
    centroid = Vector();
    normal = Vector();
    const Int32 n = Count32(points);
    if (n <= 2)
        return false;

    Vector sum;
    for (Int32 i = 0; i < n; ++i)
        sum += points[i];
    centroid = SafeDivide(sum, Float(n));

    Float s[3][3] = {};
    for (Int32 i = 0; i < n; ++i)
    {
        const Vector d = points[i] - centroid;
        const Float c[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                s[r][k] += c[r] * c[k];
    }
    const Float amount = Regularisation(s);
    const Matrix m(Vector(), Vector(s[0][0] + amount, s[1][0], s[2][0]),
                   Vector(s[0][1], s[1][1] + amount, s[2][1]), Vector(s[0][2], s[1][2], s[2][2] + amount));
    const Matrix inverse = ~m;

    Vector previous = IterationStart(inverse);
    Vector current = Normalize(inverse.TransformVector(previous));
    for (Int64 iteration = 0; !IsClose(previous, current, 1e-4) && iteration < maximumIterations; ++iteration)
    {
        previous = current;
        current = Normalize(inverse.TransformVector(current));
        normal = current;
    }
    normal = Normalize(normal);
    return true;
}

GeomResult<Vector2d> ProjectPolygonToPlane2D(const BaseArray<Vector>& points, const Vector& normal,
                                             Bool repair)
{
    GeomResult<Vector2d> result;
    const Int32 n = Count32(points);
    Vector u, v;
    if (n >= 2)
    {
        const Vector edge = points[0] - points[1];
        u = Normalize(edge);
        v = Normalize(Cross(normal, edge));
    }
    if (!result.value.Resize(n))
    {
        result.value.Reset();
        result.error = GeomError::OUT_OF_MEMORY;
        return result;
    }
    BaseArray<Vector2d>& out = result.value;
    ProjectAll(points, u, v, out);
    if (!repair)
        return result;

    for (Int32 i = 0; i < n; ++i)
    {
        if (out[i] != out[(i + 1) % n])
            continue;
        Vector sum;
        for (Int32 k = 0; k < n; ++k)
            sum += points[k];
        const Vector c = SafeDivide(sum, Float(n));
        for (Int32 k = 0; k < n; ++k)
        {
            const Vector d = points[k] - normal * Dot(points[k] - c, normal) - c;
            if (!d.IsZero())
            {
                u = Normalize(d);
                v = Normalize(Cross(normal, d));
                break;
            }
        }
        ProjectAll(points, u, v, out);
        break;
    }
    return result;
}

Float TriangleArea(const Vector& a, const Vector& b, const Vector& c)
{
    return 0.5 * Cross(c - b, a - b).GetLength();
}

Float QuadArea(const Vector& a, const Vector& b, const Vector& c, const Vector& d)
{
    return 0.5 * Cross(c - b, a - b).GetLength() + 0.5 * Cross(d - c, b - c).GetLength();
}

Float PolygonArea(const BaseArray<Vector>& points)
{
    const Int32 n = Count32(points);
    if (n < 3)
        return 0.0;
    BaseArray<Vector> work;
    if (!work.Resize(n))
    {
        ApplicationOutput(TARGETAUDIENCE::ALL, WRITEMETA::DEFAULT, String("Out of memory"),
                          SourceLocation{"lib_geom", 159});
        return 0.0;
    }
    Vector c, nrm;
    if (!FitPlane(points, c, nrm, 500))
        return 0.0;
    for (Int32 i = 0; i < n; ++i)
        work[i] = points[i] - nrm * Dot(points[i] - c, nrm);

    // The first axis runs to the first point that differs from the first one: a repeated first
    // point must not collapse the frame.
    Vector u;
    for (Int32 i = 1; i < n && u.IsZero(); ++i)
        u = Normalize(work[i] - work[0]);
    const Vector v = Normalize(Cross(u, nrm));
    const Matrix toLocal = ~Matrix(c, u, v, nrm);

    Float twiceArea = 0.0;
    Vector here = toLocal * work[0];
    for (Int32 i = 0; i < n; ++i)
    {
        const Vector next = toLocal * work[(i + 1) % n];
        twiceArea += here.x * next.y - here.y * next.x;
        here = next;
    }
    return std::fabs(twiceArea) / 2.0;
}

Vector NewellNormal(const BaseArray<Vector>& points, Bool normalize)
{
    const Int32 n = Count32(points);
    Vector sum;
    for (Int32 i = 0; i < n; ++i)
        sum += NewellTerm(points[i], points[(i + 1) % n]);
    return FinishNormal(sum, normalize);
}

Vector NewellNormalOfIndices(const BaseArray<Vector>& points, const BaseArray<Int32>& indices, Bool normalize)
{
    const Int32 n = Count32(indices);
    const Int count = points.GetCount();
    for (Int32 i = 0; i < n; ++i)
    {
        if (indices[i] < 0 || indices[i] >= count)
            return Vector();
    }
    Vector sum;
    for (Int32 i = 0; i < n; ++i)
        sum += NewellTerm(points[indices[i]], points[indices[(i + 1) % n]]);
    return FinishNormal(sum, normalize);
}

} // namespace wireloom::geom
