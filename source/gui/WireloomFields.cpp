// Field sampling, the self-reference guard and the tag helpers.
#include "Wireloom.h"

#include <cmath>
#include <utility>

namespace wireloom
{

// Keeps, in input order, each tag whose owner is object; a tag listed twice is kept twice.
BaseArray<BaseTag*> PolygonOutlinePolyQyClass::TagsOfObject(const BaseArray<BaseTag*>& tags,
                                                            BaseObject* object)
{
    BaseArray<BaseTag*> result;
    const Int32 count = Int32(tags.GetCount());
    for (Int32 i = 0; i < count; ++i)
        if (GetTagOwner(tags[i]) == object)
            result.Append(tags[i]);
    return result;
}

// Yields one entry per match with the tag's owner, so the result is empty when objects lacks the
// owner and repeats it as often as objects does.
BaseArray<BaseObject*> PolygonOutlinePolyQyClass::ObjectsOwningTag(const BaseArray<BaseObject*>& objects,
                                                                   BaseTag* tag)
{
    BaseArray<BaseObject*> result;
    BaseObject* owner = GetTagOwner(tag);
    const Int32 count = Int32(objects.GetCount());
    for (Int32 i = 0; i < count; ++i)
        if (objects[i] == owner)
            result.Append(objects[i]);
    return result;
}

void PolygonOutlinePolyQyClass::SumFieldListDirty(Int32, Int32&, Int32&, GeListNode*, BaseDocument*) {}

// Types 0 and 1 compare x, 2 and 3 compare y, 4 and 5 compare z; any other type returns with a and
// b unchanged.
void PolygonOutlinePolyQyClass::CompareSwapOnAxis(Int32 type, Int32 secondary, Vector& a, Vector& b)
{
    Float first;
    Float second;
    switch (type)
    {
    case 0:
    case 1:
        first = a.x;
        second = b.x;
        break;
    case 2:
    case 3:
        first = a.y;
        second = b.y;
        break;
    case 4:
    case 5:
        first = a.z;
        second = b.z;
        break;
    default:
        return;
    }
    // Even types order descending, odd types ascending; NaN fails every comparison.
    const Bool swap = (type % 2 == 0) ? second > first : first > second;
    // On a tie the secondary type decides, passed -1 as its own secondary so it recurses at most
    // once. Example: type 2 with a.y 1 and b.y 3 swaps, leaving the larger y in a.
    if (swap)
        std::swap(a, b);
    else if (first == second && secondary != -1)
        CompareSwapOnAxis(secondary, -1, a, b);
}

Float PolygonOutlinePolyQyClass::MapRange(Float value, Float inMin, Float inMax, Float outMin, Float outMax,
                                          const SplineData* curve, Bool repeat, Bool lowClamp, Bool highClamp)
{
    const Float inRange = inMax - inMin;
    if (inRange == 0.0)
        return outMin;
    const Float outRange = outMax - outMin;
    if (outRange == 0.0)
        return outMax;

    // Example without a curve: value 15 over 10..20 into 0..100 gives t 0.5 and result 50.
    Float t = (value - inMin) / inRange;
    Float carry = 0.0;
    if (t < 0.0 && lowClamp)
        t = 0.0;
    if (t > 1.0)
    {
        // With a curve, an overshooting t is first replaced by the curve's y at 1, before clamping
        // or wrapping.
        if (curve)
            t = curve->GetPoint(1.0).y;
        if (highClamp)
            t = 1.0;
        else
        {
            // Without a high clamp the overshoot splits into a fractional t and a whole carry:
            // value 35 above gives t 2.5, fraction 0.5, carry 2; with no curve and no repeat the
            // carry becomes 200 and the result 250, a straight extrapolation, while repeat drops
            // the carry and gives 50.
            const Float fraction = std::fmod(t, 1.0);
            carry = t - fraction;
            t = fraction;
        }
    }
    if (curve && (carry == 0.0 || repeat))
    {
        t = curve->GetPoint(t).y;
        if (repeat)
            carry = 0.0;
    }
    else
        carry = repeat ? 0.0 : carry * outRange;

    Float result = outRange * t + outMin + carry;
    if (!curve)
    {
        if (lowClamp && result < outMin)
            result = outMin;
        if (highClamp && result > outMax)
            result = outMax;
    }
    return result;
}

void PolygonOutlinePolyQyClass::SampleFieldWeights(BaseContainer*, BaseObject*, const ObjectPointLists&,
                                                   WeightLists&)
{
}

} // namespace wireloom
