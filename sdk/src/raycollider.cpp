// GeRayCollider: ray tests against one object's triangles through a bounding volume hierarchy.
//
// Build: triangles sorted along a Morton curve of their centres (a linear-time radix sort), then
// split top-down at the highest Morton bit in which a range differs: a linear build whose nodes
// follow the surface, which is what camera rays over meshes and height fields need. Nodes sit in
// one array, each holding the boxes of its two children (one cache line per step), and the
// triangles are reordered into one array in leaf order.
//
// Triangle test: the watertight test of Woop, Benthin and Wald (2013). Every point is projected
// into the ray's own 2D frame the same way whichever triangle it belongs to, and an edge shared by
// two triangles gets the same edge value (negated) from both, so a ray through a shared edge or point is
// inside at least one triangle there: it cannot slip between polygons. Inside means every barycentric
// coordinate at or above -EDGE_TOLERANCE, so border edges hit too. Boxes are grown by more than that
// tolerance, so the hierarchy never hides a triangle that the test would accept.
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
// Triangles per leaf at most.
constexpr Int32 LEAF_SIZE = 4;
// Morton bits per axis, and the depth that splits on them plus halving equal-code ranges can reach.
constexpr Int32 MORTON_BITS = 16;
constexpr Int32 STACK_SIZE = 3 * MORTON_BITS + 32 + 16;
// Radix sort of the Morton codes: bits per digit, and passes.
constexpr Int32 SORT_DIGIT = 12;
constexpr Int32 SORT_PASSES = (3 * MORTON_BITS + SORT_DIGIT - 1) / SORT_DIGIT;

// One triangle in leaf order: its corners and 2 x polygon + (0 for (a, b, c), 1 for (a, c, d)).
struct Triangle
{
    Int32 a, b, c;
    UInt32 id;
};

// The boxes of a node's two children (relative to the scene centre, rounded outwards to float),
// bounds[axis][0 low, 1 high][child], so that one axis of both is tested at once; and what the
// children are: count 0 an inner node at index, else a leaf of count triangles from index.
struct alignas(64) Node
{
    float bounds[3][2][2];
    Int32 index[2];
    Int32 count[2];
};
static_assert(sizeof(Node) == 64, "a node is one cache line");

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

// The whole structure, in one block.
struct Bvh
{
    LargeBlock block;
    Vector* points = nullptr;
    Triangle* triangles = nullptr;
    Node* nodes = nullptr;
    Int32 triangleCount = 0;
    // The root: a leaf (count > 0), an inner node (count 0), or nothing (no triangles).
    Int32 rootIndex = 0;
    Int32 rootCount = 0;
    Vector centre;
};

// The top-down split of the sorted triangles into nodes.
class TreeBuilder
{
public:
    TreeBuilder(Bvh& data, const UInt64* codes, Float pad) : _data(data), _codes(codes), _pad(pad) {}

