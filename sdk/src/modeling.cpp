#include "sdk/modeling.h"
#include "sdk/system.h"

#include <new>

namespace
{

// The edge of side k of a polygon as its lower and higher point; false when the side carries no
// edge (its two points are equal or one lies outside the object's points).
Bool SideEdge(const CPolygon& p, Int32 k, Int32 pointCount, Int32& low, Int32& high)
{
    const Int32 corners[4] = {p.a, p.b, p.c, p.d};
    const Int32 from = corners[k];
    const Int32 to = corners[(k + 1) & 3];
    low = from < to ? from : to;
    high = from < to ? to : from;
    return low != high && low >= 0 && high < pointCount;
}

// Sides of a polygon object grouped by the lower point of their edge (compressed rows), so that
// the sides sharing an edge are found in O(valence).
struct SidesByPoint
{
    BaseArray<Int32> start; // per point, then one past the end
    BaseArray<Int32> sides; // side indices 4 * i + k

    Bool Build(const CPolygon* polygons, Int32 polygonCount, Int32 pointCount)
    {
        if (!start.Resize(Int(pointCount) + 1))
            return false;
        Int32 used = 0;
        ForEachEdgeSide(polygons, polygonCount, pointCount,
                        [&](Int32, Int32 low, Int32)
                        {
                            ++start[low + 1];
                            ++used;
                        });
        for (Int32 p = 0; p < pointCount; ++p)
            start[p + 1] += start[p];
        if (!sides.Resize(used))
            return false;
        BaseArray<Int32> fill;
        if (!fill.CopyFrom(start))
            return false;
        ForEachEdgeSide(polygons, polygonCount, pointCount,
                        [&](Int32 side, Int32 low, Int32) { sides[fill[low]++] = side; });
        return true;
    }

    // Calls f(side, low point, high point) for every side that carries an edge.
    template <typename F>
    static void ForEachEdgeSide(const CPolygon* polygons, Int32 polygonCount, Int32 pointCount, F&& f)
    {
        for (Int32 i = 0; i < polygonCount; ++i)
        {
            for (Int32 k = 0; k < 4; ++k)
            {
                Int32 low = 0, high = 0;
                if (SideEdge(polygons[i], k, pointCount, low, high))
                    f(4 * i + k, low, high);
            }
        }
    }
};

} // namespace

SelectionChanger* SelectionChanger::Alloc()
{
    return new (std::nothrow) SelectionChanger();
}

void SelectionChanger::Free(SelectionChanger*& changer)
{
    delete changer;
    changer = nullptr;
}

Bool SelectionChanger::InitFromSelection(const BaseSelect* sel, Int32 mode, const BaseObject* op)
{
    _edges.DeselectAll();
    if (!sel || !op || mode != SELECTIONCHANGER_EDGE_SIDES || op->GetType() != Opolygon)
        return false;
    const auto* polygons = static_cast<const CPolygon*>(op->ReadTagData(Tpolygon));
    const Int32 polygonCount = op->GetTagDataCount(Tpolygon);
    const Int32 pointCount = op->GetTagDataCount(Tpoint);
    if (polygonCount == 0 || sel->GetCount() == 0)
        return true;
    if (polygonCount > 0x7fffffff / 4)
        return false;
    const Int32 sideCount = 4 * polygonCount;

    SidesByPoint byPoint;
    if (!byPoint.Build(polygons, polygonCount, pointCount))
        return false;
    UChar* selected = sel->ToArray(sideCount);
    BaseArray<UChar> marks;
    if (!selected || !marks.Resize(sideCount))
    {
        CoreFree(selected);
        return false;
    }
    for (Int32 s = 0; s < sideCount; ++s)
    {
        if (!selected[s] || marks[s])
            continue;
        Int32 low = 0, high = 0;
        if (!SideEdge(polygons[s / 4], s % 4, pointCount, low, high))
            continue;
        // Every side listed under the lower point starts there; the higher point tells the edge.
        for (Int32 j = byPoint.start[low]; j < byPoint.start[low + 1]; ++j)
        {
            const Int32 other = byPoint.sides[j];
            Int32 otherLow = 0, otherHigh = 0;
            if (SideEdge(polygons[other / 4], other % 4, pointCount, otherLow, otherHigh) &&
                otherHigh == high)
                marks[other] = 1;
        }
    }
    CoreFree(selected);
    return _edges.FromArray(marks.GetFirst(), sideCount);
}
