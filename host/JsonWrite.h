// Writing JSON text value by value, shared by the host's file writers.
#pragma once

#include "sdk/matrix.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace host
{

// A finite float as a number, else "inf", "-inf" or "nan" (JSON has no such numbers).
inline nlohmann::ordered_json StoredFloatJson(Float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0.0 ? "inf" : "-inf";
    return value;
}

// Appends JSON text to out laid out byte for byte as the JSON library's dump(2) lays out a tree
// of the same values, members in the order written, but without the tree: a library tree that
// holds containers may need memory to be destroyed, and a big one costs far more than its text.
// Scalars go through the library's serializer, so numbers and string escapes are its own (a
// string that is no UTF-8 throws its type_error).
class JsonWriter
{
public:
    explicit JsonWriter(std::string& out);

    void BeginObject() { Begin('{'); }
    void EndObject() { End('}'); }
    void BeginArray() { Begin('['); }
    void EndArray() { End(']'); }

    // Starts the member key of the open object; its value is written next.
    JsonWriter& Key(const char* key) { return KeyOf(key); }
    JsonWriter& Key(const std::string& key) { return KeyOf(key); }

    void Value(std::nullptr_t) { Scalar(nullptr); }
    void Value(bool value) { Scalar(value); }
    void Value(Int32 value) { Scalar(value); }
    void Value(Int64 value) { Scalar(value); }
    void Value(Float value) { Scalar(value); }
    void Value(const char* value) { Scalar(value); }
    void Value(const std::string& value) { Scalar(value); }
    // [x, y, z]
    void Value(const Vector& v);
    // The form JsonReader::ReadMatrix takes.
    void Value(const Matrix& m);
    // A list of the values.
    template <typename T> void Value(const std::vector<T>& list)
    {
        BeginArray();
        for (const T& item : list)
            Value(item);
        EndArray();
    }
    template <typename T, std::size_t N> void Value(const std::array<T, N>& list)
    {
        BeginArray();
        for (const T& item : list)
            Value(item);
        EndArray();
    }
    void StoredFloat(Float value) { Scalar(StoredFloatJson(value)); }

    template <typename T> void Member(const char* key, const T& value)
    {
        Key(key);
        Value(value);
    }

private:
    JsonWriter& KeyOf(const nlohmann::ordered_json& key);
    void Scalar(const nlohmann::ordered_json& value);
    // The line break and indent before an array's element or an object's member.
    void NextItem();
    // NextItem unless a member's key came just before.
    void StartValue();
    void Begin(char bracket);
    void End(char bracket);

    std::string& _out;
    nlohmann::detail::serializer<nlohmann::ordered_json> _serializer;
    std::vector<std::size_t> _counts; // the items written in each open container
    bool _afterKey = false;
};

} // namespace host
