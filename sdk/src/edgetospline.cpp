// The edge-to-spline modelling command and the edge selection it reads.
//
// The command works on a compact adjacency of the selected edges only (compressed rows per point),
// so one run costs O(points + sides) whatever the shape of the chains.
#include "sdk/document.h"
#include "sdk/modeling.h"
#include "sdk/neighbor.h"
#include "sdk/spline.h"

#include <new>
#include <vector>

Bool PolygonObject::SetSelectedEdges(const Neighbor* neighbor, const BaseSelect* sel, EDGESELECTIONTYPE type)
{
    if (!neighbor || !sel || type != EDGESELECTIONTYPE::SELECTION)
        return false;
    const Int32 polygonCount = GetPolygonCount();
    if (neighbor->GetPolygonCount() != polygonCount || polygonCount > 0x7fffffff / 4)
        return false;
    BaseArray<UChar> sides;
    if (!sides.Resize(Int(polygonCount) * 4))
        return false;
    const CPolygon* polygons = GetPolygonR();
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const Int32* edges = neighbor->PolygonEdges(i);
        const Int32* corners = &polygons[i].a;
        for (Int32 k = 0; k < 4; ++k)
        {
            if (corners[k] != corners[(k + 1) & 3] && sel->IsSelected(edges[k]))
                sides[Int(i) * 4 + k] = 1;
        }
    }
    return _edgeSelection.FromArray(sides.GetFirst(), Int32(sides.GetCount()));
}

namespace
{

// The selected edges of one polygon object with their adjacency, and the chains through them.
class EdgeChains
{
public:
    // Collects the selected edges of polygons (sides selected in sel), numbered by first selected
    // side; a side whose points are equal or outside 0..pointCount-1 is skipped.
    void Collect(const CPolygon* polygons, Int32 polygonCount, Int32 pointCount, const BaseSelect& sel)
    {
        // Selected sides, and per lower point the number of them: an upper bound of its edges.
        std::vector<Int32> sides;
        lowStart.assign(size_t(pointCount) + 1, 0);
        for (Int32 i = 0; i < polygonCount; ++i)
        {
            const Int32* c = &polygons[i].a;
            for (Int32 k = 0; k < 4; ++k)
            {
                const Int32 u = c[k], v = c[(k + 1) & 3];
                if (u == v || UInt32(u) >= UInt32(pointCount) || UInt32(v) >= UInt32(pointCount) ||
                    !sel.IsSelected(4 * i + k))
                    continue;
                sides.push_back(4 * i + k);
                ++lowStart[size_t(u < v ? u : v) + 1];
            }
        }
        for (size_t p = 0; p < size_t(pointCount); ++p)
            lowStart[p + 1] += lowStart[p];

        // Number the edges by their first selected side; the two sides of a shared edge meet in the
        // bucket of their lower point.
        std::vector<Int32> lowCount(size_t(pointCount), 0);
        std::vector<Int32> lowHigh(sides.size());
        edgeA.reserve(sides.size());
        edgeB.reserve(sides.size());
        for (const Int32 side : sides)
        {
            const Int32* c = &polygons[side / 4].a;
            const Int32 u = c[side % 4], v = c[(side % 4 + 1) & 3];
            const Int32 lo = u < v ? u : v, hi = u < v ? v : u;
            const Int32 begin = lowStart[size_t(lo)];
            const Int32 end = begin + lowCount[size_t(lo)];
            Bool known = false;
            for (Int32 s = begin; s < end && !known; ++s)
                known = lowHigh[size_t(s)] == hi;
            if (known)
                continue;
            lowHigh[size_t(end)] = hi;
            ++lowCount[size_t(lo)];
            edgeA.push_back(u);
            edgeB.push_back(v);
        }

        // The edges at each point, in ascending edge index.
        const size_t edgeCount = edgeA.size();
        pointStart.assign(size_t(pointCount) + 1, 0);
        for (size_t e = 0; e < edgeCount; ++e)
        {
            ++pointStart[size_t(edgeA[e]) + 1];
            ++pointStart[size_t(edgeB[e]) + 1];
        }
        for (size_t p = 0; p < size_t(pointCount); ++p)
            pointStart[p + 1] += pointStart[p];
        pointEdges.resize(edgeCount * 2);
        std::vector<Int32> fill(pointStart.begin(), pointStart.end() - 1);
        for (size_t e = 0; e < edgeCount; ++e)
        {
            pointEdges[size_t(fill[size_t(edgeA[e])]++)] = Int32(e);
            pointEdges[size_t(fill[size_t(edgeB[e])]++)] = Int32(e);
        }
        used.assign(edgeCount, 0);
    }

