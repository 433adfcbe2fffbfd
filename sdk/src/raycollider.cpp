// GeRayCollider: ray tests against one object's triangles through a bounding volume hierarchy.
//
// Build: polygons sorted along a Morton curve of their centres (a linear-time radix sort), then
// split top-down at the highest Morton bit in which a range differs: a linear build whose nodes
// follow the surface, which is what camera rays over meshes and height fields need. Each node
// holds the boxes of up to four children (the ranges of two levels of such splits), so that a ray
// goes down half as many levels, each one a wait for memory, as in a binary tree. A leaf is up to
// two polygons (four triangles). The polygons are kept in leaf order as indices; the points and
// corners are read from the object (InitInPlace) or from one copy of them (Init), not from a
// triangle table, so that the whole structure is a few bytes per polygon besides its nodes.
//
// Triangle test: the watertight test of Woop, Benthin and Wald (2013). Every point is projected
// into the ray's own 2D frame the same way whichever triangle it belongs to, and an edge shared by
// two triangles gets the same edge value (negated) from both, so a ray through a shared edge or point
// is inside at least one triangle there: it cannot slip between polygons. Inside means every
// barycentric coordinate at or above -EDGE_TOLERANCE, so border edges hit too. Boxes are grown by
// more than that tolerance, so the hierarchy never hides a triangle that the test would accept, and
// the nearest hit (and its tie-break) is that of all triangles, whatever the hierarchy.
//
// This file must be compiled without floating-point contraction (see the SDK's CMakeLists.txt):
// a fused multiply-add in one edge value and not in its neighbour's would break the exact
// negation.
#include "sdk/raycollider.h"
#include "sdk/testing.h"

#include "large_block.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

Bool g_rayColliderLibraryAvailable = true;

// A hit may lie this far outside a triangle, in barycentric units (relative to its size).
constexpr Float EDGE_TOLERANCE = 1e-9;
// Hits at or below this ray parameter (in units of the direction) do not count.
constexpr Float T_EPSILON = 1e-9;
// Polygons per leaf at most.
constexpr Int32 LEAF_POLYGONS = 2;
// Children per node at most.
constexpr Int32 WIDTH = 4;
// Morton bits per axis; the depth that splits on them plus halving equal-code ranges can reach,
// and the stack of a ray, which keeps up to WIDTH - 1 children per level.
constexpr Int32 MORTON_BITS = 16;
constexpr Int32 MAX_DEPTH = 3 * MORTON_BITS + 32 + 16;
constexpr Int32 STACK_SIZE = (WIDTH - 1) * MAX_DEPTH + 1;
// Radix sort of the Morton codes: bits per digit, and passes.
constexpr Int32 SORT_DIGIT = 12;
constexpr Int32 SORT_PASSES = (3 * MORTON_BITS + SORT_DIGIT - 1) / SORT_DIGIT;

// The boxes of a node's children (relative to the scene centre, rounded outwards to float),
// bounds[axis][0 low, 1 high][child], so that one axis of all four is tested at once; and what the
// children are: count 0 an inner node at index, count > 0 a leaf of count polygons from position
// index of the polygon order, count -1 none (its box is empty: low +inf, high -inf, never entered).
struct alignas(64) Node
{
    float bounds[3][2][WIDTH];
    Int32 index[WIDTH];
    Int32 count[WIDTH];
};
static_assert(sizeof(Node) == 128, "a node is two cache lines");

struct Box
{
    Float low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Float high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void Add(const Box& o)
    {
        for (Int32 k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], o.low[k]);
            high[k] = std::max(high[k], o.high[k]);
        }
    }
};

// Spreads the low 16 bits of v three bits apart.
inline UInt64 SpreadBits(UInt64 v)
{
    v &= 0xffffull;
    v = (v | v << 16) & 0x0000ff0000ffull;
    v = (v | v << 8) & 0x00f00f00f00full;
    v = (v | v << 4) & 0x0c30c30c30c3ull;
    v = (v | v << 2) & 0x249249249249ull;
    return v;
}

