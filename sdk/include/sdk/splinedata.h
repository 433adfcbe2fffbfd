// A curve of the host's spline-control type: knots (x, y) joined linearly, x ascending.
#pragma once

#include "sdk/vector.h"

#include <vector>

class SDK_API SplineData
{
public:
    // Adds a knot; knots are kept sorted by x.
    void InsertKnot(Float x, Float y);
    Int32 GetKnotCount() const { return Int32(_knots.size()); }
    // The curve's point at x: (x, y) with y interpolated between the neighbouring knots and held
    // constant beyond the first and last; (x, 0, 0) for a curve without knots.
    Vector GetPoint(Float x) const;

private:
    std::vector<Vector> _knots;
};
