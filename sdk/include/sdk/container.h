// BaseContainer: the host's id-keyed parameter container.
//
// Entries keep their insertion order; setting an existing id overwrites it in place. Every getter
// takes a default that an absent id reads as. Lookups by id take constant expected time: small
// containers are searched in order, larger ones keep a hash index of entry positions.
#pragma once

#include "sdk/descid.h"
#include "sdk/gedata.h"

#include <utility>
#include <vector>

class SDK_API BaseContainer
{
public:
    BaseContainer() = default;
    explicit BaseContainer(Int32 id) : _id(id) {}

    Int32 GetId() const { return _id; }
    void SetId(Int32 id) { _id = id; }

    Int32 GetCount() const { return Int32(_entries.size()); }
    // Id and value of entry i in insertion order; -1 / null outside the container.
    Int32 GetIndexId(Int32 i) const;
    const GeData* GetIndexData(Int32 i) const;

    // The stored value, or null when the id is absent.
    const GeData* GetDataPointer(Int32 id) const;
    GeData* GetDataPointer(Int32 id);
    // A copy of the stored value; nil when absent.
    GeData GetData(Int32 id) const;
    Bool HasData(Int32 id) const { return GetDataPointer(id) != nullptr; }

    Int32 GetInt32(Int32 id, Int32 preset = 0) const;
    Int64 GetInt64(Int32 id, Int64 preset = 0) const;
    Float GetFloat(Int32 id, Float preset = 0.0) const;
    // Any non-zero numeric value reads true.
    Bool GetBool(Int32 id, Bool preset = false) const;
    Vector GetVector(Int32 id, const Vector& preset = Vector()) const;
    Matrix GetMatrix(Int32 id, const Matrix& preset = Matrix()) const;
    String GetString(Int32 id, const String& preset = String()) const;
    // The linked node, or null when absent, empty, freed, or not part of doc (when doc is given).
    BaseList2D* GetLink(Int32 id, const BaseDocument* doc = nullptr, Int32 instanceOf = 0) const;
    // The sub-container stored under id, or null.
    BaseContainer* GetContainerInstance(Int32 id);
    const BaseContainer* GetContainerInstance(Int32 id) const;
    // The custom data stored under id when it is of type, else null.
    CustomDataType* GetCustomDataType(Int32 id, Int32 type) const;

    void SetData(Int32 id, const GeData& value);
    void SetInt32(Int32 id, Int32 v) { SetData(id, GeData(v)); }
    void SetInt64(Int32 id, Int64 v) { SetData(id, GeData(v)); }
    void SetFloat(Int32 id, Float v) { SetData(id, GeData(v)); }
    // Stored as Int32 0 or 1, so GetInt32 and GetBool read each other's values.
    void SetBool(Int32 id, Bool v) { SetData(id, GeData(Int32(v ? 1 : 0))); }
    void SetVector(Int32 id, const Vector& v) { SetData(id, GeData(v)); }
    void SetMatrix(Int32 id, const Matrix& v) { SetData(id, GeData(v)); }
    void SetString(Int32 id, const String& v) { SetData(id, GeData(v)); }
    // A null node stores an empty link entry.
    void SetLink(Int32 id, BaseList2D* node) { SetData(id, GeData(node)); }
    void SetContainer(Int32 id, const BaseContainer& bc) { SetData(id, GeData(bc)); }
    // Stores value under the first level of id.
    Bool SetParameter(const DescID& id, const GeData& value);

    // Removes the entry of id (later entries move up one place); false when absent. Linear time.
    Bool RemoveData(Int32 id);
    void FlushAll()
    {
        _entries.clear();
        _index.clear();
    }

    Bool operator==(const BaseContainer& o) const;
    Bool operator!=(const BaseContainer& o) const { return !(*this == o); }

private:
    // Position of id in _entries, or -1.
    Int32 Find(Int32 id) const;
    // Rebuilds _index for the current entries (none below the size that needs one).
    void Reindex();

    Int32 _id = 0;
    std::vector<std::pair<Int32, GeData>> _entries;
    // Open addressing with linear probing: slot holds entry position + 1, 0 when free. Empty for
    // containers of fewer than kIndexedFrom entries; else a power of two at least twice the count.
    std::vector<Int32> _index;
};
