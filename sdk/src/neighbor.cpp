// Neighbor: edge numbering and adjacency of one polygon array, in flat arrays.
#include "sdk/neighbor.h"

#include <new>
#include <vector>

struct Neighbor::Data
{
    // Four edge indices per polygon, side k at 4 * polygon + k.
    std::vector<Int32> polygonEdges;
    // Point -> polygons (ascending, each once): pointPolygons[pointStart[p] .. pointStart[p + 1]).
    std::vector<Int32> pointStart;
    std::vector<Int32> pointPolygons;
    // Edges by their lower point: slots [lowStart[p], lowStart[p] + lowCount[p]) hold the edges
    // whose lower point is p, as (higher point, edge index).
    std::vector<Int32> lowStart;
    std::vector<Int32> lowCount;
    std::vector<Int32> lowHigh;
    std::vector<Int32> lowEdge;
    // Per edge: its end points as first reached (-1 without) and its two lowest polygons.
    std::vector<Int32> edgeA, edgeB, edgeFirst, edgeSecond;
};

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
    Flush();
    if (pointCount < 0 || polygonCount < 0 || (polygonCount > 0 && !polygons))
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= UInt32(pointCount) || UInt32(p.b) >= UInt32(pointCount) ||
            UInt32(p.c) >= UInt32(pointCount) || UInt32(p.d) >= UInt32(pointCount))
            return false;
    }
    Data* data = new (std::nothrow) Data;
    if (!data)
        return false;
    try
    {
        const size_t P = size_t(polygonCount), V = size_t(pointCount);

        // Point -> polygons by counting sort; a corner repeated within a polygon counts once.
        data->pointStart.assign(V + 1, 0);
        for (size_t i = 0; i < P; ++i)
        {
            const Int32* c = &polygons[i].a;
            for (Int32 k = 0; k < 4; ++k)
            {
                Bool repeated = false;
                for (Int32 j = 0; j < k; ++j)
                    repeated = repeated || c[j] == c[k];
                if (!repeated)
                    ++data->pointStart[size_t(c[k]) + 1];
            }
        }
        for (size_t p = 0; p < V; ++p)
            data->pointStart[p + 1] += data->pointStart[p];
        data->pointPolygons.resize(size_t(data->pointStart[V]));
        {
            std::vector<Int32> fill(data->pointStart.begin(), data->pointStart.end() - 1);
            for (size_t i = 0; i < P; ++i)
            {
                const Int32* c = &polygons[i].a;
                for (Int32 k = 0; k < 4; ++k)
                {
                    Bool repeated = false;
                    for (Int32 j = 0; j < k; ++j)
                        repeated = repeated || c[j] == c[k];
                    if (!repeated)
                        data->pointPolygons[size_t(fill[size_t(c[k])]++)] = Int32(i);
                }
            }
        }

        // Slots for every real side at its lower point: an upper bound of that point's edges.
        data->lowStart.assign(V + 1, 0);
        data->lowCount.assign(V, 0);
        for (size_t i = 0; i < P; ++i)
        {
            const Int32* c = &polygons[i].a;
            for (Int32 k = 0; k < 4; ++k)
            {
                const Int32 u = c[k], v = c[(k + 1) & 3];
                if (u != v)
                    ++data->lowStart[size_t(u < v ? u : v) + 1];
            }
        }
        for (size_t p = 0; p < V; ++p)
            data->lowStart[p + 1] += data->lowStart[p];
        const size_t slots = size_t(data->lowStart[V]);
        data->lowHigh.resize(slots);
        data->lowEdge.resize(slots);
        data->edgeA.reserve(slots);
        data->edgeB.reserve(slots);
        data->edgeFirst.reserve(slots);
        data->edgeSecond.reserve(slots);
        data->polygonEdges.assign(P * 4, -1);

        Int32 edgeCount = 0;
        for (size_t i = 0; i < P; ++i)
        {
            const Int32* c = &polygons[i].a;
            Int32* edges = &data->polygonEdges[i * 4];
            Bool anyReal = false;
            for (Int32 k = 0; k < 4; ++k)
            {
                const Int32 u = c[k], v = c[(k + 1) & 3];
                if (u == v)
                    continue;
                anyReal = true;
                const Int32 lo = u < v ? u : v, hi = u < v ? v : u;
                const Int32 begin = data->lowStart[size_t(lo)];
                const Int32 end = begin + data->lowCount[size_t(lo)];
                Int32 e = -1;
                for (Int32 s = begin; s < end; ++s)
                {
                    if (data->lowHigh[size_t(s)] == hi)
                    {
                        e = data->lowEdge[size_t(s)];
                        break;
                    }
                }
                if (e < 0)
                {
                    e = edgeCount++;
                    data->lowHigh[size_t(end)] = hi;
                    data->lowEdge[size_t(end)] = e;
                    ++data->lowCount[size_t(lo)];
                    data->edgeA.push_back(u);
                    data->edgeB.push_back(v);
                    data->edgeFirst.push_back(Int32(i));
                    data->edgeSecond.push_back(-1);
                }
                else if (data->edgeFirst[size_t(e)] != Int32(i) && data->edgeSecond[size_t(e)] < 0)
                    data->edgeSecond[size_t(e)] = Int32(i);
                edges[k] = e;
            }
            if (!anyReal)
            {
                // All corners are one point: one edge of its own, without end points.
                const Int32 e = edgeCount++;
                data->edgeA.push_back(-1);
                data->edgeB.push_back(-1);
                data->edgeFirst.push_back(Int32(i));
                data->edgeSecond.push_back(-1);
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
        _data = data;
        _pointCount = pointCount;
        _polygonCount = polygonCount;
        _edgeCount = edgeCount;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        delete data;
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
    const Int32 begin = _data->lowStart[size_t(lo)];
    const Int32 end = begin + _data->lowCount[size_t(lo)];
    for (Int32 s = begin; s < end; ++s)
        if (_data->lowHigh[size_t(s)] == hi)
            return _data->lowEdge[size_t(s)];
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