// The float next to v below, resp. above it (v itself when it is not finite): box bounds are
// rounded outwards by a whole float step, which also covers the rounding of the double values.
inline float StepFloat(Float v, Bool up)
{
    float f = float(v);
    if (!std::isfinite(f))
        return f;
    if (f == 0.0f)
        return up ? 1e-45f : -1e-45f;
    UInt32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    bits = (f > 0.0f) == up ? bits + 1 : bits - 1;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

inline float RoundDown(Float v)
{
    return StepFloat(v, false);
}

inline float RoundUp(Float v)
{
    return StepFloat(v, true);
}

// The corners of triangle half (0: a, b, c; 1: a, c, d) of polygon p.
inline void TriangleCorners(const CPolygon& p, UInt32 half, Int32* a, Int32* b, Int32* c)
{
    *a = p.a;
    *b = half ? p.c : p.b;
    *c = half ? p.d : p.c;
}

// The whole structure, in one block (the copies of points and polygons, when made, included).
struct Bvh
{
    LargeBlock block;
    const Vector* points = nullptr;
    const CPolygon* polygons = nullptr;
    Int32* order = nullptr; // the polygons in leaf order
    Node* nodes = nullptr;
    // The root, as a node's child: an inner node (count 0), a leaf (count > 0) or nothing (-1).
    Int32 rootIndex = 0;
    Int32 rootCount = -1;
    Vector centre;
};

// A range [begin, end) of the polygon order.
struct Range
{
    Int32 begin, end;
    Int32 Size() const { return end - begin; }
};

// The top-down split of the sorted polygons into nodes.
class TreeBuilder
{
public:
    TreeBuilder(Bvh& data, const UInt64* codes, Float pad) : _data(data), _codes(codes), _pad(pad) {}

    // The number of nodes of the subtree over range (more polygons than a leaf holds).
    Int32 CountNodes(Range range) const
    {
        Range parts[WIDTH];
        const Int32 n = Partition(range, parts);
        Int32 nodes = 1;
        for (Int32 c = 0; c < n; ++c)
            if (parts[c].Size() > LEAF_POLYGONS)
                nodes += CountNodes(parts[c]);
        return nodes;
    }

    // Builds the subtree over range as it would be a node's child: its index and count (as in
    // Node) and its box.
    void Build(Range range, Int32* index, Int32* count, Box* box)
    {
        if (range.Size() <= LEAF_POLYGONS)
        {
            *index = range.begin;
            *count = range.Size();
            *box = LeafBox(range);
            return;
        }
        Range parts[WIDTH];
        const Int32 n = Partition(range, parts);
        const Int32 node = _nodeCount++;
        Box boxes[WIDTH];
        for (Int32 c = 0; c < n; ++c)
            Build(parts[c], &_data.nodes[node].index[c], &_data.nodes[node].count[c], &boxes[c]);
        Node& out = _data.nodes[node];
        *box = Box();
        for (Int32 c = 0; c < WIDTH; ++c)
        {
            if (c >= n)
            {
                out.index[c] = 0;
                out.count[c] = -1;
            }
            for (Int32 k = 0; k < 3; ++k)
            {
                out.bounds[k][0][c] = c < n ? RoundDown(boxes[c].low[k]) : float(HUGE_VAL);
                out.bounds[k][1][c] = c < n ? RoundUp(boxes[c].high[k]) : -float(HUGE_VAL);
            }
            if (c < n)
                box->Add(boxes[c]);
        }
        *index = node;
        *count = 0;
    }

private:
    // The first polygon of the upper half of range: where the highest differing Morton bit turns
    // to 1, or the middle when all codes are equal.
    Int32 Split(Range range) const
    {
        const UInt64 first = _codes[range.begin], last = _codes[range.end - 1];
        if (first == last)
            return range.begin + range.Size() / 2;
        const UInt64 bit = UInt64(1) << (63 - __builtin_clzll(first ^ last));
        Int32 lo = range.begin + 1, hi = range.end - 1; // the answer lies in [lo, hi]
        while (lo < hi)
        {
            const Int32 mid = lo + (hi - lo) / 2;
            if (_codes[mid] & bit)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    // The children of a node over range: split in two, then the largest part that is more than a
    // leaf again, until there are WIDTH parts or every part is a leaf; in order along the curve.
    Int32 Partition(Range range, Range* parts) const
    {
        Int32 n = 1;
        parts[0] = range;
        while (n < WIDTH)
        {
            Int32 largest = -1;
            for (Int32 c = 0; c < n; ++c)
                if (parts[c].Size() > LEAF_POLYGONS &&
                    (largest < 0 || parts[c].Size() > parts[largest].Size()))
                    largest = c;
            if (largest < 0)
                break;
            const Int32 split = Split(parts[largest]);
            for (Int32 c = n; c > largest + 1; --c)
                parts[c] = parts[c - 1];
            parts[largest + 1] = Range{split, parts[largest].end};
            parts[largest].end = split;
            ++n;
        }
        return n;
    }

    // The box of the triangles of the polygons of range, relative to the centre, grown by the edge
    // tolerance of each triangle and by the pad for rounding.
    Box LeafBox(Range range) const
    {
        Box box;
        const Vector& centre = _data.centre;
        for (Int32 s = range.begin; s < range.end; ++s)
        {
            const CPolygon& p = _data.polygons[_data.order[s]];
            for (UInt32 half = 0; half < (p.c != p.d ? 2u : 1u); ++half)
            {
                Int32 ia, ib, ic;
                TriangleCorners(p, half, &ia, &ib, &ic);
                const Vector& p0 = _data.points[ia];
                const Vector& p1 = _data.points[ib];
                const Vector& p2 = _data.points[ic];
                const Vector low(std::min(p0.x, std::min(p1.x, p2.x)), std::min(p0.y, std::min(p1.y, p2.y)),
                                 std::min(p0.z, std::min(p1.z, p2.z)));
                const Vector high(std::max(p0.x, std::max(p1.x, p2.x)), std::max(p0.y, std::max(p1.y, p2.y)),
                                  std::max(p0.z, std::max(p1.z, p2.z)));
                const Float extent = std::max(high.x - low.x, std::max(high.y - low.y, high.z - low.z));
                const Float grow = 4.0 * EDGE_TOLERANCE * extent + _pad;
                box.low[0] = std::min(box.low[0], low.x - grow - centre.x);
                box.low[1] = std::min(box.low[1], low.y - grow - centre.y);
                box.low[2] = std::min(box.low[2], low.z - grow - centre.z);
                box.high[0] = std::max(box.high[0], high.x + grow - centre.x);
                box.high[1] = std::max(box.high[1], high.y + grow - centre.y);
                box.high[2] = std::max(box.high[2], high.z + grow - centre.z);
            }
        }
        return box;
    }

    Bvh& _data;
    const UInt64* _codes;
    Float _pad;
    Int32 _nodeCount = 0;
};

// Sorts count (code, polygon) pairs by code, least significant digit first, ping-ponging
// between (codes, order) and (otherCodes, otherOrder); returns where the sorted pairs ended
// (true: in the other arrays). Passes in which every code has the same digit are skipped.
Bool SortByCode(UInt64* codes, UInt32* order, UInt64* otherCodes, UInt32* otherOrder, size_t count,
                UInt32* histogramMemory)
{
    constexpr UInt64 MASK = (1u << SORT_DIGIT) - 1;
    constexpr Int32 DIGIT = SORT_DIGIT;
    UInt32(*histograms)[1 << SORT_DIGIT] = reinterpret_cast<UInt32(*)[1 << SORT_DIGIT]>(histogramMemory);
    std::memset(histograms, 0, sizeof(UInt32) * (size_t(SORT_PASSES) << SORT_DIGIT));
    for (size_t i = 0; i < count; ++i)
        for (Int32 pass = 0; pass < SORT_PASSES; ++pass)
            ++histograms[pass][(codes[i] >> (DIGIT * pass)) & MASK];
    Bool swapped = false;
    for (Int32 pass = 0; pass < SORT_PASSES; ++pass)
    {
        UInt32* histogram = histograms[pass];
        const Int32 shift = DIGIT * pass;
        if (histogram[(codes[0] >> shift) & MASK] == count)
            continue;
        UInt32 sum = 0;
        for (Int32 digit = 0; digit < (1 << DIGIT); ++digit)
        {
            const UInt32 c = histogram[digit];
            histogram[digit] = sum;
            sum += c;
        }
        for (size_t i = 0; i < count; ++i)
        {
            const UInt32 slot = histogram[(codes[i] >> shift) & MASK]++;
            otherCodes[slot] = codes[i];
            otherOrder[slot] = order[i];
        }
        std::swap(codes, otherCodes);
        std::swap(order, otherOrder);
        swapped = !swapped;
    }
    return swapped;
}

// A ray as the box tests see it: origin relative to the scene centre and inverse direction (a
// zero component gets a huge finite inverse, so that no 0 x infinity appears), and per axis the
// offset in a node's bounds of the planes it meets first and last.
class RayBoxes
{
public:
    RayBoxes(const Float* origin, const Float* direction, const Vector& centre)
    {
        const Float c[3] = {centre.x, centre.y, centre.z};
        for (Int32 k = 0; k < 3; ++k)
        {
            _origin[k] = origin[k] - c[k];
            _inverse[k] = direction[k] != 0.0 ? 1.0 / direction[k] : 1e300;
            const Int32 nearSide = _inverse[k] < 0.0 ? 1 : 0;
            _near[k] = 2 * WIDTH * k + WIDTH * nearSide;
            _far[k] = 2 * WIDTH * k + WIDTH * (1 - nearSide);
#if defined(__SSE2__)
            _origin2[k] = _mm_set1_pd(_origin[k]);
            _inverse2[k] = _mm_set1_pd(_inverse[k]);
#endif
        }
    }

    // Tests the ray (t from T_EPSILON to best) against the child boxes of node: bit c of the
    // result is set when child c is entered, entry[c] its entry t. Slab tests may round an exit
    // below the entry by a few units in the last place; exits are grown by far more than that.
    UInt32 EnterChildren(const Node& node, Float best, Float* entry) const
    {
        constexpr Float EXIT_GROWTH = 1.0 + 1e-12;
        const float* bounds = &node.bounds[0][0][0];
#if defined(__SSE2__)
        // Children 0, 1 in the low pair, 2, 3 in the high pair.
        __m128d enterLow = _mm_set1_pd(T_EPSILON), enterHigh = enterLow;
        __m128d leaveLow = _mm_set1_pd(best), leaveHigh = leaveLow;
        for (Int32 k = 0; k < 3; ++k)
        {
            const __m128 nearPlanes = _mm_load_ps(bounds + _near[k]);
            const __m128 farPlanes = _mm_load_ps(bounds + _far[k]);
            const auto slab = [&](__m128 planes, Bool high)
            {
                const __m128d d = _mm_cvtps_pd(high ? _mm_movehl_ps(planes, planes) : planes);
                return _mm_mul_pd(_mm_sub_pd(d, _origin2[k]), _inverse2[k]);
            };
            enterLow = _mm_max_pd(enterLow, slab(nearPlanes, false));
            enterHigh = _mm_max_pd(enterHigh, slab(nearPlanes, true));
            leaveLow = _mm_min_pd(leaveLow, slab(farPlanes, false));
            leaveHigh = _mm_min_pd(leaveHigh, slab(farPlanes, true));
        }
        const __m128d growth = _mm_set1_pd(EXIT_GROWTH);
        leaveLow = _mm_mul_pd(leaveLow, growth);
        leaveHigh = _mm_mul_pd(leaveHigh, growth);
        _mm_storeu_pd(entry, enterLow);
        _mm_storeu_pd(entry + 2, enterHigh);
        return UInt32(_mm_movemask_pd(_mm_cmple_pd(enterLow, leaveLow))) |
               UInt32(_mm_movemask_pd(_mm_cmple_pd(enterHigh, leaveHigh))) << 2;
#else
        UInt32 entered = 0;
        for (Int32 c = 0; c < WIDTH; ++c)
        {
            Float enter = T_EPSILON, leave = best;
            for (Int32 k = 0; k < 3; ++k)
            {
                enter = std::max(enter, (Float(bounds[_near[k] + c]) - _origin[k]) * _inverse[k]);
                leave = std::min(leave, (Float(bounds[_far[k] + c]) - _origin[k]) * _inverse[k]);
            }
            entry[c] = enter;
            entered |= enter <= leave * EXIT_GROWTH ? 1u << c : 0u;
        }
        return entered;
#endif
    }

private:
    Float _origin[3];
    Float _inverse[3];
    Int32 _near[3];
    Int32 _far[3];
#if defined(__SSE2__)
    __m128d _origin2[3];
    __m128d _inverse2[3];
#endif
};

// Aligns the offset up to a multiple of a.
inline size_t AlignUp(size_t offset, size_t a)
{
    return (offset + a - 1) / a * a;
}

} // namespace

struct GeRayCollider::Data : Bvh
{
};

GeRayCollider* GeRayCollider::Alloc()
{
    if (!g_rayColliderLibraryAvailable)
        return nullptr;
    return new (std::nothrow) GeRayCollider();
}

void GeRayCollider::Free(GeRayCollider*& collider)
{
    delete collider;
    collider = nullptr;
}

GeRayCollider::~GeRayCollider()
{
    delete _data;
}

Bool GeRayCollider::Init(BaseObject* object, Bool)
{
    return Build(object, true);
}

Bool GeRayCollider::InitInPlace(BaseObject* object)
{
    return Build(object, false);
}

Bool GeRayCollider::Build(BaseObject* object, Bool copy)
{
    delete _data;
    _data = nullptr;
    _hit = false;
    if (!object || object->GetType() != Opolygon)
        return false;
    const auto* mesh = static_cast<const PolygonObject*>(object);
    const Int32 pointCount = mesh->GetPointCount();
    const Int32 polygonCount = mesh->GetPolygonCount();
    const CPolygon* polygons = mesh->GetPolygonR();
    const Vector* points = mesh->GetPointR();
    if (polygonCount > INT_MAX / 2) // triangle ids must fit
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
    const size_t V = size_t(pointCount), P = size_t(polygonCount);
    if (P == 0)
    {
        _data = data;
        return true;
    }

    // The sort's arrays (codes and polygons, twice, and the digit counts) in a block of their own,
    // given back once the nodes are built: its pages serve whatever comes next.
    const size_t histogramBytes = sizeof(UInt32) * (size_t(SORT_PASSES) << SORT_DIGIT);
    LargeBlock scratch;
    if (!scratch.Allocate((2 * sizeof(UInt64) + 2 * sizeof(UInt32)) * P + histogramBytes))
    {
        delete data;
        return false;
    }
    auto* codes = static_cast<UInt64*>(scratch.Data());
    UInt64* otherCodes = codes + P;
    auto* order = reinterpret_cast<UInt32*>(otherCodes + P);
    UInt32* otherOrder = order + P;
    auto* histograms = otherOrder + P;

    // The bounds of the points, and one Morton scale for all axes, so that a flat mesh is split
    // across its plane first.
    Box bounds;
    for (size_t v = 0; v < V; ++v)
    {
        const Float xyz[3] = {points[v].x, points[v].y, points[v].z};
        for (Int32 k = 0; k < 3; ++k)
        {
            bounds.low[k] = xyz[k] < bounds.low[k] ? xyz[k] : bounds.low[k];
            bounds.high[k] = xyz[k] > bounds.high[k] ? xyz[k] : bounds.high[k];
        }
    }
    const Float extent = std::max(
        {bounds.high[0] - bounds.low[0], bounds.high[1] - bounds.low[1], bounds.high[2] - bounds.low[2]});
    const Float magnitude =
        std::max({std::abs(bounds.low[0]), std::abs(bounds.low[1]), std::abs(bounds.low[2]),
                  std::abs(bounds.high[0]), std::abs(bounds.high[1]), std::abs(bounds.high[2])});
    // Cells of the sum of a polygon's four corners (four times its centre; a triangle's third
    // corner counts twice).
    const Float cells = Float((1 << MORTON_BITS) - 1);
    const Float scale = extent > 0.0 && std::isfinite(extent) ? cells / (4.0 * extent) : 0.0;
    for (size_t i = 0; i < P; ++i)
    {
        const CPolygon& p = polygons[i];
        const Vector sum = points[p.a] + points[p.b] + points[p.c] + points[p.d];
        const Float xyz[3] = {sum.x - 4.0 * bounds.low[0], sum.y - 4.0 * bounds.low[1],
                              sum.z - 4.0 * bounds.low[2]};
        UInt64 morton = 0;
        for (Int32 k = 0; k < 3; ++k)
        {
            const Float q = xyz[k] * scale;
            morton |= SpreadBits(q >= 0.0 && q <= cells ? UInt64(q) : 0) << (2 - k);
        }
        codes[i] = morton;
        order[i] = UInt32(i);
    }
    if (SortByCode(codes, order, otherCodes, otherOrder, P, histograms))
    {
        codes = otherCodes;
        order = otherOrder;
    }
    data->centre = Vector((bounds.low[0] + bounds.high[0]) * 0.5, (bounds.low[1] + bounds.high[1]) * 0.5,
                          (bounds.low[2] + bounds.high[2]) * 0.5);
    // Rounding of points relative to a ray's origin: far below any box growth at this scale.
    const Float pad = 1e-12 * (magnitude + extent);
    TreeBuilder builder(*data, codes, pad);
    const Range all{0, polygonCount};
    const size_t nodeCount = all.Size() > LEAF_POLYGONS ? size_t(builder.CountNodes(all)) : 0;

    // One block: the copies (Init only), the polygon order and the nodes.
    const size_t pointsAt = 0;
    const size_t polygonsAt = pointsAt + (copy ? sizeof(Vector) * V : 0);
    const size_t orderAt = polygonsAt + (copy ? sizeof(CPolygon) * P : 0);
    const size_t nodesAt = AlignUp(orderAt + sizeof(Int32) * P, 64);
    if (!data->block.Allocate(nodesAt + 64 + sizeof(Node) * nodeCount))
    {
        delete data;
        return false;
    }
    auto* base = static_cast<char*>(data->block.Data());
    if (copy)
    {
        std::memcpy(base + pointsAt, points, sizeof(Vector) * V);
        std::memcpy(base + polygonsAt, polygons, sizeof(CPolygon) * P);
        points = reinterpret_cast<const Vector*>(base + pointsAt);
        polygons = reinterpret_cast<const CPolygon*>(base + polygonsAt);
    }
    data->points = points;
    data->polygons = polygons;
    data->order = reinterpret_cast<Int32*>(base + orderAt);
    std::memcpy(data->order, order, sizeof(Int32) * P);
    data->nodes = reinterpret_cast<Node*>(AlignUp(reinterpret_cast<size_t>(base + nodesAt), 64));
    Box rootBox;
    builder.Build(all, &data->rootIndex, &data->rootCount, &rootBox);
    _data = data;
    return true;
}

Bool GeRayCollider::Intersect(const Vector& origin, const Vector& direction, Float length, Bool)
{
    _hit = false;
    const Float dirLength = std::sqrt(Dot(direction, direction));
    if (!_data || _data->rootCount < 0 || !(dirLength > 0.0) || !std::isfinite(dirLength) ||
        !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return false;
    Float best = length / dirLength;
    if (!(best > T_EPSILON))
        return false;

    const Float o[3] = {origin.x, origin.y, origin.z};
    const Float d[3] = {direction.x, direction.y, direction.z};
    // The ray's own frame: z along the largest direction component, x and y sheared onto it.
    Int32 kz = 0;
    for (Int32 k = 1; k < 3; ++k)
        if (std::abs(d[k]) > std::abs(d[kz]))
            kz = k;
    Int32 kx = (kz + 1) % 3, ky = (kx + 1) % 3;
    if (d[kz] < 0.0)
        std::swap(kx, ky);
    const Float sx = d[kx] / d[kz], sy = d[ky] / d[kz], sz = 1.0 / d[kz];

    const RayBoxes boxes(o, d, _data->centre);

    UInt32 bestId = 0;
    Bool found = false;
    const Vector* points = _data->points;
    const auto testTriangle = [&](Int32 ia, Int32 ib, Int32 ic, UInt32 id)
    {
        const Vector& pa = points[ia];
        const Vector& pb = points[ib];
        const Vector& pc = points[ic];
        const Float a[3] = {pa.x - o[0], pa.y - o[1], pa.z - o[2]};
        const Float b[3] = {pb.x - o[0], pb.y - o[1], pb.z - o[2]};
        const Float c[3] = {pc.x - o[0], pc.y - o[1], pc.z - o[2]};
        const Float ax = a[kx] - sx * a[kz], ay = a[ky] - sy * a[kz];
        const Float bx = b[kx] - sx * b[kz], by = b[ky] - sy * b[kz];
        const Float cx = c[kx] - sx * c[kz], cy = c[ky] - sy * c[kz];
        const Float u = cx * by - cy * bx, v = ax * cy - ay * cx, w = bx * ay - by * ax;
        const Float det = u + v + w;
        if (det == 0.0) // the ray runs in the triangle's plane, or the triangle has no area
            return;
        const Float invDet = 1.0 / det;
        if (!(u * invDet >= -EDGE_TOLERANCE && v * invDet >= -EDGE_TOLERANCE &&
              w * invDet >= -EDGE_TOLERANCE))
            return;
        const Float hitT = (u * a[kz] + v * b[kz] + w * c[kz]) * sz * invDet;
        // Nearest first; at an equal distance (a shared edge) the lower polygon, then triangle.
        if (!(hitT > T_EPSILON) || hitT > best || (hitT == best && found && id >= bestId))
            return;
        best = hitT;
        bestId = id;
        found = true;
    };
    const auto testLeaf = [&](Int32 first, Int32 count)
    {
        for (Int32 s = first; s < first + count; ++s)
        {
            const UInt32 polygon = UInt32(_data->order[s]);
            const CPolygon& p = _data->polygons[polygon];
            testTriangle(p.a, p.b, p.c, polygon << 1);
            if (p.c != p.d)
                testTriangle(p.a, p.c, p.d, polygon << 1 | 1u);
        }
    };

    struct Pending
    {
        Int32 index, count;
        Float entry;
    };
    Pending stack[STACK_SIZE];
    Int32 depth = 0;
    stack[depth++] = Pending{_data->rootIndex, _data->rootCount, 0.0};
    while (depth > 0)
    {
        const Pending next = stack[--depth];
        if (next.entry > best)
            continue;
        Int32 index = next.index, count = next.count;
        while (count == 0)
        {
            const Node& node = _data->nodes[index];
            Float entry[WIDTH];
            UInt32 entered = boxes.EnterChildren(node, best, entry);
            if (!entered)
                break;
            // The nearest child next; the others wait on the stack, the nearer of them on top.
            Int32 nearest = __builtin_ctz(entered);
            entered &= entered - 1;
            if (entered)
            {
                Int32 waiting[WIDTH - 1];
                Int32 n = 0;
                for (; entered; entered &= entered - 1)
                {
                    Int32 c = __builtin_ctz(entered);
                    if (entry[c] < entry[nearest])
                        std::swap(c, nearest);
                    // Insert c, farthest first.
                    Int32 at = n++;
                    while (at > 0 && entry[waiting[at - 1]] < entry[c])
                    {
                        waiting[at] = waiting[at - 1];
                        --at;
                    }
                    waiting[at] = c;
                }
                for (Int32 w = 0; w < n; ++w)
                    stack[depth++] =
                        Pending{node.index[waiting[w]], node.count[waiting[w]], entry[waiting[w]]};
            }
            index = node.index[nearest];
            count = node.count[nearest];
        }
        if (count > 0)
            testLeaf(index, count);
    }
    if (!found)
        return false;

    const CPolygon& p = _data->polygons[bestId >> 1];
    Int32 ia, ib, ic;
    TriangleCorners(p, bestId & 1u, &ia, &ib, &ic);
    const Vector& pa = points[ia];
    _hit = true;
    _nearest.hitpos = origin + direction * best;
    _nearest.distance = best * dirLength;
    _nearest.face_id = Int32(bestId >> 1);
    _nearest.tri_face_id = Int32(bestId & 1u);
    _nearest.backface = Dot(Cross(points[ib] - pa, points[ic] - pa), direction) > 0.0;
    return true;
}

Bool GeRayCollider::GetNearestIntersection(GeRayColResult* result) const
{
    if (!_hit || !result)
        return false;
    *result = _nearest;
    return true;
}

namespace sdktest
{

void SetRayColliderLibraryAvailable(Bool available)
{
    g_rayColliderLibraryAvailable = available;
}

} // namespace sdktest
