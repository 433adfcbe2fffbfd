// Spline assembly, random colours and the selection tags of the selection rows.
#include "Wireloom.h"

namespace wireloom
{

SplineObject* PolygonOutlinePolyQyClass::BuildSplineFromRuns(BaseContainer*, const RunList*, BaseObject*,
                                                             Int64*, SegmentState, ObjectColorProperties*)
{
    return nullptr;
}

// Linear congruential step: the state becomes (state * multiplier + increment) mod modulus in
// unsigned 64-bit arithmetic, and the value returned is the new state divided by the modulus; a
// null state yields 0 and is left untouched.
Float PolygonOutlinePolyQyClass::NextRandom(Int64* state)
{
    if (!state)
        return 0.0;
    const UInt64 next =
        (UInt64(*state) * UInt64(randomMultiplier) + UInt64(randomIncrement)) % UInt64(randomModulus);
    *state = Int64(next);
    return Float(next) / Float(randomModulus);
}

BaseArray<BaseTag*> PolygonOutlinePolyQyClass::CollectSelectionTags(BaseContainer*, BaseDocument*)
{
    return {};
}

Bool PolygonOutlinePolyQyClass::TraceGrownOutline()
{
    return false;
}

} // namespace wireloom
