/*
 * Keeps knots sorted by x and evaluates the curve by linear interpolation between neighbours, flat
 * beyond the end knots.
 */
#include "sdk/splinedata.h"

#include <algorithm>

void SplineData::InsertKnot(Float x, Float y)
{
    // Inserts after equal x, keeping insertion order among duplicates.
    const auto at =
        std::upper_bound(_knots.begin(), _knots.end(), x, [](Float v, const Vector& k) { return v < k.x; });
    _knots.insert(at, Vector(x, y, 0.0));
}

Vector SplineData::GetPoint(Float x) const
{
    if (_knots.empty())
        return Vector(x, 0.0, 0.0);
    if (x <= _knots.front().x)
        return Vector(x, _knots.front().y, 0.0);
    if (x >= _knots.back().x)
        return Vector(x, _knots.back().y, 0.0);
    const auto next =
        std::upper_bound(_knots.begin(), _knots.end(), x, [](Float v, const Vector& k) { return v < k.x; });
    const Vector& b = *next;
    const Vector& a = *(next - 1);
    const Float span = b.x - a.x;
    // E.g. knots (0,0),(2,4) at x = 0.5: t = 0.25, y = 1.
    const Float t = span > 0.0 ? (x - a.x) / span : 0.0;
    return Vector(x, a.y + (b.y - a.y) * t, 0.0);
}
