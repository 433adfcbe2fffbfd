// Affine matrix: an offset and three axis vectors (columns of the linear part).
#pragma once

#include "sdk/vector.h"

struct Matrix
{
    Vector off;
    Vector v1{1.0, 0.0, 0.0};
    Vector v2{0.0, 1.0, 0.0};
    Vector v3{0.0, 0.0, 1.0};

    constexpr Matrix() = default;
    constexpr Matrix(const Vector& o, const Vector& a, const Vector& b, const Vector& c)
        : off(o), v1(a), v2(b), v3(c)
    {
    }

    // Transforms a point (the offset applies).
    constexpr Vector operator*(const Vector& p) const { return off + v1 * p.x + v2 * p.y + v3 * p.z; }
    // Concatenation: (a * b) * p == a * (b * p).
    constexpr Matrix operator*(const Matrix& m) const
    {
        return {(*this) * m.off, TransformVector(m.v1), TransformVector(m.v2), TransformVector(m.v3)};
    }
    // Transforms a direction (the offset does not apply).
    constexpr Vector TransformVector(const Vector& d) const { return v1 * d.x + v2 * d.y + v3 * d.z; }

    constexpr Bool operator==(const Matrix& o) const
    {
        return off == o.off && v1 == o.v1 && v2 == o.v2 && v3 == o.v3;
    }
    constexpr Bool operator!=(const Matrix& o) const { return !(*this == o); }

    constexpr Float GetDeterminant() const { return Dot(v1, Cross(v2, v3)); }
};

// Inverse of an affine matrix; a matrix whose 3x3 part is singular gives the identity.
SDK_API Matrix operator~(const Matrix& m);

SDK_API Matrix MatrixMove(const Vector& offset);
SDK_API Matrix MatrixScale(const Vector& scale);
// Rotations by an angle in radians about one axis.
SDK_API Matrix MatrixRotX(Float angle);
SDK_API Matrix MatrixRotY(Float angle);
SDK_API Matrix MatrixRotZ(Float angle);
