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
    const UInt32 limit = UInt32(pointCount);
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= limit || UInt32(p.b) >= limit || UInt32(p.c) >= limit || UInt32(p.d) >= limit)
            return false;
    }
    return true;
}

Vector PolygonWork::CornerDirection(Int32 p, Int32 k) const
{
    return UnitOrZero(centres[p] - CornerPosition(p, k));
}

SideRing MakeSideRing(const IndexRuns& runs, Int32 p)
{
    SideRing ring;
    const Int32 n = runs.Count(p);
    for (Int32 k = 0; k < n; ++k)
    {
        const Int32 point = runs(p, k);
        // A side whose two points are equal carries no border: keep only the last corner of a
        // repeated point.
        if (point == runs(p, k + 1 == n ? 0 : k + 1))
            continue;
        ring.corner[ring.count] = k;
        ring.point[ring.count] = point;
        ++ring.count;
    }
    return ring;
}

Bool PreparePolygons(PolygonWork& work, const Matrix& toGenerator, const Matrix& normalMatrix)
{
    const Int32 count = work.polygonCount;
    if (!work.indexRuns.Resize(count) || !work.centres.Resize(count) || !work.normals.Resize(count) ||
        !work.generatorPoints.Resize(work.pointCount))
        return false;
    for (Int32 i = 0; i < work.pointCount; ++i)
        work.generatorPoints[i] = toGenerator * work.points[i];

    PolygonOutlinePolyQyClass& generator = *work.generator;
    const Vector* points = work.points;
    for (Int32 p = 0; p < count; ++p)
    {
        const CPolygon& poly = work.polygons[p];
        const Vector& a = points[poly.a];
        const Vector& b = points[poly.b];
        const Vector& c = points[poly.c];
        const Int32 corners[4] = {poly.a, poly.b, poly.c, poly.d};
        Vector centre;
        if (poly.c == poly.d)
        {
            work.indexRuns.Set(p, corners, 3);
            // The centre leans towards the farthest corner, unless the third one ties for farthest.
            const Vector c0 = toGenerator * ((a + b + c) * 0.3333333333333333);
            const Float dA = generator.PointDistance(c0, work.generatorPoints[poly.a]);
            const Float dB = generator.PointDistance(c0, work.generatorPoints[poly.b]);
            const Float dC = generator.PointDistance(c0, work.generatorPoints[poly.c]);
            Vector farthest = a;
            Float m = dA;
            Bool farthestIsC = false;
            if (dB > m)
            {
                farthest = b;
                m = dB;
            }
            if (dC > m)
                farthestIsC = true;
            if (farthestIsC)
                centre = toGenerator * ((a + b + c + c) * 0.25);
            else if (dC == m)
                centre = c0;
            else
                centre = toGenerator * ((a + b + c + farthest) * 0.25);
        }
        else
        {
            work.indexRuns.Set(p, corners, 4);
            centre = toGenerator * ((a + b + c + points[poly.d]) * 0.25);
        }
        work.centres[p] = centre;
        // Multiplied by R and deliberately not scaled to unit length again.
        work.normals[p] = normalMatrix.TransformVector(UnitOrZero(FaceNormal(points, poly)));
    }
    return true;
}

Bool MakeCornerTables(const PolygonWork& work, CornerPoints& positions, CornerPoints& directions)
{
    const Int32 count = work.indexRuns.GetCount();
    if (!positions.Resize(count) || !directions.Resize(count))
        return false;
    for (Int32 p = 0; p < count; ++p)
    {
        Vector position[4];
        Vector direction[4];
        for (Int32 k = 0; k < work.CornerCount(p); ++k)
        {
            position[k] = work.CornerPosition(p, k);
            direction[k] = work.CornerDirection(p, k);
        }
        positions.Set(p, position, work.CornerCount(p));
        directions.Set(p, direction, work.CornerCount(p));
    }
    return true;
}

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

Float OffsetScale(const PolygonWork& work, Int32 p, Int32 k)
{
    const CornerPlacement& place = work.placement;
    if (place.weighted && work.WeightListsAligned() && work.WeightAligned(p))
        return place.offset * work.cornerWeights(p, k);
    return place.offset;
}

Bool PlaceCorner(const PolygonWork& work, Int32 p, Int32 k, Bool alwaysGrow, Bool skipUnaligned,
                 Vector* point)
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
            grown = corner - work.CornerDirection(p, k) * place.growDistance;
        }
        else
        {
            const Vector& centre = work.centres[p];
            const Float distance = work.generator->PointDistance(centre, corner);
            grown = centre + UnitOrZero(corner - centre) * (distance * place.growPercent);
        }
    }
    *point = grown + work.normals[p] * OffsetScale(work, p, k);
    return true;
}

} // namespace wireloom
