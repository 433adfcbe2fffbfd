/*
 * Copying and comparison of the InExcludeData and FieldList custom data, plus the InExcludeData
 * list itself. Each entry holds a link, flags and its own container, in order of insertion.
 * Accessors given an index out of range return null, 0 or false. Equality needs the same type and
 * equal entries in the same order.
 */
#include "sdk/customdata.h"
#include "sdk/nodes.h"

std::unique_ptr<CustomDataType> InExcludeData::Clone() const
{
    return std::make_unique<InExcludeData>(*this);
}

Bool InExcludeData::IsEqual(const CustomDataType& other) const
{
    const auto* o = dynamic_cast<const InExcludeData*>(&other);
    if (!o || o->_entries.size() != _entries.size())
        return false;
    for (std::size_t i = 0; i < _entries.size(); ++i)
        if (!(_entries[i].link == o->_entries[i].link) || _entries[i].flags != o->_entries[i].flags ||
            !(_entries[i].data == o->_entries[i].data))
            return false;
    return true;
}

BaseList2D* InExcludeData::ObjectFromIndex(const BaseDocument* doc, Int32 i) const
{
    // The link is resolved in doc; null for a bad index or a link that does not resolve.
    return (i >= 0 && i < GetObjectCount()) ? _entries[std::size_t(i)].link.GetLink(doc) : nullptr;
}

Int32 InExcludeData::GetFlags(Int32 i) const
{
    return (i >= 0 && i < GetObjectCount()) ? _entries[std::size_t(i)].flags : 0;
}

Bool InExcludeData::SetFlags(Int32 i, Int32 flags)
{
    if (i < 0 || i >= GetObjectCount())
        return false;
    _entries[std::size_t(i)].flags = flags;
    return true;
}

BaseContainer* InExcludeData::GetData(Int32 i)
{
    return (i >= 0 && i < GetObjectCount()) ? &_entries[std::size_t(i)].data : nullptr;
}

const BaseContainer* InExcludeData::GetData(Int32 i) const
{
    return (i >= 0 && i < GetObjectCount()) ? &_entries[std::size_t(i)].data : nullptr;
}

Bool InExcludeData::InsertObject(BaseList2D* node, Int32 flags)
{
    // Null and nodes already listed are rejected; the duplicate check resolves links without a
    // document.
    if (!node || GetObjectIndex(nullptr, node) >= 0)
        return false;
    _entries.push_back(Entry{BaseLink(node), flags, BaseContainer()});
    return true;
}

Bool InExcludeData::DeleteObject(Int32 i)
{
    if (i < 0 || i >= GetObjectCount())
        return false;
    // Later entries move down one, so their indices change.
    _entries.erase(_entries.begin() + i);
    return true;
}

Int32 InExcludeData::GetObjectIndex(const BaseDocument* doc, BaseList2D* node) const
{
    if (!node)
        return -1;
    for (std::size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].link.GetLink(doc) == node)
            return Int32(i);
    return -1;
}

std::unique_ptr<CustomDataType> FieldList::Clone() const
{
    return std::make_unique<FieldList>(*this);
}

Bool FieldList::IsEqual(const CustomDataType& other) const
{
    const auto* o = dynamic_cast<const FieldList*>(&other);
    if (!o || o->_layers.size() != _layers.size())
        return false;
    for (std::size_t i = 0; i < _layers.size(); ++i)
    {
        const FieldLayer& a = _layers[i];
        const FieldLayer& b = o->_layers[i];
        // Layers are compared in order by field link, strength, enabled state and type.
        if (!(a.field == b.field) || a.strength != b.strength || a.enabled != b.enabled || a.type != b.type)
            return false;
    }
    return true;
}
