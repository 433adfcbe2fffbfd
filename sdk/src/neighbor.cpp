// Neighbor: edge numbering and adjacency of one polygon array, in one flat block.
//
// Only the point -> polygons lists, a copy of the corners, the side -> edge table and per edge its
// first side and second polygon are kept. The other edge questions are answered by looking at the
// polygons of one of its points, so the adjacency needs no per-edge lookup table and stays small
// (about 70 bytes per polygon of a quad grid, 36 without the edge tables). Building it costs the
// same per side whatever the valence of its points: the sides of every pair of points are brought
// together at the pair's lower point, never by searching a point's polygons for each side.
//
// Init makes the point lists alone; the edge tables are made at the first question that needs an
// edge index, in room at the end of the block. Region building and outline tracing ask only for
// polygons around points and across sides, which the lists answer in O(valence), so they never pay
// for the numbering nor touch its memory (fresh pages cost more than the numbering).
#include "sdk/neighbor.h"
#include "sdk/testing.h"

#include "large_block.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct Neighbor::Data
{
    LargeBlock block;
    // Point -> polygons (ascending, each once): pointPolygons[pointStart[p] .. pointStart[p + 1]).
    Int32* pointStart = nullptr;
    Int32* pointPolygons = nullptr;
    // The corners a, b, c, d of every polygon (4 per polygon: a copy, or the caller's array for
    // InitInPlace) and the edge index of every side.
    const Int32* corners = nullptr;
    Int32* polygonEdges = nullptr;
    // Per edge, the first side that reached it, as 4 * polygon + side, and the next polygon by
    // index with a side on it (-1 on a border, NO_END_POINTS for the edge of a polygon that is one
    // point): the polygon across a side is then found from the side itself, without walking a
    // point's polygons through the mesh.
    Int32* edgeSide = nullptr;
    Int32* edgeOther = nullptr;
    Int32 pointCount = 0;
    Int32 polygonCount = 0;
    // The edge tables above, made once by the first question that needs them.
    std::once_flag edgesMade;
    std::atomic<Bool> edgesReady{false};
    Int32 edgeCount = 0;

    void MakeEdges();
    Int32 EdgeCount()
    {
        // The flag first: call_once is a library call, and this runs for every edge question.
        if (!edgesReady.load(std::memory_order_acquire))
            std::call_once(edgesMade, [this] { MakeEdges(); });
        return edgeCount;
    }
};

namespace
{

// edgeOther of an edge without end points.
constexpr Int32 NO_END_POINTS = -2;

// Bit k set where corner k of c (a, b, c, d) equals u, resp. v. These run for every polygon
// around a point of every side looked up, so they are branch-free (one vector compare each).
inline void CornerMasks(const Int32* c, Int32 u, Int32 v, UInt32* mu, UInt32* mv)
{
#if defined(__SSE2__)
    const __m128i corners = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    *mu = UInt32(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(corners, _mm_set1_epi32(u)))));
    *mv = UInt32(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(corners, _mm_set1_epi32(v)))));
#else
    *mu = UInt32(c[0] == u) | UInt32(c[1] == u) << 1 | UInt32(c[2] == u) << 2 | UInt32(c[3] == u) << 3;
    *mv = UInt32(c[0] == v) | UInt32(c[1] == v) << 1 | UInt32(c[2] == v) << 2 | UInt32(c[3] == v) << 3;
#endif
}

// The first side of corners c (a-b, b-c, c-d, d-a) that joins u and v in either direction, or -1.
inline Int32 SideJoining(const Int32* c, Int32 u, Int32 v)
{
    UInt32 mu, mv;
    CornerMasks(c, u, v, &mu, &mv);
    // Bit k of next* is corner k + 1 (cyclically).
    const UInt32 nextU = ((mu >> 1) | (mu << 3)) & 15u, nextV = ((mv >> 1) | (mv << 3)) & 15u;
    const UInt32 sides = (mu & nextV) | (mv & nextU);
    return sides ? Int32(__builtin_ctz(sides)) : -1;
}

