/*
 * Builds affine matrices from an offset and three axis vectors, and inverts them. A zero
 * determinant makes the inverse the default matrix.
 */
#include "sdk/matrix.h"

Matrix operator~(const Matrix& m)
{
    const Float det = m.GetDeterminant();
    if (det == 0.0)
        return Matrix();
    // Rows of the inverse 3x3 part are the cross products of the columns, divided by the determinant.
    const Vector r1 = Cross(m.v2, m.v3) / det;
    const Vector r2 = Cross(m.v3, m.v1) / det;
    const Vector r3 = Cross(m.v1, m.v2) / det;
    // The products are rows of the inverse, so they are transposed into the axis vectors.
    Matrix inv(Vector(), Vector(r1.x, r2.x, r3.x), Vector(r1.y, r2.y, r3.y), Vector(r1.z, r2.z, r3.z));
    // Mapping m.off through m and then inv must give zero, so the offset is the negated inverse of
    // m.off.
    inv.off = -inv.TransformVector(m.off);
    return inv;
}

Matrix MatrixMove(const Vector& offset)
{
    Matrix m;
    m.off = offset;
    return m;
}

Matrix MatrixScale(const Vector& s)
{
    return Matrix(Vector(), Vector(s.x, 0, 0), Vector(0, s.y, 0), Vector(0, 0, s.z));
}

Matrix MatrixRotX(Float a)
{
    const Float c = std::cos(a), s = std::sin(a);
    return Matrix(Vector(), Vector(1, 0, 0), Vector(0, c, s), Vector(0, -s, c));
}

Matrix MatrixRotY(Float a)
{
    const Float c = std::cos(a), s = std::sin(a);
    return Matrix(Vector(), Vector(c, 0, -s), Vector(0, 1, 0), Vector(s, 0, c));
}

Matrix MatrixRotZ(Float a)
{
    const Float c = std::cos(a), s = std::sin(a);
    // With a = pi/2, the x axis maps onto the y axis.
    return Matrix(Vector(), Vector(c, s, 0), Vector(-s, c, 0), Vector(0, 0, 1));
}
