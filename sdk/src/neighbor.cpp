// Neighbor: edge numbering and adjacency of one polygon array, in flat arrays.
#include "sdk/neighbor.h"
#include "sdk/testing.h"

#include <new>
#include <vector>

struct Neighbor::Data
{
    // Four edge indices per polygon, side k at 4 * polygon + k.
    std::vector<Int32> polygonEdges;
    // Point -> polygons (ascending, each once): pointPolygons[pointStart[p] .. pointStart[p + 1]).
    std::vector<Int32> pointStart;
    std::vector<Int32> pointPolygons;
    // Edges by their lower point, as lists: lowHead[p] is the newest edge whose lower point is p,
    // edgeNext[e] the one before it (-1 ends a list). A point meets few edges, so a lookup is
    // O(valence) at a fraction of the memory of per-side slots.
    std::vector<Int32> lowHead;
    // Per edge: its end points as first reached (-1 without), its two lowest polygons and the next
    // edge of its lower point's list.
    std::vector<Int32> edgeA, edgeB, edgeFirst, edgeSecond, edgeNext;
};

namespace
{

// Failure switch of sdktest::FailNeighborInits.
struct InitFailure
{
    Int32 count = 0;
    Int32 skip = 0;
} g_initFailure;

Bool InitFailsForTest()
{
    if (g_initFailure.count <= 0)
        return false;
    if (g_initFailure.skip > 0)
    {
        --g_initFailure.skip;
        return false;
    }
    --g_initFailure.count;
    return true;
}

} // namespace

void sdktest::FailNeighborInits(Int32 count, Int32 skip)
{
    g_initFailure.count = count < 0 ? 0 : count;
    g_initFailure.skip = skip < 0 ? 0 : skip;
}

Neighbor::Neighbor() = default;

Neighbor::~Neighbor()
{
    Flush();
}

void Neighbor::Flush()
{
    delete _data;
    _data = nullptr;
    _pointCount = _polygonCount = _edgeCount = 0;
}

Bool Neighbor::Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, const BaseSelect*)
{
    // The arrays of an earlier Init are kept and refilled: building again over a mesh of the same
    // size then touches no fresh memory. With counts of 0 the adjacency reads as empty meanwhile.
    _pointCount = _polygonCount = _edgeCount = 0;
    if (pointCount < 0 || polygonCount < 0 || (polygonCount > 0 && !polygons) || InitFailsForTest())
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= UInt32(pointCount) || UInt32(p.b) >= UInt32(pointCount) ||
            UInt32(p.c) >= UInt32(pointCount) || UInt32(p.d) >= UInt32(pointCount))
            return false;
    }
    if (!_data)
        _data = new (std::nothrow) Data;
    Data* data = _data;
    if (!data)
        return false;
    try
    {
        const size_t P = size_t(polygonCount), V = size_t(pointCount);

        // Point -> polygons by counting sort; a corner repeated within a polygon counts once. The
        // starts advance while filling and are shifted back afterwards, so no second cursor array.
        std::vector<Int32>& start = data->pointStart;
        start.assign(V + 1, 0);
        auto forEachCorner = [&](auto&& f)
        {
            for (size_t i = 0; i < P; ++i)
            {
                const Int32* c = &polygons[i].a;
                f(i, c[0]);
                if (c[1] != c[0])
                    f(i, c[1]);
                if (c[2] != c[0] && c[2] != c[1])
                    f(i, c[2]);
                if (c[3] != c[0] && c[3] != c[1] && c[3] != c[2])
                    f(i, c[3]);
            }
        };
        forEachCorner([&](size_t, Int32 p) { ++start[size_t(p) + 1]; });
        for (size_t p = 0; p < V; ++p)
            start[p + 1] += start[p];
        data->pointPolygons.resize(size_t(start[V]));
        forEachCorner([&](size_t i, Int32 p) { data->pointPolygons[size_t(start[size_t(p)]++)] = Int32(i); });
        for (size_t p = V; p > 0; --p)
            start[p] = start[p - 1];
        start[0] = 0;

        // Edges in first-seen order; there are at most as many as sides. Only what is used of the
        // reservation is ever touched.
        data->lowHead.assign(V, -1);
        for (std::vector<Int32>* edges :
             {&data->edgeA, &data->edgeB, &data->edgeFirst, &data->edgeSecond, &data->edgeNext})
        {
            edges->clear();
            edges->reserve(P * 4);
        }
        data->polygonEdges.resize(P * 4);

        Int32 edgeCount = 0;
        for (size_t i = 0; i < P; ++i)
        {
            const Int32* c = &polygons[i].a;
            Int32* edges = &data->polygonEdges[i * 4];
            Bool anyReal = false;
            for (Int32 k = 0; k < 4; ++k)
            {
                const Int32 u = c[k], v = c[(k + 1) & 3];
                edges[k] = -1;
                if (u == v)
                    continue;
                anyReal = true;
                const Int32 lo = u < v ? u : v, hi = u < v ? v : u;
                Int32 e = data->lowHead[size_t(lo)];
                while (e >= 0 &&
                       (data->edgeA[size_t(e)] == lo ? data->edgeB[size_t(e)] : data->edgeA[size_t(e)]) != hi)
                    e = data->edgeNext[size_t(e)];
                if (e < 0)
                {
                    e = edgeCount++;
                    data->edgeA.push_back(u);
                    data->edgeB.push_back(v);
                    data->edgeFirst.push_back(Int32(i));
                    data->edgeSecond.push_back(-1);
                    data->edgeNext.push_back(data->lowHead[size_t(lo)]);
                    data->lowHead[size_t(lo)] = e;
                }
                else if (data->edgeFirst[size_t(e)] != Int32(i) && data->edgeSecond[size_t(e)] < 0)
                    data->edgeSecond[size_t(e)] = Int32(i);
                edges[k] = e;
            }
            if (!anyReal)
            {
                // All corners are one point: one edge of its own, without end points (and in no
                // point's list).
                const Int32 e = edgeCount++;
                data->edgeA.push_back(-1);
                data->edgeB.push_back(-1);
                data->edgeFirst.push_back(Int32(i));
                data->edgeSecond.push_back(-1);
                data->edgeNext.push_back(-1);
                edges[0] = edges[1] = edges[2] = edges[3] = e;
                continue;
            }
            // A side without an edge of its own takes that of the nearest real side before it
            // (a triangle's c-d side that of b-c).
            for (Int32 k = 0; k < 4; ++k)
            {
                if (edges[k] >= 0)
                    continue;
                for (Int32 back = 1; back < 4; ++back)
                {
                    const Int32 e = edges[(k - back + 4) & 3];
                    if (e >= 0 && c[((k - back + 4) & 3)] != c[((k - back + 5) & 3)])
                    {
                        edges[k] = e;
                        break;
                    }
                }
            }
        }
        _pointCount = pointCount;
        _polygonCount = polygonCount;
        _edgeCount = edgeCount;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        Flush();
        return false;
    }
}