// Whether a side of corners c joins u and v (either direction).
inline Bool JoinsSide(const Int32* c, Int32 u, Int32 v)
{
    UInt32 mu, mv;
    CornerMasks(c, u, v, &mu, &mv);
    const UInt32 nextU = ((mu >> 1) | (mu << 3)) & 15u, nextV = ((mv >> 1) | (mv << 3)) & 15u;
    return ((mu & nextV) | (mv & nextU)) != 0;
}

// Bit k set where corner k of c repeats an earlier corner of the same polygon.
inline UInt32 RepeatedCorners(const Int32* c)
{
    return UInt32(c[1] == c[0]) << 1 | UInt32(c[2] == c[0] || c[2] == c[1]) << 2 |
           UInt32(c[3] == c[0] || c[3] == c[1] || c[3] == c[2]) << 3;
}

// The failure switch of sdktest::FailNeighborInits: fail `count` calls after `skip` good ones.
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
    _pointCount = _polygonCount = 0;
}

Bool Neighbor::Init(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, const BaseSelect*)
{
    return Build(pointCount, polygons, polygonCount, true);
}

Bool Neighbor::InitInPlace(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount)
{
    return Build(pointCount, polygons, polygonCount, false);
}

Bool Neighbor::Build(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount, Bool copyCorners)
{
    static_assert(sizeof(CPolygon) == 4 * sizeof(Int32), "a polygon's corners are read as four Int32");
    Flush();
    // Every edge index and list offset must stay below 4 x polygon count in an Int32.
    if (pointCount < 0 || polygonCount < 0 || polygonCount > INT_MAX / 4 || (polygonCount > 0 && !polygons) ||
        InitFailsForTest())
        return false;
    const size_t P = size_t(polygonCount), V = size_t(pointCount);

    // Sized for the most a polygon can need (four list entries, four edges); what a mesh does not
    // use at the end of the lists and the edges is never touched, nor are the edge tables (at the
    // end) until they are made. The edge-side table doubles as the room of the pairing pass,
    // which needs two entries per point.
    Data* data = new (std::nothrow) Data;
    const size_t sideRoom = std::max(4 * P, 2 * V);
    if (!data || !data->block.Allocate(sizeof(Int32) * (V + 1 + (copyCorners ? 16 : 12) * P + sideRoom)))
    {
        delete data;
        return false;
    }
    Int32* cursor = static_cast<Int32*>(data->block.Data());
    data->pointStart = cursor;
    cursor += V + 1;
    Int32* copy = copyCorners ? cursor : nullptr;
    data->corners = P > 0 ? (copy ? copy : &polygons[0].a) : cursor;
    if (copy)
        cursor += 4 * P;
    data->pointPolygons = cursor;
    data->polygonEdges = cursor += 4 * P;
    data->edgeOther = cursor += 4 * P;
    data->edgeSide = cursor + 4 * P;
    data->pointCount = pointCount;
    data->polygonCount = polygonCount;

    // First pass: check (and copy) the corners, and count the polygons of every point (a corner
    // repeated within a polygon once).
    Int32* start = data->pointStart;
    std::memset(start, 0, sizeof(Int32) * (V + 1));
    const Int32* corners = data->corners;
    for (size_t i = 0; i < P; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= UInt32(pointCount) || UInt32(p.b) >= UInt32(pointCount) ||
            UInt32(p.c) >= UInt32(pointCount) || UInt32(p.d) >= UInt32(pointCount))
        {
            delete data;
            return false;
        }
        if (copy)
        {
            Int32* own = copy + 4 * i;
            own[0] = p.a;
            own[1] = p.b;
            own[2] = p.c;
            own[3] = p.d;
        }
        const Int32* c = corners + 4 * i;
        const UInt32 repeated = RepeatedCorners(c);
        for (Int32 k = 0; k < 4; ++k)
            if (!(repeated >> k & 1))
                ++start[c[k]];
    }
    // The lists, filled from the last polygon down so that each ends ascending: start[p] holds the
    // end of p's list until its entries are written in front of it, and then its start.
    for (size_t p = 1; p < V; ++p)
        start[p] += start[p - 1];
    start[V] = V > 0 ? start[V - 1] : 0;
    Int32* lists = data->pointPolygons;
    for (size_t i = P; i-- > 0;)
    {
        const Int32* c = corners + 4 * i;
        const UInt32 repeated = RepeatedCorners(c);
        for (Int32 k = 0; k < 4; ++k)
            if (!(repeated >> k & 1))
                lists[--start[c[k]]] = Int32(i);
    }
    _data = data;
    _pointCount = pointCount;
    _polygonCount = polygonCount;
    return true;
}

