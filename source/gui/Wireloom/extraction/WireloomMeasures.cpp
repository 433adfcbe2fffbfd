// Distance, angle and index routines shared by the extraction stages.
#include "Wireloom/Wireloom.h"
#include "Wireloom/extraction/WireloomFacing.h"

#include <cmath>
#include <string>

namespace wireloom
{

namespace
{
constexpr Float PI = 3.141592653589793;
} // namespace

// Plain Euclidean length of b - a.
Float PolygonOutlinePolyQyClass::PointDistance(const Vector& a, const Vector& b)
{
    const Float dx = b.x - a.x;
    const Float dy = b.y - a.y;
    const Float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle at v between p and q, by the law of cosines. Example: v at the origin, p = (1,0,0), q
// = (0,1,0) give e = f = 1 and g = √2, so the cosine is 0 and the angle is 90. A cosine rounded
// past ±1 is clamped to 0 or 180 instead of reaching acos.
Float PolygonOutlinePolyQyClass::VertexAngle(const Vector& v, const Vector& p, const Vector& q)
{
    const Float e = (v - p).GetLength();
    const Float f = (q - v).GetLength();
    const Float g = (p - q).GetLength();
    // A zero side makes the quotient NaN; callers rely on comparisons with it failing.
    const Float cosine = (f * f + e * e - g * g) / (2.0 * e * f);
    Float angle;
    if (cosine >= 1.0)
        return 0.0;
    if (cosine <= -1.0)
        angle = PI;
    else
        angle = std::acos(cosine);
    return angle * DEGREES_PER_RADIAN;
}

IndexRun PolygonOutlinePolyQyClass::SelectedIndicesOfTag(BaseObject* object, const BaseArray<BaseTag*>& tags,
                                                         Int32 count)
{
    IndexRun result;
    // Only the first tag counts; anything but a selection tag on object selects nothing.
    const auto* tag = tags.IsEmpty() ? nullptr : dynamic_cast<const SelectionTag*>(tags[0]);
    // The tag must sit on object itself, so a tag of some other object selects nothing even when
    // count matches.
    if (!tag || count <= 0 || GetTagOwner(tag) != object)
        return result;
    // The flag array comes from ToArray, and every path past this check frees it with CoreFree.
    UChar* flags = tag->GetBaseSelect()->ToArray(count);
    if (!flags)
        return result;
    // Indices come out ascending, in 0..count-1.
    for (Int32 i = 0; i < count; ++i)
        if (flags[i] == 1)
            result.Append(i);
    CoreFree(flags);
    return result;
}

Int32 PolygonOutlinePolyQyClass::BuildIndexStrings(
    const BaseArray<BaseArray<PolygonPointDataPolyQyClass>>& lists)
{
    for (const BaseArray<PolygonPointDataPolyQyClass>& entry : lists)
    {
        for (const PolygonPointDataPolyQyClass& record : entry)
        {
            std::string text;
            for (Int32 value : record.indices)
            {
                if (!text.empty())
                    text += ' ';
                text += std::to_string(value);
            }
        }
    }
    // The count of lists, whatever their contents.
    return Int32(lists.GetCount());
}

// k = 0..3 gives corner a, b, c or d. Any other k, a null array or a negative i gives -1.
Int32 PolygonOutlinePolyQyClass::CornerByIndex(const CPolygon* polygons, Int32 i, Int32 k)
{
    if (!polygons || i < 0)
        return -1;
    const CPolygon& polygon = polygons[i];
    switch (k)
    {
    case 0:
        return polygon.a;
    case 1:
        return polygon.b;
    case 2:
        return polygon.c;
    case 3:
        return polygon.d;
    default:
        return -1;
    }
}

Bool PolygonOutlinePolyQyClass::LinePlaneIntersection(const Vector& o, const Vector& d, const Vector& c,
                                                      const Vector& n, Vector& result)
{
    // t solves Dot(o + d·t - c, n) = 0. Example: o at the origin, d = (0,0,1), c = (0,0,5), n =
    // (0,0,1) give t = 5 and result (0,0,5).
    const Float t0 = Dot(d, n);
    // With d parallel to the plane (t0 = 0), t becomes 0 and the result is o itself.
    const Float inverse = t0 != 0.0 ? 1.0 / t0 : 0.0;
    const Float t = -Dot(o - c, n) * inverse;
    result = o + d * t;
    return true;
}

} // namespace wireloom