    // Builds the subtree over triangles [begin, end); its index and count (as in Node) and its box.
    void Build(Int32 begin, Int32 end, Int32* index, Int32* count, Box* box)
    {
        if (end - begin <= LEAF_SIZE)
        {
            *index = begin;
            *count = end - begin;
            *box = LeafBox(begin, end);
            return;
        }
        const Int32 split = Split(begin, end);
        const Int32 node = _nodeCount++;
        Box boxes[2];
        Build(begin, split, &_data.nodes[node].index[0], &_data.nodes[node].count[0], &boxes[0]);
        Build(split, end, &_data.nodes[node].index[1], &_data.nodes[node].count[1], &boxes[1]);
        Node& n = _data.nodes[node];
        for (Int32 child = 0; child < 2; ++child)
        {
            for (Int32 k = 0; k < 3; ++k)
            {
                n.bounds[k][0][child] = RoundDown(boxes[child].low[k]);
                n.bounds[k][1][child] = RoundUp(boxes[child].high[k]);
            }
        }
        *index = node;
        *count = 0;
        *box = boxes[0];
        box->Add(boxes[1]);
    }

private:
    // The first triangle of the upper half: where the highest differing Morton bit turns to 1,
    // or the middle when all codes are equal.
    Int32 Split(Int32 begin, Int32 end) const
    {
        const UInt64 first = _codes[begin], last = _codes[end - 1];
        if (first == last)
            return begin + (end - begin) / 2;
        const UInt64 bit = UInt64(1) << (63 - __builtin_clzll(first ^ last));
        Int32 lo = begin + 1, hi = end - 1; // the answer lies in [lo, hi]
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

    // The box of triangles [begin, end), relative to the centre, grown by the edge tolerance of
    // each triangle and by the pad for rounding.
    Box LeafBox(Int32 begin, Int32 end) const
    {
        Box box;
        const Vector& centre = _data.centre;
        for (Int32 t = begin; t < end; ++t)
        {
            const Triangle& tri = _data.triangles[t];
            const Vector& p0 = _data.points[tri.a];
            const Vector& p1 = _data.points[tri.b];
            const Vector& p2 = _data.points[tri.c];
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
        return box;
    }

    Bvh& _data;
    const UInt64* _codes;
    Float _pad;
    Int32 _nodeCount = 0;
};

// Sorts count (code, triangle) pairs by code, least significant digit first, ping-ponging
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
            _near[k] = 4 * k + 2 * nearSide;
            _far[k] = 4 * k + 2 * (1 - nearSide);
#if defined(__SSE2__)
            _origin2[k] = _mm_set1_pd(_origin[k]);
            _inverse2[k] = _mm_set1_pd(_inverse[k]);
#endif
        }
    }

    // Tests the ray (t from T_EPSILON to best) against both child boxes of node: bit c of the
    // result is set when child c is entered, entry[c] its entry t. Slab tests may round an exit
    // below the entry by a few units in the last place; exits are grown by far more than that.
    UInt32 EnterChildren(const Node& node, Float best, Float* entry) const
    {
        constexpr Float EXIT_GROWTH = 1.0 + 1e-12;
        const float* bounds = &node.bounds[0][0][0];
#if defined(__SSE2__)
        const auto planes = [bounds](Int32 offset)
        {
            return _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bounds + offset))));
        };
        const auto slab = [&](Int32 offset, Int32 k)
        { return _mm_mul_pd(_mm_sub_pd(planes(offset), _origin2[k]), _inverse2[k]); };
        const __m128d enter = _mm_max_pd(_mm_max_pd(_mm_set1_pd(T_EPSILON), slab(_near[0], 0)),
                                         _mm_max_pd(slab(_near[1], 1), slab(_near[2], 2)));
        __m128d leave = _mm_min_pd(_mm_min_pd(_mm_set1_pd(best), slab(_far[0], 0)),
                                   _mm_min_pd(slab(_far[1], 1), slab(_far[2], 2)));
        leave = _mm_mul_pd(leave, _mm_set1_pd(EXIT_GROWTH));
        _mm_storeu_pd(entry, enter);
        return UInt32(_mm_movemask_pd(_mm_cmple_pd(enter, leave)));