void Neighbor::Data::MakeEdges()
{
    const size_t P = size_t(polygonCount), V = size_t(pointCount);
    const Int32* start = pointStart;
    const Int32* lists = pointPolygons;
    // The first side (4 x polygon + side, in polygon and side order) of every pair of points, found
    // at the pair's lower point: its polygons come in ascending order, so the first side met there
    // that joins it to a given higher point is the first side of that pair, and the next polygon
    // met there with a side on it is the edge's second polygon. Each side records its pair's first
    // side, a first side -1, or -2 - the second polygon. Per higher point, the lower point that
    // last met it and that side, in the room of the edge sides until the edges are numbered.
    Int32* met = edgeSide; // met[2 * high]: the lower point, met[2 * high + 1]: the side
    std::memset(met, 0xff, sizeof(Int32) * 2 * V);
    Int32* edges = polygonEdges;
    for (size_t u = 0; u < V; ++u)
    {
        for (Int32 s = start[u]; s < start[u + 1]; ++s)
        {
            const Int32 q = lists[s];
            const Int32* c = corners + 4 * size_t(q);
            // The sides of q at u, in side order: side k touches u when corner k or k + 1 is u.
            UInt32 mu, unused;
            CornerMasks(c, Int32(u), Int32(u), &mu, &unused);
            for (UInt32 touching = (mu | (mu >> 1) | (mu << 3)) & 15u; touching; touching &= touching - 1)
            {
                const Int32 k = Int32(__builtin_ctz(touching));
                const Int32 x = c[k], y = c[(k + 1) & 3];
                const Int32 high = x == Int32(u) ? y : x;
                if (high <= Int32(u)) // one point, or a side met at its other end
                    continue;
                const Int32 side = 4 * q + k;
                Int32* at = met + 2 * size_t(high);
                if (at[0] != Int32(u))
                {
                    at[0] = Int32(u);
                    at[1] = side;
                    edges[side] = -1;
                    continue;
                }
                const Int32 first = at[1];
                edges[side] = first;
                if (edges[first] == -1 && first >> 2 != q)
                    edges[first] = -2 - q;
            }
        }
    }

    // Then the edges, numbered in polygon and side order: a side that is the first of its pair
    // opens an edge, any other takes its first side's edge (numbered already, being earlier).
    // Sides with one point were never recorded.
    Int32 count = 0;
    for (size_t i = 0; i < P; ++i)
    {
        const Int32* c = corners + 4 * i;
        Int32* own = edges + 4 * i;
        Bool anyReal = false;
        for (Int32 k = 0; k < 4; ++k)
        {
            if (c[k] == c[(k + 1) & 3])
            {
                own[k] = -1;
                continue;
            }
            anyReal = true;
            const Int32 recorded = own[k];
            if (recorded < 0)
            {
                edgeSide[count] = Int32(4 * i) + k;
                edgeOther[count] = recorded == -1 ? -1 : -2 - recorded;
                own[k] = count++;
            }
            else
                own[k] = edges[recorded];
        }
        if (!anyReal)
        {
            // All corners are one point: one edge of its own, without end points (or polygons).
            edgeSide[count] = Int32(4 * i);
            edgeOther[count] = NO_END_POINTS;
            own[0] = own[1] = own[2] = own[3] = count++;
        }
        else
        {
            // A side without an edge of its own takes that of the nearest real side before it
            // (a triangle's c-d side that of b-c).
            for (Int32 k = 0; k < 4; ++k)
                for (Int32 back = 1; back < 4 && own[k] < 0; ++back)
                    own[k] = own[(k - back + 4) & 3];
        }
    }
    edgeCount = count;
    edgesReady.store(true, std::memory_order_release);
}

Int32 Neighbor::GetEdgeCount() const
{
    return _data ? _data->EdgeCount() : 0;
}

const Int32* Neighbor::PolygonEdges(Int32 polygon) const
{
    if (!_data || polygon < 0 || polygon >= _polygonCount)
        return nullptr;
    _data->EdgeCount();
    return _data->polygonEdges + 4 * size_t(polygon);
}