    // Walks all chains: the open ones from every point whose degree is not 2, then the rings.
    void Walk(Int32 pointCount)
    {
        chainPoints.reserve(edgeA.size() * 2);
        for (Int32 p = 0; p < pointCount; ++p)
        {
            if (Degree(p) == 2)
                continue;
            for (Int32 j = pointStart[size_t(p)]; j < pointStart[size_t(p) + 1]; ++j)
            {
                if (!used[size_t(pointEdges[size_t(j)])])
                    WalkChain(p, pointEdges[size_t(j)]);
            }
        }
        for (size_t e = 0; e < edgeA.size(); ++e)
        {
            if (!used[e])
                WalkChain(edgeA[e], Int32(e));
        }
    }

    Bool IsEmpty() const { return edgeA.empty(); }

    // Point indices of every chain in order, and the number of points of each chain.
    std::vector<Int32> chainPoints;
    std::vector<Int32> chainCounts;

private:
    Int32 Degree(Int32 p) const { return pointStart[size_t(p) + 1] - pointStart[size_t(p)]; }

    // One chain from start along edge: through points of degree 2 until a point of another degree,
    // or back to an edge already walked (the start of a ring, whose first point then ends it too).
    void WalkChain(Int32 start, Int32 edge)
    {
        Int32 count = 1;
        chainPoints.push_back(start);
        Int32 point = start;
        for (;;)
        {
            used[size_t(edge)] = 1;
            point = edgeA[size_t(edge)] == point ? edgeB[size_t(edge)] : edgeA[size_t(edge)];
            chainPoints.push_back(point);
            ++count;
            if (Degree(point) != 2)
                break;
            const Int32 first = pointStart[size_t(point)];
            const Int32 next =
                pointEdges[size_t(first)] == edge ? pointEdges[size_t(first) + 1] : pointEdges[size_t(first)];
            if (used[size_t(next)])
                break;
            edge = next;
        }
        chainCounts.push_back(count);
    }

    std::vector<Int32> lowStart;
    std::vector<Int32> edgeA, edgeB;
    std::vector<Int32> pointStart, pointEdges;
    std::vector<UChar> used;
};

// The spline of the chains: linear, one open segment per chain, points as the object has them.
SplineObject* ChainSpline(const EdgeChains& chains, const Vector* points)
{
    const Int32 pointCount = Int32(chains.chainPoints.size());
    const Int32 segmentCount = Int32(chains.chainCounts.size());
    SplineObject* spline = SplineObject::Alloc(pointCount, SPLINETYPE::LINEAR);
    if (!spline)
        return nullptr;
    if (!spline->ResizeObject(pointCount, segmentCount))
    {
        BaseObject::Free(spline);
        return nullptr;
    }
    Vector* out = spline->GetPointW();
    for (Int32 i = 0; i < pointCount; ++i)
        out[i] = points[chains.chainPoints[size_t(i)]];
    Segment* segments = spline->GetSegmentW();
    for (Int32 s = 0; s < segmentCount; ++s)
        segments[s] = Segment{chains.chainCounts[size_t(s)], false};
    return spline;
}

Bool EdgeToSpline(ModelingCommandData& data)
{
    if (!data.op || data.op->GetType() != Opolygon)
        return false;
    auto* op = static_cast<PolygonObject*>(data.op);
    const Int32 polygonCount = op->GetPolygonCount();
    const Int32 pointCount = op->GetPointCount();
    if (polygonCount > 0x7fffffff / 4)
        return false;
    try
    {
        EdgeChains chains;
        chains.Collect(op->GetPolygonR(), polygonCount, pointCount, *op->GetEdgeS());
        if (chains.IsEmpty())
            return true;
        chains.Walk(pointCount);
        SplineObject* spline = ChainSpline(chains, op->GetPointR());
        if (!spline)
            return false;
        spline->SetName(op->GetName());
        spline->InsertUnder(op);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

} // namespace

Bool SendModelingCommand(Int32 command, ModelingCommandData& data)
{
    switch (command)
    {
    case MCOMMAND_EDGE_TO_SPLINE:
        return EdgeToSpline(data);
    default:
        return false;
    }
}
