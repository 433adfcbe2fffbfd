// Per-polygon geometry in generator space, corner weights and corner placement.
#include "Wireloom/polygon/WireloomPolygonWork.h"

namespace wireloom
{

namespace
{

// Face normal in object space, unscaled: (B - A) x (C - A) for a triangle, (B - D) x (C - A) else.
Vector FaceNormal(const Vector* points, const CPolygon& p)
{
    const Vector& a = points[p.a];
    const Vector& c = points[p.c];
    if (p.c == p.d)
        return Cross(points[p.b] - a, c - a);
    return Cross(points[p.b] - points[p.d], c - a);
}

} // namespace

// Resets the pointers and the count after freeing, so the n-gon tables read as absent afterwards.
void PolygonWork::FreeNgons()
{
    CoreFree(ngonMap);
    CoreFree(ngonLists);
    ngonMap = nullptr;
    ngonLists = nullptr;
    ngonCount = 0;
}

Bool PolygonWork::CornersInRange() const
{
    // The unsigned cast turns a negative index into a huge value, so one comparison rejects both
    // negatives and indices at or beyond pointCount. For example, -1 becomes 4294967295.
    const UInt32 limit = UInt32(pointCount);
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= limit || UInt32(p.b) >= limit || UInt32(p.c) >= limit || UInt32(p.d) >= limit)
            return false;
    }
    return true;
}