const Int32* Neighbor::PolygonEdges(Int32 polygon) const
{
    if (!_data || polygon < 0 || polygon >= _polygonCount)
        return nullptr;
    return &_data->polygonEdges[size_t(polygon) * 4];
}

const Int32* Neighbor::PointPolygons(Int32 point, Int32* count) const
{
    if (count)
        *count = 0;
    if (!_data || point < 0 || point >= _pointCount)
        return nullptr;
    const Int32 begin = _data->pointStart[size_t(point)], end = _data->pointStart[size_t(point) + 1];
    if (begin == end)
        return nullptr;
    if (count)
        *count = end - begin;
    return &_data->pointPolygons[size_t(begin)];
}

Int32 Neighbor::EdgeIndex(Int32 a, Int32 b) const
{
    if (!_data || a < 0 || b < 0 || a >= _pointCount || b >= _pointCount || a == b)
        return -1;
    const Int32 lo = a < b ? a : b, hi = a < b ? b : a;
    for (Int32 e = _data->lowHead[size_t(lo)]; e >= 0; e = _data->edgeNext[size_t(e)])
    {
        const Int32 other = _data->edgeA[size_t(e)] == lo ? _data->edgeB[size_t(e)] : _data->edgeA[size_t(e)];
        if (other == hi)
            return e;
    }
    return -1;
}

Int32 Neighbor::PolygonAcrossEdge(Int32 a, Int32 b, Int32 polygon) const
{
    const Int32 e = EdgeIndex(a, b);
    if (e < 0)
        return -1;
    const Int32 first = _data->edgeFirst[size_t(e)];
    return first != polygon ? first : _data->edgeSecond[size_t(e)];
}

void Neighbor::EdgePolygons(Int32 a, Int32 b, Int32* first, Int32* second) const
{
    const Int32 e = EdgeIndex(a, b);
    if (first)
        *first = e < 0 ? -1 : _data->edgeFirst[size_t(e)];
    if (second)
        *second = e < 0 ? -1 : _data->edgeSecond[size_t(e)];
}

Bool Neighbor::EdgePoints(Int32 edge, Int32* a, Int32* b) const
{
    if (!_data || edge < 0 || edge >= _edgeCount || _data->edgeA[size_t(edge)] < 0)
        return false;
    if (a)
        *a = _data->edgeA[size_t(edge)];
    if (b)
        *b = _data->edgeB[size_t(edge)];
    return true;
}
