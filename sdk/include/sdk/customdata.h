// Custom data values held in containers: the in/exclude list and the field list.
#pragma once

#include "sdk/container.h"
#include "sdk/gedata.h"

#include <vector>

constexpr Int32 CUSTOMDATATYPE_INEXCLUDE_LIST = 1009290;
constexpr Int32 CUSTOMDATATYPE_FIELDLIST = 440000246;

// List of linked nodes, each with an Int32 of flag bits (one bit per flag column) and a data
// container of its own (empty for a new entry).
class SDK_API InExcludeData final : public CustomDataType
{
public:
    Int32 GetDataTypeId() const override { return CUSTOMDATATYPE_INEXCLUDE_LIST; }
    std::unique_ptr<CustomDataType> Clone() const override;
    Bool IsEqual(const CustomDataType& other) const override;

    Int32 GetObjectCount() const { return Int32(_entries.size()); }
    // Entry i's node; null outside the list, for a freed node, or one outside doc.
    BaseList2D* ObjectFromIndex(const BaseDocument* doc, Int32 i) const;
    // Entry i's flag bits; 0 for an index outside the list.
    Int32 GetFlags(Int32 i) const;
    // False for an index outside the list.
    Bool SetFlags(Int32 i, Int32 flags);
    // Entry i's own data container; null for an index outside the list.
    BaseContainer* GetData(Int32 i);
    const BaseContainer* GetData(Int32 i) const;
    // Appends node with its flags; false for null or a node already listed.
    Bool InsertObject(BaseList2D* node, Int32 flags);
    Bool DeleteObject(Int32 i);
    // Index of node in the list, or -1.
    Int32 GetObjectIndex(const BaseDocument* doc, BaseList2D* node) const;

private:
    struct Entry
    {
        BaseLink link;
        Int32 flags = 0;
        BaseContainer data;
    };
    std::vector<Entry> _entries;
};

// Layer type of a field list entry that links a field object.
constexpr Int32 FLfield = 440000251;
// Further layer types a list may hold: a folder of layers, and a layer that is evaluated per
// point by the host. The stand-in's sampler blends only FLfield layers and skips these.
constexpr Int32 FLfolder = 440000291;
constexpr Int32 FLpointLayer = 1040451;
// Container id under which a node linked by an FLfield layer keeps a nested field list of its own
// (the layers it groups). The stand-in's sampler does not descend into it.
constexpr Int32 FIELDLAYER_NESTED_LIST = 1000;

// One layer of a field list: its type, a link to a field object and how it contributes.
struct FieldLayer
{
    BaseLink field;
    Float strength = 1.0;
    Bool enabled = true;
    Int32 type = FLfield;
};

// Ordered list of field layers.
class SDK_API FieldList final : public CustomDataType
{
public:
    Int32 GetDataTypeId() const override { return CUSTOMDATATYPE_FIELDLIST; }
    std::unique_ptr<CustomDataType> Clone() const override;
    Bool IsEqual(const CustomDataType& other) const override;

    Int32 GetCount() const { return Int32(_layers.size()); }
    const FieldLayer* GetLayer(Int32 i) const
    {
        return (i >= 0 && i < GetCount()) ? &_layers[std::size_t(i)] : nullptr;
    }
    void AppendLayer(const FieldLayer& layer) { _layers.push_back(layer); }
    void Flush() { _layers.clear(); }

private:
    std::vector<FieldLayer> _layers;
};
