// GeData: one typed value of a parameter container; BaseLink: a weak link to a node.
#pragma once

#include "sdk/matrix.h"
#include "sdk/string.h"
#include "sdk/types.h"

#include <memory>

class BaseList2D;
class BaseDocument;
class BaseContainer;

// Stored type ids of GeData. Custom data values use their own data type id (for example 1009290).
enum : Int32
{
    DA_NIL = 0,
    DA_LONG = 15,
    DA_LLONG = 16,
    DA_REAL = 19,
    DA_VECTOR = 23,
    DA_MATRIX = 25,
    DA_CONTAINER = 27,
    DA_STRING = 130,
    DA_FILENAME = 131,
    DA_ALIASLINK = 133,
};

// Shared cell through which links reach a node; the node clears it when it dies.
struct LinkAnchor
{
    BaseList2D* node = nullptr;
};

// Weak link to a node: reads as null once the node is freed.
class SDK_API BaseLink
{
public:
    BaseLink() = default;
    explicit BaseLink(BaseList2D* node) { SetLink(node); }
    void SetLink(BaseList2D* node);
    // The linked node, or null when empty, freed, or (doc given) not part of doc.
    BaseList2D* GetLink(const BaseDocument* doc = nullptr) const;
    Bool operator==(const BaseLink& o) const { return GetLink() == o.GetLink(); }

private:
    std::shared_ptr<LinkAnchor> _anchor;
};

// Base of custom data values (in/exclude lists, field lists) that a container holds by value.
class SDK_API CustomDataType
{
public:
    virtual ~CustomDataType() = default;
    // The data type id this value is stored under.
    virtual Int32 GetDataTypeId() const = 0;
    // A deep copy; null when memory runs out.
    virtual std::unique_ptr<CustomDataType> Clone() const = 0;
    virtual Bool IsEqual(const CustomDataType& other) const = 0;
};

class SDK_API GeData
{
public:
    GeData() = default;
    GeData(Int32 v) { SetInt32(v); }
    GeData(Int64 v) { SetInt64(v); }
    GeData(Float v) { SetFloat(v); }
    GeData(const Vector& v) { SetVector(v); }
    GeData(const Matrix& v) { SetMatrix(v); }
    GeData(const String& v) { SetString(v); }
    GeData(const char* v) { SetString(String(v)); }
    GeData(const Filename& v) { SetFilename(v); }
    GeData(const BaseContainer& v) { SetContainer(v); }
    GeData(BaseList2D* link) { SetLink(link); }
    // Custom data stored under its type id (copied).
    GeData(Int32 type, const CustomDataType& data) { SetCustomDataType(type, data); }

    GeData(const GeData& o) { CopyFrom(o); }
    GeData& operator=(const GeData& o)
    {
        if (this != &o)
            CopyFrom(o);
        return *this;
    }
    GeData(GeData&&) noexcept;
    GeData& operator=(GeData&&) noexcept;
    ~GeData();

    Int32 GetType() const { return _type; }
    void SetNil();

    // Numeric getters convert between Int32, Int64 and Float; any other type reads as 0.
    Int32 GetInt32() const;
    Int64 GetInt64() const;
    Float GetFloat() const;
    Bool GetBool() const { return GetInt64() != 0 || GetFloat() != 0.0; }
    Vector GetVector() const;
    Matrix GetMatrix() const;
    String GetString() const;
    Filename GetFilename() const;
    // The linked node, or null for any other type, an empty or a dead link.
    BaseList2D* GetLink(const BaseDocument* doc = nullptr) const;
    // The held container, or null for any other type.
    const BaseContainer* GetContainer() const { return _type == DA_CONTAINER ? _container.get() : nullptr; }
    BaseContainer* GetContainer() { return _type == DA_CONTAINER ? _container.get() : nullptr; }
    // The held custom data when it is of the given type, else null.
    CustomDataType* GetCustomDataType(Int32 type) const
    {
        return (_custom && _type == type) ? _custom.get() : nullptr;
    }

    void SetInt32(Int32 v);
    void SetInt64(Int64 v);
    void SetFloat(Float v);
    void SetVector(const Vector& v);
    void SetMatrix(const Matrix& v);
    void SetString(const String& v);
    void SetFilename(const Filename& v);
    void SetContainer(const BaseContainer& v);
    void SetLink(BaseList2D* node);
    // Stores a copy of data under type; false (and nil) when the copy cannot be made.
    Bool SetCustomDataType(Int32 type, const CustomDataType& data);

    Bool operator==(const GeData& o) const;
    Bool operator!=(const GeData& o) const { return !(*this == o); }

private:
    void CopyFrom(const GeData& o);

    Int32 _type = DA_NIL;
    Int64 _int = 0;
    Float _float = 0.0;
    Matrix _matrix; // also holds vectors in its offset
    String _string;
    BaseLink _link;
    std::unique_ptr<BaseContainer> _container;
    std::unique_ptr<CustomDataType> _custom;
};

// Readable name of a stored type ("Int32", "Float", "Link", "InExcludeData", ...).
SDK_API const char* GeDataTypeName(Int32 type);
