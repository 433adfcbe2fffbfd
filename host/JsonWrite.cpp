/*
 * Writes JSON into a string piece by piece, laid out as the library's dump(2) lays it out. Keys
 * and scalars go through the library's serializer. A stack of item counts, one per open container,
 * decides the comma, line break and indent before each item. A flag set by a key keeps its value
 * on the key's line.
 */
#include "JsonWrite.h"

namespace host
{

namespace
{

constexpr std::size_t kIndent = 2; // as dump(2)

} // namespace

JsonWriter::JsonWriter(std::string& out)
    : _out(out),
      _serializer(nlohmann::detail::output_adapter<char>(out), ' ', nlohmann::detail::error_handler_t::strict)
{
}

void JsonWriter::NextItem()
{
    if (_counts.empty())
        return;
    // The post-increment gives a container's first item only a line break and each later one a
    // comma first; three open containers indent by six spaces.
    _out += _counts.back()++ == 0 ? "\n" : ",\n";
    _out.append(kIndent * _counts.size(), ' ');
}

JsonWriter& JsonWriter::KeyOf(const nlohmann::ordered_json& key)
{
    NextItem();
    _serializer.dump(key, true, false, kIndent);
    _out += ": ";
    _afterKey = true;
    return *this;
}

void JsonWriter::StartValue()
{
    // A value that follows a key is already placed, so only a value without a key starts a new
    // item.
    if (!_afterKey)
        NextItem();
    _afterKey = false;
}

void JsonWriter::Scalar(const nlohmann::ordered_json& value)
{
    StartValue();
    _serializer.dump(value, true, false, kIndent);
}

void JsonWriter::Begin(char bracket)
{
    StartValue();
    _out += bracket;
    _counts.push_back(0);
}

void JsonWriter::End(char bracket)
{
    // A container with no items closes right after its opening bracket, as [] or {}.
    const bool empty = _counts.back() == 0;
    _counts.pop_back();
    if (!empty)
    {
        _out += '\n';
        _out.append(kIndent * _counts.size(), ' ');
    }
    _out += bracket;
}

void JsonWriter::Value(const Vector& v)
{
    BeginArray();
    Value(v.x);
    Value(v.y);
    Value(v.z);
    EndArray();
}

void JsonWriter::Value(const Matrix& m)
{
    BeginObject();
    Member("offset", m.off);
    Member("v1", m.v1);
    Member("v2", m.v2);
    Member("v3", m.v3);
    EndObject();
}

} // namespace host
