// BaseTime: a point in time as numerator / denominator seconds.
#pragma once

#include "sdk/types.h"

#include <cmath>

class BaseTime
{
public:
    constexpr BaseTime() = default;
    // seconds / 1.
    constexpr explicit BaseTime(Float seconds) : _numerator(seconds), _denominator(1.0) {}
    constexpr BaseTime(Float numerator, Float denominator) : _numerator(numerator), _denominator(denominator)
    {
    }

    constexpr Float GetNumerator() const { return _numerator; }
    constexpr Float GetDenominator() const { return _denominator; }
    // Seconds; 0.0 when the denominator is 0.
    constexpr Float Get() const { return _denominator == 0.0 ? 0.0 : _numerator / _denominator; }
    // The frame at fps frames per second, rounded down (with a little slack for rounding error).
    Int32 GetFrame(Float fps) const { return Int32(std::floor(Get() * fps + 1e-9)); }

    constexpr Bool operator==(const BaseTime& o) const { return Get() == o.Get(); }
    constexpr Bool operator!=(const BaseTime& o) const { return !(*this == o); }

private:
    Float _numerator = 0.0;
    Float _denominator = 1.0;
};