// corner[] keeps each kept point's original slot (0 to 3), so per-slot tables still line up. For
// example, a=5, b=5, c=d=7 is a triangle: slot 0 is dropped, since it equals b, leaving slot 1
// (point 5) and slot 2 (point 7), count 2.
SideRing MakeSideRing(const CPolygon& polygon)
{
    SideRing ring;
    // Most polygons: a quadrangle whose neighbouring corners all differ.
    if (polygon.a != polygon.b && polygon.b != polygon.c && polygon.c != polygon.d && polygon.d != polygon.a)
    {
        ring.count = 4;
        ring.corner[0] = 0;
        ring.corner[1] = 1;
        ring.corner[2] = 2;
        ring.corner[3] = 3;
        ring.point[0] = polygon.a;
        ring.point[1] = polygon.b;
        ring.point[2] = polygon.c;
        ring.point[3] = polygon.d;
        return ring;
    }
    const Int32 corners[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
    // A triangle is stored with c equal to d, so only its first three slots are read.
    const Int32 n = polygon.c == polygon.d ? 3 : 4;
    for (Int32 k = 0; k < n; ++k)
    {
        // A side whose two points are equal carries no border: keep only the last corner of a
        // repeated point.
        if (corners[k] == corners[k + 1 == n ? 0 : k + 1])
            continue;
        ring.corner[ring.count] = k;
        ring.point[ring.count] = corners[k];
        ++ring.count;
    }
    return ring;
}

// The same duplicate rule applied to the point run stored for polygon p, with the last point
// compared to the first.
SideRing MakeSideRing(const IndexRuns& runs, Int32 p)
{
    SideRing ring;
    const Int32 n = runs.Count(p);
    for (Int32 k = 0; k < n; ++k)
    {
        const Int32 point = runs(p, k);
        if (point == runs(p, k + 1 == n ? 0 : k + 1))
            continue;
        ring.corner[ring.count] = k;
        ring.point[ring.count] = point;
        ++ring.count;
    }
    return ring;
}

Vector PolygonWork::Normal(Int32 p) const
{
    // Multiplied by R and deliberately not scaled to unit length again.
    return normalMatrix.TransformVector(UnitOrZero(FaceNormal(points, polygons[p])));
}

PolygonFrame PolygonWork::Frame(Int32 p) const
{
    const CPolygon& poly = polygons[p];
    const Vector& a = points[poly.a];
    const Vector& b = points[poly.b];
    const Vector& c = points[poly.c];
    PolygonFrame frame;
    frame.normal = Normal(p);
    if (poly.c != poly.d)
    {
        // A quadrangle's centre is the plain average of its four corners, mapped into generator
        // space.
        frame.centre = toGenerator * ((a + b + c + points[poly.d]) * 0.25);
        return frame;
    }
    // A triangle's centre leans towards its farthest corner, unless the third one ties for it.
    const Vector c0 = toGenerator * ((a + b + c) * 0.3333333333333333);
    const Float dA = generator->PointDistance(c0, toGenerator * a);
    const Float dB = generator->PointDistance(c0, toGenerator * b);
    const Float dC = generator->PointDistance(c0, toGenerator * c);
    // a is the farthest corner unless b is strictly farther. Ties between a and b keep a.
    Vector farthest = a;
    Float m = dA;
    if (dB > m)
    {
        farthest = b;
        m = dB;
    }
    // If c is strictly farthest, the centre is (a + b + 2c) / 4. If c only ties the maximum, the
    // plain average c0 is used. Otherwise the farthest of a and b is counted twice.
    if (dC > m)
        frame.centre = toGenerator * ((a + b + c + c) * 0.25);
    else if (dC == m)
        frame.centre = c0;
    else
        frame.centre = toGenerator * ((a + b + c + farthest) * 0.25);
    return frame;
}

// Fills all five per-polygon tables in one pass over the polygons, with directions taken relative
// to each polygon's generator-space centre. A failed resize returns false before any table is
// filled.
Bool MakePolygonTables(const PolygonWork& work, IndexRuns& indexRuns, BaseArray<Vector>& centres,
                       BaseArray<Vector>& normals, CornerPoints& positions, CornerPoints& directions)
{
    const Int32 count = work.polygonCount;
    if (!indexRuns.Resize(count) || !centres.Resize(count) || !normals.Resize(count) ||
        !positions.Resize(count) || !directions.Resize(count))
        return false;
    for (Int32 p = 0; p < count; ++p)
    {
        const PolygonFrame frame = work.Frame(p);
        centres[p] = frame.centre;
        normals[p] = frame.normal;
        Int32 corner[4];
        Vector position[4];
        Vector direction[4];
        const Int32 n = work.CornerCount(p);
        for (Int32 k = 0; k < n; ++k)
        {
            corner[k] = work.CornerPoint(p, k);
            position[k] = work.CornerPosition(p, k);
            direction[k] = work.CornerDirection(p, k, frame.centre);
        }
        indexRuns.Set(p, corner, n);
        positions.Set(p, position, n);
        directions.Set(p, direction, n);
    }
    return true;
}

// Appends one weight list per polygon after the entries already in out, so repeated calls
// accumulate. A point without a weight entry gets 1.0: with 3 weights, point 5 reads 1.0. A failed
// resize leaves out unchanged.
void PolygonOutlinePolyQyClass::GatherRunWeights(const IndexRuns& runs, CornerWeights& out,
                                                 const WeightList& weights)
{
    const Int32 base = out.GetCount();
    const Int32 count = runs.GetCount();
    if (!out.Resize(base + count))
        return;
    const Int weightCount = weights.GetCount();
    for (Int32 p = 0; p < count; ++p)
    {
        Float list[4];
        const Int32 n = runs.Count(p);
        for (Int32 k = 0; k < n; ++k)
        {
            const Int32 index = runs(p, k);
            list[k] = index >= 0 && index < weightCount ? weights[index] : 1.0;
        }
        out.Set(base + p, list, n);
    }
}

// The offset is scaled by the corner's weight only when weighting is on and both the tables and
// this polygon line up. In every other case the plain offset is returned.
Float OffsetScale(const PolygonWork& work, Int32 p, Int32 k)
{
    const CornerPlacement& place = work.placement;
    if (place.weighted && work.WeightListsAligned() && work.WeightAligned(p))
        return place.offset * work.cornerWeights(p, k);
    return place.offset;
}

// Uses the same no-op growth rule as the grown outline's keepCorner, which alwaysGrow overrides.
// With skipUnaligned, unaligned weights make this return false and leave *point untouched. Without
// it, an unaligned polygon stays ungrown, and unaligned tables grow with the plain offset.
Bool PlaceCorner(const PolygonWork& work, const PolygonFrame& frame, Int32 p, Int32 k, Bool alwaysGrow,
                 Bool skipUnaligned, Vector* point)
{
    const CornerPlacement& place = work.placement;
    Bool grow = alwaysGrow || !((place.absolute && place.growDistance == 0.0) ||
                                (!place.absolute && place.growPercent == 1.0));
    if (place.weighted && work.WeightListsAligned() && !work.WeightAligned(p))
    {
        // A weight list that does not match its polygon's corners: the corner stays in place.
        if (skipUnaligned)
            return false;
        grow = false;
    }
    else if (place.weighted && !work.WeightListsAligned() && skipUnaligned)
    {
        return false;
    }
    const Vector corner = work.CornerPosition(p, k);
    Vector grown = corner;
    if (grow)
    {
        if (place.absolute)
        {
            grown = corner - work.CornerDirection(p, k, frame.centre) * place.growDistance;
        }
        else
        {
            // For example, centre-to-corner distance 4 and growPercent 1.5 put the point 6 units
            // from the centre, on the line through the corner.
            const Float distance = work.generator->PointDistance(frame.centre, corner);
            grown = frame.centre + UnitOrZero(corner - frame.centre) * (distance * place.growPercent);
        }
    }
    *point = grown + frame.normal * OffsetScale(work, p, k);
    return true;
}

} // namespace wireloom