const Int32* Neighbor::PointPolygons(Int32 point, Int32* count) const
{
    if (count)
        *count = 0;
    if (!_data || point < 0 || point >= _pointCount)
        return nullptr;
    const Int32 begin = _data->pointStart[point], end = _data->pointStart[point + 1];
    if (begin == end)
        return nullptr;
    if (count)
        *count = end - begin;
    return _data->pointPolygons + begin;
}

Int32 Neighbor::SidesJoining(Int32 a, Int32 b, Int32 skip, Int32* found, Int32 wanted) const
{
    if (!_data || a < 0 || b < 0 || a >= _pointCount || b >= _pointCount || a == b)
        return 0;
    // Every polygon with a side a-b is in the lists of both points: walk the shorter one.
    const Int32* start = _data->pointStart;
    const Int32 point = start[a + 1] - start[a] <= start[b + 1] - start[b] ? a : b;
    Int32 n = 0;
    for (Int32 s = start[point]; s < start[point + 1] && n < wanted; ++s)
    {
        const Int32 q = _data->pointPolygons[s];
        if (q == skip)
            continue;
        const Int32 side = SideJoining(_data->corners + 4 * size_t(q), a, b);
        if (side >= 0)
            found[n++] = 4 * q + side;
    }
    return n;
}

Int32 Neighbor::EdgeIndex(Int32 a, Int32 b) const
{
    Int32 side = 0;
    if (!SidesJoining(a, b, -1, &side, 1))
        return -1;
    _data->EdgeCount();
    return _data->polygonEdges[side];
}

Int32 Neighbor::PolygonAcrossEdge(Int32 a, Int32 b, Int32 polygon) const
{
    if (polygon < 0 || polygon >= _polygonCount || a == b || a < 0 || b < 0 || a >= _pointCount ||
        b >= _pointCount)
        return -1;
    // Once the edges are made, from polygon's own side on the edge in O(1); before, from the
    // polygons around the point with fewer (the lowest other one with a side a-b either way).
    if (_data->edgesReady.load(std::memory_order_acquire))
    {
        const Int32 own = SideJoining(_data->corners + 4 * size_t(polygon), a, b);
        if (own >= 0)
        {
            const Int32 e = _data->polygonEdges[4 * size_t(polygon) + size_t(own)];
            const Int32 first = _data->edgeSide[e] >> 2;
            return first != polygon ? first : _data->edgeOther[e];
        }
    }
    // SidesJoining's walk, kept apart: this is the question region finding asks of every side, and
    // the plain test without the side's number and the result list costs a fifth less.
    const Int32* start = _data->pointStart;
    Int32 s = start[a], end = start[a + 1];
    if (start[b + 1] - start[b] < end - s)
    {
        s = start[b];
        end = start[b + 1];
    }
    for (; s < end; ++s)
    {
        const Int32 q = _data->pointPolygons[s];
        if (q != polygon && JoinsSide(_data->corners + 4 * size_t(q), a, b))
            return q;
    }
    return -1;
}

void Neighbor::EdgePolygons(Int32 a, Int32 b, Int32* first, Int32* second) const
{
    Int32 sides[2] = {-4, -4};
    SidesJoining(a, b, -1, sides, 2);
    if (first)
        *first = sides[0] >> 2;
    if (second)
        *second = sides[1] >> 2;
}

void Neighbor::PolygonsOfEdge(Int32 edge, Int32* first, Int32* second) const
{
    Int32 a = -1, b = -1;
    if (_data && edge >= 0 && edge < _data->EdgeCount() && _data->edgeOther[edge] != NO_END_POINTS)
    {
        a = _data->edgeSide[edge] >> 2;
        b = _data->edgeOther[edge];
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
}

Bool Neighbor::EdgePoints(Int32 edge, Int32* a, Int32* b) const
{
    if (!_data || edge < 0 || edge >= _data->EdgeCount())
        return false;
    const Int32 side = _data->edgeSide[edge];
    const Int32* c = _data->corners + 4 * size_t(side >> 2);
    const Int32 u = c[side & 3], v = c[(side + 1) & 3];
    if (u == v)
        return false;
    if (a)
        *a = u;
    if (b)
        *b = v;
    return true;
}
