// Gathering read polygons into one plain mesh, identical positions welded by a hash table.
#include "MeshText.h"

#include <algorithm>
#include <cstring>

namespace host
{

using meshtext::kMaxCount;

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

} // namespace

MeshGatherer::MeshGatherer(PlainMesh& mesh) : _mesh(mesh)
{
    _mesh.Clear();
}

void MeshGatherer::Reserve(std::size_t points)
{
    std::size_t size = 64;
    while (size < 2 * (points + 1))
        size *= 2;
    if (size <= _slots.size())
        return;
    _slots.assign(size, Slot{-1, 0});
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < _mesh.points.size(); ++i)
    {
        const std::uint64_t hash = HashOf(_mesh.points[i]);
        std::size_t slot = hash & mask;
        while (_slots[slot].index >= 0)
            slot = (slot + 1) & mask;
        _slots[slot] = Slot{Int32(i), std::uint32_t(hash >> 32)};
    }
}

Int32 MeshGatherer::Weld(const Vector& point)
{
    if (2 * (_mesh.points.size() + 1) > _slots.size())
        Reserve(_mesh.points.size() + 1); // doubles the table
    const std::size_t mask = _slots.size() - 1;
    const std::uint64_t hash = HashOf(point);
    const auto check = std::uint32_t(hash >> 32);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const Slot found = _slots[slot];
        if (found.index < 0)
        {
            _slots[slot] = Slot{_mesh.PointCount(), check};
            _mesh.points.push_back(point);
            return _slots[slot].index;
        }
        if (found.check != check)
            continue;
        const Vector& other = _mesh.points[std::size_t(found.index)];
        if (other.x == point.x && other.y == point.y && other.z == point.z)
            return found.index;
    }
}

void MeshGatherer::BeginSource(std::size_t points, bool shared)
{
    if (shared)
    {
        _mesh.points.reserve(_mesh.points.size() + points);
        Reserve(_mesh.points.size() + points);
    }
    _remap.assign(points, -1);
}

bool MeshGatherer::CanAdd(std::size_t corners, std::string& fault) const
{
    if (Int64(_mesh.corners.size() + corners) <= kMaxCount)
        return true;
    fault = "more than 2^31 - 1 polygon corners";
    return false;
}

bool MeshGatherer::Add(const RawMesh& raw, std::string& fault)
{
    if (!CanAdd(raw.corners.size(), fault))
        return false;
    // Files that share points (fewer points than corners) seldom list a position twice; triangle
    // soups (STL) grow the table as they go.
    BeginSource(raw.points.size(), raw.points.size() < raw.corners.size());
    _mesh.corners.reserve(_mesh.corners.size() + raw.corners.size());
    _mesh.polygonStarts.reserve(_mesh.polygonStarts.size() + raw.starts.size() - 1);
    for (std::size_t p = 0; p + 1 < raw.starts.size(); ++p)
    {
        const Int32 begin = raw.starts[p];
        const Int32 end = raw.starts[p + 1];
        if (end - begin < 3)
            continue;
        for (Int32 k = begin; k < end; ++k)
        {
            const std::size_t source = std::size_t(raw.corners[std::size_t(k)]);
            Corner(source, [&] { return raw.points[source]; });
        }
        EndPolygon();
    }
    return true;
}

} // namespace host
