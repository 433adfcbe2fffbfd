#include "sdk/container.h"
#include "sdk/nodes.h"

Int32 BaseContainer::GetIndexId(Int32 i) const
{
    return (i >= 0 && i < GetCount()) ? _entries[std::size_t(i)].first : -1;
}

const GeData* BaseContainer::GetIndexData(Int32 i) const
{
    return (i >= 0 && i < GetCount()) ? &_entries[std::size_t(i)].second : nullptr;
}

const GeData* BaseContainer::GetDataPointer(Int32 id) const
{
    for (const auto& entry : _entries)
        if (entry.first == id)
            return &entry.second;
    return nullptr;
}

GeData* BaseContainer::GetDataPointer(Int32 id)
{
    for (auto& entry : _entries)
        if (entry.first == id)
            return &entry.second;
    return nullptr;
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
    if (GeData* existing = GetDataPointer(id))
    {
        *existing = value;
        return;
    }
    _entries.emplace_back(id, value);
}

Bool BaseContainer::SetParameter(const DescID& id, const GeData& value)
{
    if (id.GetDepth() < 1)
        return false;
    SetData(id[0].id, value);
    return true;
}

Bool BaseContainer::RemoveData(Int32 id)
{
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
    {
        if (it->first == id)
        {
            _entries.erase(it);
            return true;
        }
    }
    return false;
}

Bool BaseContainer::operator==(const BaseContainer& o) const
{
    return _id == o._id && _entries == o._entries;
}
