// Welding read points into one plain mesh: identical positions found by an open-addressing hash
// table whose slots are fetched a few points ahead, so that a million points do not wait for a
// million cache misses one after another.
#include "MeshReaders.h"
#include "MeshText.h"

#include <cstring>

namespace host
{

namespace
{

std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

std::uint64_t HashOf(const Vector& p)
{
    const double c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0}; // -0.0 becomes 0.0
    std::uint64_t bits[3];
    std::memcpy(bits, c, sizeof bits);
    return Mix(bits[0] ^ Mix(bits[1] ^ Mix(bits[2])));
}

bool SamePosition(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A slot holds a point's index + 1 in its low half (0: empty) and its hash's low half above: the
// bits that place it in any table of up to 2^32 slots, so that a growing table moves its slots
// without the points, and a check that rules out most other points before they are compared.
std::uint64_t SlotOf(std::size_t index, std::uint64_t hash)
{
    return hash << 32 | std::uint64_t(index + 1);
}

// A table of at least twice as many slots as points, a power of two.
std::size_t TableSize(std::size_t points)
{
    std::size_t size = 64;
    while (size < 2 * points)
        size *= 2;
    return size;
}

void Prefetch(const void* address)
{
    __builtin_prefetch(address, 1, 1);
}

// The index of the point at point's position found first in slots (points holds them), inserting
// index when there is none.
template <typename Points>
std::size_t FindOrInsert(std::uint64_t* slots, std::size_t mask, const Points& points, const Vector& point,
                         std::size_t index, std::uint64_t hash)
{
    const std::uint64_t check = hash << 32;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const std::uint64_t found = slots[slot];
        if (found == 0)
        {
            slots[slot] = SlotOf(index, hash);
            return index;
        }
        const std::size_t other = std::size_t(found & 0xffffffffULL) - 1;
        if ((found & 0xffffffff00000000ULL) == check && SamePosition(points[other], point))
            return other;
    }
}

} // namespace

void GatherMesh(RawMesh& raw, PlainMesh& mesh)
{
    mesh.Clear();
    const std::size_t count = raw.points.size();
    const Vector* points = raw.points.data();

    // Each file point's representative: the first point of the file at its position. Points are
    // taken in file order, which the slots' fetching ahead needs.
    std::vector<Int32, ArrayAllocator<Int32>> mark(count);
    std::size_t distinct = 0;
    {
        std::vector<std::uint64_t, ArrayAllocator<std::uint64_t>> slots(TableSize(count), 0);
        const std::size_t mask = slots.size() - 1;
        std::uint64_t ahead[kWeldAhead];
        for (std::size_t i = 0; i < count && i < kWeldAhead; ++i)
        {
            ahead[i] = HashOf(points[i]);
            Prefetch(&slots[ahead[i] & mask]);
        }
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::uint64_t hash = ahead[i % kWeldAhead];
            if (i + kWeldAhead < count)
            {
                ahead[i % kWeldAhead] = HashOf(points[i + kWeldAhead]);
                Prefetch(&slots[ahead[i % kWeldAhead] & mask]);
            }
            const std::size_t first = FindOrInsert(slots.data(), mask, points, points[i], i, hash);
            mark[i] = Int32(first);
            distinct += first == i ? 1 : 0;
        }
    }

    // Points numbered in the order polygons first use them, corners rewritten in place; mark[i]
    // becomes -(new index + 1) once point i (or its representative) has its number.
    mesh.points.reserve(distinct);
    std::vector<Int32>& starts = raw.starts;
    std::vector<Int32>& corners = raw.corners;
    std::size_t written = 0;
    std::size_t polygons = 0;
    for (std::size_t p = 0; p + 1 < starts.size(); ++p)
    {
        const std::size_t begin = std::size_t(starts[p]);
        const std::size_t end = std::size_t(starts[p + 1]);
        if (end - begin < 3)
            continue;
        for (std::size_t k = begin; k < end; ++k)
        {
            const Int32 corner = corners[k];
            Int32 number = mark[std::size_t(corner)];
            if (number >= 0)
            {
                const Int32 first = number;
                number = mark[std::size_t(first)];
                if (number >= 0)
                {
                    number = -Int32(mesh.points.size()) - 1;
                    mesh.points.push_back(points[corner]);
                    mark[std::size_t(first)] = number;
                }
                mark[std::size_t(corner)] = number;
            }
            corners[written++] = -number - 1;
        }
        starts[++polygons] = Int32(written);
    }
    starts.resize(polygons + 1);
    corners.resize(written);
    mesh.polygonStarts = std::move(starts);
    mesh.corners = std::move(corners);
    raw = RawMesh();
}

PointWelder::PointWelder(std::vector<Vector>& points, std::vector<Int32>& corners)
    : _points(points), _corners(corners)
{
    Expect(0);
}

void PointWelder::Expect(std::size_t distinct)
{
    const std::size_t size = TableSize(distinct);
    if (size <= _slots.size())
        return;
    // The table grows with the points read. Each slot's bits tell its place in the larger table,
    // near the place it had: one pass over the old table in order, no point read again.
    std::vector<std::uint64_t, ArrayAllocator<std::uint64_t>> grown(size, 0);
    _mask = size - 1;
    for (const std::uint64_t found : _slots)
    {
        if (found == 0)
            continue;
        std::size_t slot = (found >> 32) & _mask;
        while (grown[slot] != 0)
            slot = (slot + 1) & _mask;
        grown[slot] = found;
    }
    _slots.swap(grown);
}

void PointWelder::AddCorner(const Vector& p)
{
    if (_queued == kWeldAhead)
    {
        Resolve(_queue[_resolved % kWeldAhead]);
        --_queued;
    }
    Pending& pending = _queue[(_resolved + _queued) % kWeldAhead];
    pending.point = p;
    pending.hash = HashOf(p);
    Prefetch(&_slots[pending.hash & _mask]);
    ++_queued;
    meshtext::MakeRoom(_corners, 1);
    _corners.push_back(-1);
}

void PointWelder::Finish()
{
    for (; _queued > 0; --_queued)
        Resolve(_queue[_resolved % kWeldAhead]);
}

void PointWelder::Resolve(const Pending& pending)
{
    // Four times larger at a step: each new table is a fresh block written whole.
    if (2 * (_points.size() + 1) > _slots.size())
        Expect(4 * (_points.size() + 1));
    const std::size_t index = _points.size();
    const std::size_t first = FindOrInsert(_slots.data(), _mask, _points, pending.point, index, pending.hash);
    if (first == index)
    {
        meshtext::MakeRoom(_points, 1);
        _points.push_back(pending.point);
    }
    _corners[_resolved++] = Int32(first);
}

} // namespace host
