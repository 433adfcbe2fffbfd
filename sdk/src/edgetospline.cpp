// The edge-to-spline modelling command and the edge selection it reads.
//
// The command works on a compact adjacency of the selected edges only (compressed rows per point),
// so one run costs O(points + sides) whatever the shape of the chains.
#include "sdk/document.h"
#include "sdk/modeling.h"
#include "sdk/neighbor.h"
#include "sdk/spline.h"

#include <algorithm>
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
        // The selected sides are brought together at their lower point (counted, then placed from
        // the last side down, so each point's sides stay in side order), each as its higher point.
        // There the first side joining the point to a given higher point is its pair's first side,
        // whatever the number of sides at the point. selectedSide: side k of polygon i when it is
        // selected and joins two different points in range.
        auto selectedSide = [&](Int32 i, Int32 k, Int32* u, Int32* v)
        {
            const Int32* c = &polygons[i].a;
            *u = c[k];
            *v = c[(k + 1) & 3];
            return *u != *v && UInt32(*u) < UInt32(pointCount) && UInt32(*v) < UInt32(pointCount) &&
                   sel.IsSelected(4 * i + k);
        };
        Int32 u = 0, v = 0;
        perPoint.assign(size_t(pointCount) + 1, 0);
        for (Int32 i = 0; i < polygonCount; ++i)
            for (Int32 k = 0; k < 4; ++k)
                if (selectedSide(i, k, &u, &v))
                    ++perPoint[size_t(u < v ? u : v)];
        for (size_t p = 1; p <= size_t(pointCount); ++p)
            perPoint[p] += perPoint[p - 1];
        std::vector<Int32> higher(static_cast<size_t>(perPoint[size_t(pointCount)]));
        for (Int32 i = polygonCount; i-- > 0;)
            for (Int32 k = 4; k-- > 0;)
                if (selectedSide(i, k, &u, &v))
                    higher[size_t(--perPoint[size_t(u < v ? u : v)])] = u < v ? v : u;
        // perPoint[p] is now where p's sides start. A side opens an edge when it is the first to
        // reach its higher point from this lower point (metAt: the lower point that last did).
        std::vector<UChar> opens(higher.size(), 0);
        {
            std::vector<Int32> metAt(size_t(pointCount), -1);
            for (Int32 p = 0; p < pointCount; ++p)
                for (Int32 j = perPoint[size_t(p)]; j < perPoint[size_t(p) + 1]; ++j)
                    if (metAt[size_t(higher[size_t(j)])] != p)
                    {
                        metAt[size_t(higher[size_t(j)])] = p;
                        opens[size_t(j)] = 1;
                    }
        }
        // The edges in side order: the t-th selected side at a lower point is entry t of its row.
        for (Int32 i = 0; i < polygonCount; ++i)
            for (Int32 k = 0; k < 4; ++k)
                if (selectedSide(i, k, &u, &v) && opens[size_t(perPoint[size_t(u < v ? u : v)]++)])
                {
                    ends.push_back(u);
                    ends.push_back(v);
                }

        // Then the edges at each point, in ascending edge index, in compressed rows: perPoint
        // becomes the row starts (counted, summed, advanced while filling and shifted back).
        const size_t edgeCount = ends.size() / 2;
        std::fill(perPoint.begin(), perPoint.end(), 0);
        for (const Int32 p : ends)
            ++perPoint[size_t(p) + 1];
        for (size_t p = 0; p < size_t(pointCount); ++p)
            perPoint[p + 1] += perPoint[p];
        pointEdges.resize(edgeCount * 2);
        for (size_t j = 0; j < ends.size(); ++j)
            pointEdges[size_t(perPoint[size_t(ends[j])]++)] = Int32(j / 2);
        for (size_t p = size_t(pointCount); p > 0; --p)
            perPoint[p] = perPoint[p - 1];
        perPoint[0] = 0;
        used.assign(edgeCount, 0);
    }

    // Walks all chains: the open ones from every point whose degree is not 2, then the rings.
    void Walk(Int32 pointCount)
    {
        chainPoints.reserve(ends.size());
        for (Int32 p = 0; p < pointCount; ++p)
        {
            if (Degree(p) == 2)
                continue;
            for (Int32 j = perPoint[size_t(p)]; j < perPoint[size_t(p) + 1]; ++j)
            {
                if (!used[size_t(pointEdges[size_t(j)])])
                    WalkChain(p, pointEdges[size_t(j)]);
            }
        }
        for (size_t e = 0; e < used.size(); ++e)
        {
            if (!used[e])
                WalkChain(ends[2 * e], Int32(e));
        }
    }

    Bool IsEmpty() const { return ends.empty(); }

    // Point indices of every chain in order, and the number of points of each chain.
    std::vector<Int32> chainPoints;
    std::vector<Int32> chainCounts;

private:
    Int32 Degree(Int32 p) const { return perPoint[size_t(p) + 1] - perPoint[size_t(p)]; }
    // The end of edge e that is not p.
    Int32 Other(Int32 e, Int32 p) const
    {
        return ends[2 * size_t(e)] == p ? ends[2 * size_t(e) + 1] : ends[2 * size_t(e)];
    }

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
            point = Other(edge, point);
            chainPoints.push_back(point);
            ++count;
            if (Degree(point) != 2)
                break;
            const Int32 first = perPoint[size_t(point)];
            const Int32 next =
                pointEdges[size_t(first)] == edge ? pointEdges[size_t(first) + 1] : pointEdges[size_t(first)];
            if (used[size_t(next)])
                break;
            edge = next;
        }
        chainCounts.push_back(count);
    }

    // Per point: while collecting, where its sides as lower point lie in the grouped sides; then the
    // start of its row in pointEdges (one entry more at the end).
    std::vector<Int32> perPoint;
    // The two points of each edge as its first selected side has them.
    std::vector<Int32> ends;
    std::vector<Int32> pointEdges;
    std::vector<UChar> used;
};

// The spline of the chains: linear without tangents, one open segment per chain, points as the
// object has them.
SplineObject* ChainSpline(const EdgeChains& chains, const Vector* points)
{
    const Int32 pointCount = Int32(chains.chainPoints.size());
    const Int32 segmentCount = Int32(chains.chainCounts.size());
    SplineObject* spline = SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    if (!spline)
        return nullptr;
    if (!spline->ResizeTagData(Tpoint, pointCount) || !spline->ResizeTagData(Tsegment, segmentCount))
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