#else
        UInt32 entered = 0;
        for (Int32 c = 0; c < 2; ++c)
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
    delete _data;
    _data = nullptr;
    _hit = false;
    if (!object || object->GetType() != Opolygon)
        return false;
    const auto* mesh = static_cast<const PolygonObject*>(object);
    const Int32 pointCount = mesh->GetPointCount();
    const Int32 polygonCount = mesh->GetPolygonCount();
    const CPolygon* polygons = mesh->GetPolygonR();
    if (polygonCount > INT_MAX / 2) // triangle ids must fit
        return false;
    Int32 triangleCount = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= UInt32(pointCount) || UInt32(p.b) >= UInt32(pointCount) ||
            UInt32(p.c) >= UInt32(pointCount) || UInt32(p.d) >= UInt32(pointCount))
            return false;
        triangleCount += p.c != p.d ? 2 : 1;
    }
    Data* data = new (std::nothrow) Data;
    if (!data)
        return false;
    const size_t V = size_t(pointCount), T = size_t(triangleCount);
    // One block: points, triangles, nodes (at most one fewer than the triangles) and the sorted
    // Morton codes, which the build of the nodes reads. The sort's other arrays (codes and
    // triangle ids, twice, and the digit counts) use the room of the nodes before they are built.
    const size_t histogramBytes = sizeof(UInt32) * (size_t(SORT_PASSES) << SORT_DIGIT);
    const size_t trianglesAt = AlignUp(sizeof(Vector) * V, 64);
    const size_t nodesAt = AlignUp(trianglesAt + sizeof(Triangle) * T, 64);
    const size_t codesAt = AlignUp(
        nodesAt + 64 + std::max(sizeof(Node) * T, (sizeof(UInt64) + 2 * sizeof(UInt32)) * T + histogramBytes),
        8);
    if (!data->block.Allocate(codesAt + sizeof(UInt64) * T))
    {
        delete data;
        return false;
    }
    auto* base = static_cast<char*>(data->block.Data());
    data->points = reinterpret_cast<Vector*>(base);
    data->triangles = reinterpret_cast<Triangle*>(base + trianglesAt);
    data->nodes = reinterpret_cast<Node*>(AlignUp(reinterpret_cast<size_t>(base + nodesAt), 64));
    data->triangleCount = triangleCount;
    if (V > 0)
        std::memcpy(data->points, mesh->GetPointR(), sizeof(Vector) * V);
    _data = data;
    if (T == 0)
        return true;

    // The bounds of the points, and one Morton scale for all axes, so that a flat mesh is split
    // across its plane first.
    Box bounds;
    for (size_t v = 0; v < V; ++v)
    {
        const Float xyz[3] = {data->points[v].x, data->points[v].y, data->points[v].z};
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
    // Cells of the sum of a triangle's three corners (three times its centre).
    const Float cells = Float((1 << MORTON_BITS) - 1);
    const Float scale = extent > 0.0 && std::isfinite(extent) ? cells / (3.0 * extent) : 0.0;
    auto* codes = reinterpret_cast<UInt64*>(base + codesAt);
    auto* otherCodes = reinterpret_cast<UInt64*>(data->nodes);
    auto* order = reinterpret_cast<UInt32*>(otherCodes + T);
    UInt32* otherOrder = order + T;
    auto* histograms = reinterpret_cast<UInt32*>(otherOrder + T);
    const Vector* points = data->points;
    const auto code = [&](Int32 a, Int32 b, Int32 c)
    {
        const Vector sum = points[a] + points[b] + points[c];
        const Float xyz[3] = {sum.x - 3.0 * bounds.low[0], sum.y - 3.0 * bounds.low[1],
                              sum.z - 3.0 * bounds.low[2]};
        UInt64 morton = 0;
        for (Int32 k = 0; k < 3; ++k)
        {
            const Float q = xyz[k] * scale;
            morton |= SpreadBits(q >= 0.0 && q <= cells ? UInt64(q) : 0) << (2 - k);
        }
        return morton;
    };
    size_t t = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        order[t] = UInt32(i) << 1;
        codes[t++] = code(p.a, p.b, p.c);
        if (p.c != p.d)
        {
            order[t] = UInt32(i) << 1 | 1u;
            codes[t++] = code(p.a, p.c, p.d);
        }
    }
    if (SortByCode(codes, order, otherCodes, otherOrder, T, histograms))
    {
        std::memcpy(codes, otherCodes, sizeof(UInt64) * T);
        order = otherOrder;
    }
    for (t = 0; t < T; ++t)
    {
        const CPolygon& p = polygons[order[t] >> 1];
        data->triangles[t] =
            (order[t] & 1) ? Triangle{p.a, p.c, p.d, order[t]} : Triangle{p.a, p.b, p.c, order[t]};
    }
    data->centre = Vector((bounds.low[0] + bounds.high[0]) * 0.5, (bounds.low[1] + bounds.high[1]) * 0.5,
                          (bounds.low[2] + bounds.high[2]) * 0.5);
    // Rounding of points relative to a ray's origin: far below any box growth at this scale.
    const Float pad = 1e-12 * (magnitude + extent);
    TreeBuilder builder(*data, codes, pad);
    Box rootBox;
    builder.Build(0, triangleCount, &data->rootIndex, &data->rootCount, &rootBox);
    return true;
}

