// Fixtures of the geometry toolkit's tests: point lists, placements in space and comparisons. They
// need the toolkit and the SDK's value types only, no host.
#pragma once

#include "lib_geom/LibGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>

namespace wireloom::geom
{
// Printed by failing expectations.
inline std::ostream& operator<<(std::ostream& os, const Vector2d& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}
} // namespace wireloom::geom

namespace geomtest
{
using wireloom::geom::Vector2d;

// A vector as text for failure messages.
inline std::string Text(const Vector& v)
{
    std::ostringstream os;
    os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return os.str();
}

constexpr Float SQRT_HALF = 0.70710678118654752440;
constexpr Float PI = 3.14159265358979323846;

inline BaseArray<Vector> Points(std::initializer_list<Vector> points)
{
    return BaseArray<Vector>(points);
}

inline BaseArray<Vector2d> Points2D(std::initializer_list<Vector2d> points)
{
    return BaseArray<Vector2d>(points);
}

// The unit square (0,0), (1,0), (1,1), (0,1), counter-clockwise seen from +z.
inline BaseArray<Vector> UnitSquare(Float z = 0.0)
{
    return Points({Vector(0, 0, z), Vector(1, 0, z), Vector(1, 1, z), Vector(0, 1, z)});
}

inline BaseArray<Vector2d> UnitSquare2D()
{
    return Points2D({Vector2d(0, 0), Vector2d(1, 0), Vector2d(1, 1), Vector2d(0, 1)});
}

// Every point mapped through m.
inline BaseArray<Vector> Transformed(const BaseArray<Vector>& points, const Matrix& m)
{
    BaseArray<Vector> out;
    for (const Vector& p : points)
        out.Append(m * p);
    return out;
}

// A placement in space: rotations about the three axes, a uniform scale and an offset.
inline Matrix Placement(Float rx, Float ry, Float rz, Float scale, const Vector& offset)
{
    return MatrixMove(offset) * MatrixRotZ(rz) * MatrixRotY(ry) * MatrixRotX(rx) * MatrixScale(Vector(scale));
}

// A rotation that takes +z to the unit direction n.
inline Matrix FrameOfNormal(const Vector& n)
{
    const Vector helper = std::fabs(n.x) < 0.9 ? Vector(1, 0, 0) : Vector(0, 1, 0);
    const Vector u = Cross(helper, n).GetNormalized();
    return Matrix(Vector(), u, Cross(n, u), n);
}

inline void ExpectNear(const Vector& actual, const Vector& expected, Float eps)
{
    EXPECT_NEAR(actual.x, expected.x, eps) << Text(actual) << " vs " << Text(expected);
    EXPECT_NEAR(actual.y, expected.y, eps) << Text(actual) << " vs " << Text(expected);
    EXPECT_NEAR(actual.z, expected.z, eps) << Text(actual) << " vs " << Text(expected);
}

inline void ExpectNear2(const Vector2d& actual, const Vector2d& expected, Float eps)
{
    EXPECT_NEAR(actual.x, expected.x, eps) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, eps) << actual << " vs " << expected;
}

// Unit vectors equal up to sign.
inline void ExpectSameAxis(const Vector& actual, const Vector& expected, Float eps)
{
    EXPECT_NEAR(std::fabs(Dot(actual, expected)), 1.0, eps) << Text(actual) << " vs " << Text(expected);
}

// A small deterministic generator for the brute-force checks (values in [0, 1)).
class Sequence
{
public:
    explicit Sequence(UInt64 seed) : _state(seed) {}
    Float Next()
    {
        _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
        return Float(_state >> 11) / Float(1ULL << 53);
    }
    Float Between(Float low, Float high) { return low + (high - low) * Next(); }

private:
    UInt64 _state;
};

} // namespace geomtest
