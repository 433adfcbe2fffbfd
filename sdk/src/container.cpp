/*
 * A BaseContainer keeps its (id, value) pairs in a vector in order of first insertion, so
 * GetIndexId and GetIndexData follow that order. From 24 entries on, a power-of-two hash table,
 * _index, maps each id to its position plus one, with 0 marking an empty slot. Find probes that
 * table when it exists and scans the vector otherwise. SetData adds to the table as it goes and
 * rebuilds it once it is more than half full; RemoveData rebuilds it because erasing shifts
 * positions. The typed getters all go through GetDataPointer and return preset for an absent id.
 */
#include "sdk/container.h"
#include "sdk/nodes.h"

#include <cstdint>

Int32 BaseContainer::GetIndexId(Int32 i) const
{
    // -1 for an index out of range.
    return (i >= 0 && i < GetCount()) ? _entries[std::size_t(i)].first : -1;
}

const GeData* BaseContainer::GetIndexData(Int32 i) const
{
    return (i >= 0 && i < GetCount()) ? &_entries[std::size_t(i)].second : nullptr;
}

namespace
{

// Containers of this many entries and more are indexed; a search in order is faster below.
constexpr std::size_t kIndexedFrom = 24;

// A multiplicative hash: the high bits are folded down and then masked. mask must be the table
// size minus one, so the size must be a power of two.
std::size_t Slot(Int32 id, std::size_t mask)
{
    std::uint32_t h = std::uint32_t(id) * 0x9E3779B1u;
    h ^= h >> 15;
    return std::size_t(h) & mask;
}

} // namespace

Int32 BaseContainer::Find(Int32 id) const
{
    if (_index.empty())
    {
        for (std::size_t i = 0; i < _entries.size(); ++i)
            if (_entries[i].first == id)
                return Int32(i);
        return -1;
    }
    const std::size_t mask = _index.size() - 1;
    // Linear probing with wrap-around. It ends because the table is kept at most half full, so an
    // empty slot is always reached.
    for (std::size_t slot = Slot(id, mask);; slot = (slot + 1) & mask)
    {
        const Int32 at = _index[slot];
        // Slots hold position plus one, so 0 can mean empty.
        if (at == 0)
            return -1;
        if (_entries[std::size_t(at - 1)].first == id)
            return at - 1;
    }
}

void BaseContainer::Reindex()
{
    _index.clear();
    if (_entries.size() < kIndexedFrom)
        return;
    // At least 64 slots and at least twice the entry count; for 40 entries, 64 < 80 gives 128.
    std::size_t size = 64;
    while (size < 2 * _entries.size())
        size *= 2;
    _index.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < _entries.size(); ++i)
    {
        std::size_t slot = Slot(_entries[i].first, mask);
        while (_index[slot] != 0)
            slot = (slot + 1) & mask;
        _index[slot] = Int32(i + 1);
    }
}

const GeData* BaseContainer::GetDataPointer(Int32 id) const
{
    const Int32 at = Find(id);
    return at < 0 ? nullptr : &_entries[std::size_t(at)].second;
}

GeData* BaseContainer::GetDataPointer(Int32 id)
{
    const Int32 at = Find(id);
    return at < 0 ? nullptr : &_entries[std::size_t(at)].second;
}

GeData BaseContainer::GetData(Int32 id) const
{
    const GeData* data = GetDataPointer(id);
    return data ? *data : GeData();
}

Int32 BaseContainer::GetInt32(Int32 id, Int32 preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetInt32() : preset;
}

Int64 BaseContainer::GetInt64(Int32 id, Int64 preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetInt64() : preset;
}

Float BaseContainer::GetFloat(Int32 id, Float preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetFloat() : preset;
}

Bool BaseContainer::GetBool(Int32 id, Bool preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetBool() : preset;
}

Vector BaseContainer::GetVector(Int32 id, const Vector& preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetVector() : preset;
}

Matrix BaseContainer::GetMatrix(Int32 id, const Matrix& preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetMatrix() : preset;
}

String BaseContainer::GetString(Int32 id, const String& preset) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetString() : preset;
}

BaseList2D* BaseContainer::GetLink(Int32 id, const BaseDocument* doc, Int32 instanceOf) const
{
    const GeData* data = GetDataPointer(id);
    BaseList2D* node = data ? data->GetLink(doc) : nullptr;
    if (node && instanceOf != 0 && !node->IsInstanceOf(instanceOf))
        return nullptr;
    return node;
}

BaseContainer* BaseContainer::GetContainerInstance(Int32 id)
{
    GeData* data = GetDataPointer(id);
    return data ? data->GetContainer() : nullptr;
}

const BaseContainer* BaseContainer::GetContainerInstance(Int32 id) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetContainer() : nullptr;
}

CustomDataType* BaseContainer::GetCustomDataType(Int32 id, Int32 type) const
{
    const GeData* data = GetDataPointer(id);
    return data ? data->GetCustomDataType(type) : nullptr;
}

void BaseContainer::SetData(Int32 id, const GeData& value)
{
    // An existing id is overwritten in place and keeps its position, so ids never repeat.
    if (GeData* existing = GetDataPointer(id))
    {
        *existing = value;
        return;
    }
    _entries.emplace_back(id, value);
    // The table is rebuilt when it does not exist yet or is more than half full. With 64 slots,
    // the 33rd entry gives 66 > 64, and the rebuild makes 128 slots. Below 24 entries no table is
    // built.
    if (_index.empty() || 2 * _entries.size() > _index.size())
    {
        // Growing by doubling keeps the rebuilds linear in the number of entries overall.
        if (_entries.size() >= kIndexedFrom)
            Reindex();
        return;
    }
    const std::size_t mask = _index.size() - 1;
    std::size_t slot = Slot(id, mask);
    while (_index[slot] != 0)
        slot = (slot + 1) & mask;
    // The new entry sits last, so its position plus one is the entry count.
    _index[slot] = Int32(_entries.size());
}

Bool BaseContainer::SetParameter(const DescID& id, const GeData& value)
{
    // Only the first level of the DescID is used, and a DescID of depth 0 is rejected.
    if (id.GetDepth() < 1)
        return false;
    SetData(id[0].id, value);
    return true;
}

Bool BaseContainer::RemoveData(Int32 id)
{
    const Int32 at = Find(id);
    if (at < 0)
        return false;
    // The remaining entries keep their order.
    _entries.erase(_entries.begin() + at);
    // Every later entry moved; the positions are indexed anew.
    if (!_index.empty())
        Reindex();
    return true;
}

Bool BaseContainer::operator==(const BaseContainer& o) const
{
    // Entries are compared in order, so equal contents inserted in a different order compare
    // unequal; the hash table is not compared.
    return _id == o._id && _entries == o._entries;
}
