// Three-component 64-bit float vector.
#pragma once

#include "sdk/types.h"

#include <cmath>

struct Vector
{
    Float x = 0.0;
    Float y = 0.0;
    Float z = 0.0;

    constexpr Vector() = default;
    // Explicit, so a Float never turns into a Vector unasked; Vector(2.0) is (2, 2, 2).
    constexpr explicit Vector(Float v) : x(v), y(v), z(v) {}
    constexpr Vector(Float vx, Float vy, Float vz) : x(vx), y(vy), z(vz) {}

    constexpr Vector operator+(const Vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector operator-(const Vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector operator-() const { return {-x, -y, -z}; }
    constexpr Vector operator*(Float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector operator/(Float s) const { return {x / s, y / s, z / s}; }
    Vector& operator+=(const Vector& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector& operator-=(const Vector& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector& operator*=(Float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact, with no tolerance: -0.0 equals 0.0, and a NaN component makes a vector unequal even
    // to itself.
    constexpr Bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr Bool operator!=(const Vector& o) const { return !(*this == o); }

    // Squares each component, so components beyond about 1e154 give an infinite length.
    Float GetLength() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr Float GetSquaredLength() const { return x * x + y * y + z * z; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vector GetNormalized() const
    {
        const Float len = GetLength();
        // A NaN length also fails the test and gives the zero vector; (3, 4, 0) has length 5 and
        // becomes (0.6, 0.8, 0).
        return len > 0.0 ? *this / len : Vector();
    }
    Bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
};

// Lets the scalar come first, so 2.0 * v equals v * 2.0.
constexpr Vector operator*(Float s, const Vector& v)
{
    return v * s;
}

constexpr Float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector Cross(const Vector& a, const Vector& b)
{
    // Right-handed: Cross((1, 0, 0), (0, 1, 0)) is (0, 0, 1); swapping the arguments flips the
    // sign.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Spline tangent: left and right handle relative to its point.
struct Tangent
{
    Vector vl;
    Vector vr;
};
