// Shared vocabulary of the geometry toolkit: the 2D point, the zero-divisor rule, normalising and
// component-wise closeness, and the result of routines that return an array.
//
// The toolkit depends on the SDK's Vector, Matrix and BaseArray only (and the console for one
// report). No build of the generator calls it.
#pragma once

#include "sdk/basearray.h"
#include "sdk/matrix.h"
#include "sdk/vector.h"

#include <cmath>

namespace wireloom::geom
{

// A point or direction in the plane: two 64-bit floats.
struct Vector2d
{
    Float x = 0.0;
    Float y = 0.0;

    constexpr Vector2d() = default;
    constexpr Vector2d(Float vx, Float vy) : x(vx), y(vy) {}

    constexpr Vector2d operator+(const Vector2d& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2d operator-(const Vector2d& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2d operator-() const { return {-x, -y}; }
    constexpr Vector2d operator*(Float s) const { return {x * s, y * s}; }
    constexpr Bool operator==(const Vector2d& o) const { return x == o.x && y == o.y; }
    constexpr Bool operator!=(const Vector2d& o) const { return !(*this == o); }
};

constexpr Vector2d operator*(Float s, const Vector2d& v)
{
    return v * s;
}

// a.x b.y - a.y b.x: twice the signed area of the triangle (0, a, b).
constexpr Float Cross2(const Vector2d& a, const Vector2d& b)
{
    return a.x * b.y - a.y * b.x;
}

constexpr Float Dot2(const Vector2d& a, const Vector2d& b)
{
    return a.x * b.x + a.y * b.y;
}

// The point as (x, y, 0).
constexpr Vector ToVector(const Vector2d& p)
{
    return Vector(p.x, p.y, 0.0);
}

// The toolkit's one rule for division: a divisor of exactly 0 gives a reciprocal of 0, so the
// quotient is 0 instead of an infinity or a NaN. Every division of the toolkit goes through here.
constexpr Float SafeDivide(Float numerator, Float divisor)
{
    return divisor == 0.0 ? 0.0 : numerator / divisor;
}

inline Vector SafeDivide(const Vector& v, Float divisor)
{
    return Vector(SafeDivide(v.x, divisor), SafeDivide(v.y, divisor), SafeDivide(v.z, divisor));
}

// v / |v|; the zero vector stays zero.
inline Vector Normalize(const Vector& v)
{
    return SafeDivide(v, v.GetLength());
}

inline Float Length2(const Vector2d& v)
{
    return std::sqrt(Dot2(v, v));
}

inline Vector2d Normalize2(const Vector2d& v)
{
    const Float len = Length2(v);
    return Vector2d(SafeDivide(v.x, len), SafeDivide(v.y, len));
}

// True when every component of a - b is at most eps in magnitude.
inline Bool IsClose(const Vector& a, const Vector& b, Float eps)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

inline Bool IsClose2(const Vector2d& a, const Vector2d& b, Float eps)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

// Component 0 (x), 1 (y) or 2 (z); any other axis reads z.
constexpr Float Component(const Vector& v, Int64 axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

constexpr Float Clamp(Float value, Float low, Float high)
{
    return value < low ? low : value > high ? high : value;
}

// Element count as the toolkit reads it (Int32).
template <typename T> Int32 Count32(const BaseArray<T>& array)
{
    return Int32(array.GetCount());
}

enum class GeomError : Int32
{
    NONE = 0,
    OUT_OF_MEMORY = 1,
};

// An array result, or an error together with an empty array.
template <typename T> struct GeomResult
{
    BaseArray<T> value;
    GeomError error = GeomError::NONE;

    Bool IsOk() const { return error == GeomError::NONE; }
};

} // namespace wireloom::geom
