/*
 * A Description holds entries of a DescID, a settings container and a parent ID, appended by
 * SetParameter; lookups by first-level id take the latest matching entry. Two sdktest switches can
 * make the library unavailable, which makes LoadDescription, SetParameter and GetSingleDescID
 * fail, and can cap the entry count. BaseList2D::GetDescription fills a description with a name
 * entry, then either from the plugin's GetDDescription or with one entry per container value.
 * Browsing uses a heap Int32 cursor: BrowseInit makes it, GetNext advances it and BrowseFree
 * releases it.
 */
#include "sdk/description.h"
#include "sdk/customdata.h"
#include "sdk/nodedata.h"
#include "sdk/plugins.h"
#include "sdk/testing.h"

#include <new>

namespace
{

Bool g_descriptionLibraryAvailable = true;
// -1 means no limit.
Int32 g_descriptionEntryLimit = -1;

} // namespace

std::unique_ptr<CustomDataType> DescIDData::Clone() const
{
    return std::make_unique<DescIDData>(*this);
}

Bool DescIDData::IsEqual(const CustomDataType& other) const
{
    const auto* o = dynamic_cast<const DescIDData*>(&other);
    return o && o->value == value;
}

// True when id is a non-empty prefix of whole: (A) is part of (A, B), but (A, B) is not part of
// (A).
Bool DescIDIsPartOf(const DescID& id, const DescID& whole)
{
    if (id.GetDepth() == 0 || id.GetDepth() > whole.GetDepth())
        return false;
    for (Int32 i = 0; i < id.GetDepth(); ++i)
        if (!(id[i] == whole[i]))
            return false;
    return true;
}

BaseContainer GetCustomDataTypeDefault(Int32 type)
{
    BaseContainer settings;
    switch (type)
    {
    case DTYPE_LONG:
    case DTYPE_REAL:
    case DTYPE_BOOL:
    case DTYPE_BASELISTLINK:
    case CUSTOMDATATYPE_INEXCLUDE_LIST:
    case CUSTOMDATATYPE_FIELDLIST:
        // These types are animatable; every other type gets an empty container.
        settings.SetInt32(DESC_ANIMATE, DESC_ANIMATE_ON);
        break;
    default:
        break;
    }
    return settings;
}

Bool Description::LoadDescription(Int32 type)
{
    if (!g_descriptionLibraryAvailable)
        return false;
    const BasePlugin* plugin = FindPlugin(type, PLUGINTYPE::ANY);
    if (!plugin)
        return false;
    // Only the plugin's description name is kept; no entries are loaded.
    _loadedName = plugin->descriptionName;
    return true;
}

const DescID* Description::GetSingleDescID() const
{
    if (!g_descriptionLibraryAvailable || !_hasSingleId)
        return nullptr;
    return &_singleId;
}

void Description::SetSingleDescID(const DescID* id)
{
    _hasSingleId = id != nullptr;
    _singleId = id ? *id : DescID();
}

Bool Description::SetParameter(const DescID& id, const BaseContainer& settings, const DescID& parent)
{
    if (!g_descriptionLibraryAvailable || id.GetDepth() == 0)
        return false;
    if (g_descriptionEntryLimit >= 0 && GetCount() >= g_descriptionEntryLimit)
        return false;
    _entries.push_back(Entry{id, settings, parent});
    return true;
}

const Description::Entry* Description::FindEntry(Int32 id) const
{
    // Searching backwards lets a later entry with the same id win.
    for (std::size_t i = _entries.size(); i-- > 0;)
        if (_entries[i].id[0].id == id)
            return &_entries[i];
    return nullptr;
}

void Description::Clear()
{
    _entries.clear();
    _loadedName = String();
    SetSingleDescID(nullptr);
}

Description* Description::Alloc()
{
    return new (std::nothrow) Description();
}

void Description::Free(Description*& description)
{
    delete description;
    description = nullptr;
}

void* Description::BrowseInit() const
{
    // A cursor starting at 0; null when allocation fails, and GetNext then returns false.
    return new (std::nothrow) Int32(0);
}

Bool Description::GetNext(void* handle, const BaseContainer** settings, DescID& id, DescID& groupid) const
{
    auto* cursor = static_cast<Int32*>(handle);
    // GetNext reports false once GetEntry gives no entry for the cursor.
    const Entry* entry = cursor ? GetEntry(*cursor) : nullptr;
    if (!entry)
        return false;
    ++*cursor;
    if (settings)
        *settings = &entry->settings;
    id = entry->id;
    groupid = entry->parent;
    return true;
}

void Description::BrowseFree(void*& handle)
{
    delete static_cast<Int32*>(handle);
    handle = nullptr;
}

namespace
{

// The description data type that shows a stored value of type.
Int32 DataTypeOfValue(Int32 type)
{
    switch (type)
    {
    case DA_LONG:
    case DA_LLONG:
        return DTYPE_LONG;
    case DA_REAL:
        return DTYPE_REAL;
    case DA_VECTOR:
        return DTYPE_VECTOR;
    case DA_MATRIX:
        return DTYPE_MATRIX;
    case DA_STRING:
        return DTYPE_STRING;
    case DA_ALIASLINK:
        return DTYPE_BASELISTLINK;
    default:
        // Other types are passed through unchanged; DA_LLONG, for example, is shown as DTYPE_LONG.
        return type;
    }
}

} // namespace

Bool BaseList2D::GetDescription(Description* description, DESCFLAGS_DESC flags)
{
    if (!description)
        return false;
    description->Clear();
    // The result is ignored, so a type without a plugin still gets its entries.
    description->LoadDescription(GetType());
    BaseContainer name = GetCustomDataTypeDefault(DTYPE_STRING);
    name.SetString(DESC_NAME, "Name");
    // When the name entry is refused, because the library is off or the limit is reached, the call
    // still returns true with what it has.
    if (!description->SetParameter(DescID(DescLevel(ID_BASELIST_NAME, DTYPE_STRING, 0)), name, DescID()))
        return true;
    // Plugin data builds the rest, and its result is returned.
    if (NodeData* data = GetNodeData())
        return data->GetDDescription(this, description, flags);
    const BaseContainer* bc = GetDataInstance();
    for (Int32 i = 0; i < bc->GetCount(); ++i)
    {
        const Int32 dtype = DataTypeOfValue(bc->GetIndexData(i)->GetType());
        BaseContainer settings = GetCustomDataTypeDefault(dtype);
        settings.SetString(DESC_NAME, String::IntToString(bc->GetIndexId(i)));
        // Entries are named by their numeric id, and filling stops at the first refusal.
        if (!description->SetParameter(DescID(DescLevel(bc->GetIndexId(i), dtype, 0)), settings, DescID()))
            break;
    }
    return true;
}

namespace sdktest
{

void SetDescriptionLibraryAvailable(Bool available)
{
    g_descriptionLibraryAvailable = available;
}

void SetDescriptionEntryLimit(Int32 limit)
{
    g_descriptionEntryLimit = limit;
}

} // namespace sdktest
