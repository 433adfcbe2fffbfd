/*
 * Implements a tagged value: _type chooses which member holds the value. Every setter clears all
 * members through SetNil first. Getters return a default value when the type does not match, with
 * conversion only among the numeric types. BaseLink refers to a node through its link anchor, and
 * GeDataTypeName gives a readable name for a type id.
 */
#include "sdk/gedata.h"
#include "sdk/container.h"
#include "sdk/customdata.h"
#include "sdk/nodes.h"

#include <cmath>
#include <limits>

// Stores the node's anchor, not the node. GetLink reads the anchor's node on each call; a null
// node stores a null anchor.
void BaseLink::SetLink(BaseList2D* node)
{
    _anchor = node ? node->GetLinkAnchor() : nullptr;
}

BaseList2D* BaseLink::GetLink(const BaseDocument* doc) const
{
    BaseList2D* node = _anchor ? _anchor->node : nullptr;
    // With a document given, a node of another document reads as null; a null doc skips this
    // check.
    if (node && doc && node->GetDocument() != doc)
        return nullptr;
    return node;
}

GeData::~GeData() = default;
GeData::GeData(GeData&&) noexcept = default;
GeData& GeData::operator=(GeData&&) noexcept = default;

// Resetting every member means a value never keeps data of a type it held before.
void GeData::SetNil()
{
    _type = DA_NIL;
    _int = 0;
    _float = 0.0;
    _matrix = Matrix();
    _string = String();
    _link = BaseLink();
    _container.reset();
    _custom.reset();
}

// Container and custom data are copied deeply; if the custom clone fails, the whole value ends up
// nil.
void GeData::CopyFrom(const GeData& o)
{
    SetNil();
    _type = o._type;
    _int = o._int;
    _float = o._float;
    _matrix = o._matrix;
    _string = o._string;
    _link = o._link;
    if (o._container)
        _container = std::make_unique<BaseContainer>(*o._container);
    if (o._custom)
    {
        _custom = o._custom->Clone();
        if (!_custom)
            SetNil();
    }
}

// NaN gives 0, and values out of range saturate: 3e9 gives the Int32 maximum. Others truncate
// toward zero, so -2.7 gives -2.
static Int32 ClampToInt32(Float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= Float(std::numeric_limits<Int32>::max()))
        return std::numeric_limits<Int32>::max();
    if (v <= Float(std::numeric_limits<Int32>::min()))
        return std::numeric_limits<Int32>::min();
    return Int32(v);
}

Int32 GeData::GetInt32() const
{
    switch (_type)
    {
    case DA_LONG:
    case DA_LLONG:
        // Int64 values are cast without the clamping used for floats.
        return Int32(_int);
    case DA_REAL:
        return ClampToInt32(_float);
    default:
        return 0;
    }
}

Int64 GeData::GetInt64() const
{
    switch (_type)
    {
    case DA_LONG:
    case DA_LLONG:
        return _int;
    case DA_REAL:
        // Goes through the Int32 clamp, so 5e9 gives 2147483647, while infinities give 0.
        return std::isfinite(_float) ? Int64(ClampToInt32(_float)) : 0;
    default:
        return 0;
    }
}

Float GeData::GetFloat() const
{
    switch (_type)
    {
    case DA_LONG:
    case DA_LLONG:
        return Float(_int);
    case DA_REAL:
        return _float;
    default:
        return 0.0;
    }
}

Vector GeData::GetVector() const
{
    // A vector lives in _matrix.off; a DA_MATRIX value does not return its offset here.
    return _type == DA_VECTOR ? _matrix.off : Vector();
}

Matrix GeData::GetMatrix() const
{
    return _type == DA_MATRIX ? _matrix : Matrix();
}

String GeData::GetString() const
{
    return (_type == DA_STRING || _type == DA_FILENAME) ? _string : String();
}

Filename GeData::GetFilename() const
{
    return (_type == DA_STRING || _type == DA_FILENAME) ? Filename(_string) : Filename();
}

BaseList2D* GeData::GetLink(const BaseDocument* doc) const
{
    return _type == DA_ALIASLINK ? _link.GetLink(doc) : nullptr;
}

void GeData::SetInt32(Int32 v)
{
    SetNil();
    _type = DA_LONG;
    _int = v;
}

void GeData::SetInt64(Int64 v)
{
    SetNil();
    _type = DA_LLONG;
    _int = v;
}

void GeData::SetFloat(Float v)
{
    SetNil();
    _type = DA_REAL;
    _float = v;
}

void GeData::SetVector(const Vector& v)
{
    SetNil();
    _type = DA_VECTOR;
    _matrix.off = v;
}

void GeData::SetMatrix(const Matrix& v)
{
    SetNil();
    _type = DA_MATRIX;
    _matrix = v;
}

void GeData::SetString(const String& v)
{
    SetNil();
    _type = DA_STRING;
    _string = v;
}

void GeData::SetFilename(const Filename& v)
{
    SetNil();
    _type = DA_FILENAME;
    _string = v.GetString();
}

void GeData::SetContainer(const BaseContainer& v)
{
    SetNil();
    _type = DA_CONTAINER;
    _container = std::make_unique<BaseContainer>(v);
}

void GeData::SetLink(BaseList2D* node)
{
    SetNil();
    _type = DA_ALIASLINK;
    _link.SetLink(node);
}

// A failed clone leaves the value nil and returns false; any type id is taken as given.
Bool GeData::SetCustomDataType(Int32 type, const CustomDataType& data)
{
    SetNil();
    std::unique_ptr<CustomDataType> copy = data.Clone();
    if (!copy)
        return false;
    _type = type;
    _custom = std::move(copy);
    return true;
}

// Different types never compare equal: Int32 1 is not Int64 1. Floats use ==, so a NaN is unequal
// to itself. For custom types, both sides must hold data.
Bool GeData::operator==(const GeData& o) const
{
    if (_type != o._type)
        return false;
    switch (_type)
    {
    case DA_NIL:
        return true;
    case DA_LONG:
    case DA_LLONG:
        return _int == o._int;
    case DA_REAL:
        return _float == o._float;
    case DA_VECTOR:
        return _matrix.off == o._matrix.off;
    case DA_MATRIX:
        return _matrix == o._matrix;
    case DA_STRING:
    case DA_FILENAME:
        return _string == o._string;
    case DA_ALIASLINK:
        return _link == o._link;
    case DA_CONTAINER:
        return *_container == *o._container;
    default:
        return _custom && o._custom && _custom->IsEqual(*o._custom);
    }
}

// Ids not listed give "Unknown".
const char* GeDataTypeName(Int32 type)
{
    switch (type)
    {
    case DA_NIL:
        return "Nil";
    case DA_LONG:
        return "Int32";
    case DA_LLONG:
        return "Int64";
    case DA_REAL:
        return "Float";
    case DA_VECTOR:
        return "Vector";
    case DA_MATRIX:
        return "Matrix";
    case DA_CONTAINER:
        return "Container";
    case DA_STRING:
        return "String";
    case DA_FILENAME:
        return "Filename";
    case DA_ALIASLINK:
        return "Link";
    case CUSTOMDATATYPE_INEXCLUDE_LIST:
        return "InExcludeData";
    case CUSTOMDATATYPE_FIELDLIST:
        return "FieldList";
    default:
        return "Unknown";
    }
}
