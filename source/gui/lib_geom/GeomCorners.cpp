/*
 * Implements the corner routines on the vector helpers of GeomBase. IsConvexCorner reads the
 * turning sense from a cross product of the two normalised edges, checked against a normal.
 * CornerBisector calls it with the corner at the origin to flip its bisector to the convex side.
 * IsConvexCorner2D lifts its points to z = 0. Circumcircle stands apart and works from the side
 * lengths and one cross product.
 */
#include "lib_geom/GeomCorners.h"

namespace wireloom::geom
{

namespace
{
// Closeness used by every direction comparison in this file.
constexpr Float CLOSE = 1e-4;

// The normal the 2D corner test uses.
constexpr Vector CORNER_NORMAL_2D(0.0, 0.0, -1.0);

// The part of r in the plane of N, turned a quarter about N and normalised twice; r itself when it
// has no such part.
Vector InPlane(const Vector& r, const Vector& n)
{
    // When r is parallel to n the cross product is (near) zero, and r is returned unchanged.
    const Vector c = Normalize(Cross(r, n));
    if (IsClose(c, Vector(), CLOSE))
        return r;
    return Normalize(Cross(c, n));
}

Vector PerLength(const Vector& e, Float length)
{
    return length == 0.0 ? e : SafeDivide(e, length);
}
} // namespace

Bool IsConvexCorner(const Vector& p, const Vector& q, const Vector& r, const Vector& n)
{
    // The edges are taken in walking order, P - R then Q - P. The early return compares Q and R as
    // directions from the origin. With P at the origin, as CornerBisector calls it, that means
    // parallel or opposite edges.
    const Vector c = Normalize(Cross(Normalize(q - p), Normalize(p - r)));
    const Vector qd = Normalize(q);
    const Vector rd = Normalize(r);
    if (IsClose(qd, rd, CLOSE) || IsClose(qd, -rd, CLOSE))
        return true;
    return Dot(c, n) > 0.0;
}

Bool IsConvexCorner2D(const Vector2d& p, const Vector2d& q, const Vector2d& r)
{
    return IsConvexCorner(ToVector(p), ToVector(q), ToVector(r), CORNER_NORMAL_2D);
}

Vector CornerBisector(const Vector& e1, const Vector& e2, const Vector& n, Float len1, Float len2)
{
    const Vector f1 = PerLength(e1, len1);
    const Vector f2 = PerLength(e2, len2);
    const Vector u1 = Normalize(f1);
    const Vector u2 = Normalize(f2);
    const Vector origin;

    // Parallel or opposite edges have no unique bisector, so the direction perpendicular to f2
    // about n is used instead.
    if (IsClose(u1, u2, CLOSE) || IsClose(u1, -u2, CLOSE))
        return InPlane(Normalize(Cross(f2, n)), n);

    // Any length other than exactly 1 takes this path. For example, len1 = 2 and len2 = 1 halve e1
    // before f1 + f2 is bisected.
    if (len1 != 1.0 || len2 != 1.0)
    {
        Vector r = Normalize(f1 + f2);
        if (!IsConvexCorner(origin, u1, u2, n))
            r = -r;
        return InPlane(r, n);
    }

    const Vector side1 = Cross(e1, n);
    const Vector side2 = Cross(n, e2);
    Vector s = Normalize(side1 + side2);
    // Edge normals that cancel leave no direction, so side1 is returned as it is, not normalised.
    if (IsClose(s, Vector(), CLOSE))
        return side1;
    if (!IsConvexCorner(origin, Normalize(side1), Normalize(side2), n))
        s = -s;
    return s;
}

Bool Circumcircle(const Vector& a, const Vector& b, const Vector& c, Vector& center, Float& radius,
                  Float tolerance)
{
    const Float ab = (a - b).GetLength();
    const Float bc = (b - c).GetLength();
    const Float ca = (c - a).GetLength();
    if (ab < tolerance || bc < tolerance || ca < tolerance)
        return false;
    const Vector x = Cross(b - c, a - b);
    const Float d = 2.0 * x.GetSquaredLength();
    if (d < tolerance)
        return false;
    // R = abc / (4 area), and |x| is twice the area, so the divisor 2|x| equals 4 area.
    radius = SafeDivide(ab * bc * ca, 2.0 * x.GetLength());
    // Barycentric weights of the centre: each is the squared opposite side times the dot product
    // at that vertex, over 2|x|^2. For a right angle at A, wa = 0 and the centre falls on BC.
    const Float wa = SafeDivide((b - c).GetSquaredLength() * Dot(a - b, a - c), d);
    const Float wb = SafeDivide((c - a).GetSquaredLength() * Dot(b - a, b - c), d);
    const Float wc = SafeDivide((a - b).GetSquaredLength() * Dot(c - a, c - b), d);
    center = a * wa + b * wb + c * wc;
    return true;
}

} // namespace wireloom::geom
