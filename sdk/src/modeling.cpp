#include "sdk/modeling.h"
#include "sdk/system.h"

#include <new>

namespace
{

// The two points of side k of a polygon.
void SidePoints(const CPolygon& p, Int32 k, Int32& from, Int32& to)
{
    const Int32 corners[4] = {p.a, p.b, p.c, p.d};
    from = corners[k];
    to = corners[(k + 1) & 3];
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
                Int32 from = 0, to = 0;
                SidePoints(polygons[i], k, from, to);
                if (from == to || from < 0 || to < 0 || from >= pointCount || to >= pointCount)
                    continue;
                f(4 * i + k, from < to ? from : to, from < to ? to : from);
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
        Int32 from = 0, to = 0;
        SidePoints(polygons[s / 4], s % 4, from, to);
        if (from == to || from < 0 || to < 0 || from >= pointCount || to >= pointCount)
            continue;
        const Int32 low = from < to ? from : to;
        const Int32 high = from < to ? to : from;
        for (Int32 j = byPoint.start[low]; j < byPoint.start[low + 1]; ++j)
        {
            const Int32 other = byPoint.sides[j];
            Int32 a = 0, b = 0;
            SidePoints(polygons[other / 4], other % 4, a, b);
            if ((a < b ? b : a) == high)
                marks[other] = 1;
        }
    }
    CoreFree(selected);
    return _edges.FromArray(marks.GetFirst(), sideCount);
}