Bool GeRayCollider::Intersect(const Vector& origin, const Vector& direction, Float length, Bool)
{
    _hit = false;
    const Float dirLength = std::sqrt(Dot(direction, direction));
    if (!_data || _data->triangleCount == 0 || !(dirLength > 0.0) || !std::isfinite(dirLength) ||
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
    Int32 bestTriangle = -1;
    const auto testLeaf = [&](Int32 first, Int32 count)
    {
        for (Int32 t = first; t < first + count; ++t)
        {
            const Triangle& tri = _data->triangles[t];
            const Vector& pa = _data->points[tri.a];
            const Vector& pb = _data->points[tri.b];
            const Vector& pc = _data->points[tri.c];
            const Float a[3] = {pa.x - o[0], pa.y - o[1], pa.z - o[2]};
            const Float b[3] = {pb.x - o[0], pb.y - o[1], pb.z - o[2]};
            const Float c[3] = {pc.x - o[0], pc.y - o[1], pc.z - o[2]};
            const Float ax = a[kx] - sx * a[kz], ay = a[ky] - sy * a[kz];
            const Float bx = b[kx] - sx * b[kz], by = b[ky] - sy * b[kz];
            const Float cx = c[kx] - sx * c[kz], cy = c[ky] - sy * c[kz];
            const Float u = cx * by - cy * bx, v = ax * cy - ay * cx, w = bx * ay - by * ax;
            const Float det = u + v + w;
            if (det == 0.0) // the ray runs in the triangle's plane, or the triangle has no area
                continue;
            const Float invDet = 1.0 / det;
            if (!(u * invDet >= -EDGE_TOLERANCE && v * invDet >= -EDGE_TOLERANCE &&
                  w * invDet >= -EDGE_TOLERANCE))
                continue;
            const Float hitT = (u * a[kz] + v * b[kz] + w * c[kz]) * sz * invDet;
            // Nearest first; at an equal distance (a shared edge) the lower polygon, then triangle.
            if (!(hitT > T_EPSILON) || hitT > best || (hitT == best && bestTriangle >= 0 && tri.id >= bestId))
                continue;
            best = hitT;
            bestId = tri.id;
            bestTriangle = t;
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
            Float entry[2];
            const UInt32 entered = boxes.EnterChildren(node, best, entry);
            if (entered == 3)
            {
                const Int32 nearer = entry[1] < entry[0] ? 1 : 0;
                stack[depth++] = Pending{node.index[1 - nearer], node.count[1 - nearer], entry[1 - nearer]};
                index = node.index[nearer];
                count = node.count[nearer];
            }
            else if (entered)
            {
                index = node.index[entered - 1];
                count = node.count[entered - 1];
            }
            else
                break;
        }
        if (count > 0)
            testLeaf(index, count);
    }
    if (bestTriangle < 0)
        return false;

    const Triangle& tri = _data->triangles[bestTriangle];
    const Vector& pa = _data->points[tri.a];
    _hit = true;
    _nearest.hitpos = origin + direction * best;
    _nearest.distance = best * dirLength;
    _nearest.face_id = Int32(tri.id >> 1);
    _nearest.tri_face_id = Int32(tri.id & 1);
    _nearest.backface = Dot(Cross(_data->points[tri.b] - pa, _data->points[tri.c] - pa), direction) > 0.0;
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
