// Checked reading of JSON values for the host's file formats: every fault becomes one message
// "FILE: JSON.PATH: what is wrong".
#pragma once

#include "JsonTree.h"
#include "sdk/matrix.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace host
{

class JsonReader
{
public:
    explicit JsonReader(std::string file) : _file(std::move(file)) {}

    // Parses text (unless parseText is false, when body gets null) and runs body on the root.
    // False with error set on a syntax error or the first fault body reports through Fail.
    bool Run(const std::string& text, std::string& error, const std::function<void(const JsonValue&)>& body,
             bool parseText = true);

    const std::string& File() const { return _file; }

    // Ends the reading with "FILE: PATH: message" ("FILE: message" for an empty path), control
    // characters written as JSON escapes ("\n"); the middle levels of a very deep path and the
    // middle of a line over 1000 bytes are left out.
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const;

    static std::string Key(const std::string& path, const char* key)
    {
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string Index(const std::string& path, std::size_t i)
    {
        return path + "[" + std::to_string(i) + "]";
    }

    // The member key of object j, or null.
    static const JsonValue* Find(const JsonValue& j, const char* key) { return j.find(key); }
    // The member key of object j; fails when it is missing.
    const JsonValue& Member(const JsonValue& j, const char* key, const std::string& path) const;

    void ExpectObject(const JsonValue& j, const std::string& path) const;
    void ExpectArray(const JsonValue& j, const std::string& path) const;
    // Fails on the first key of object j that is not in allowed.
    void CheckKeys(const JsonValue& j, const std::string& path,
                   const std::vector<const char*>& allowed) const;

    bool ReadBool(const JsonValue& j, const std::string& path) const;
    std::string ReadString(const JsonValue& j, const std::string& path) const;
    Int64 ReadInt64(const JsonValue& j, const std::string& path) const;
    Int32 ReadInt(const JsonValue& j, const std::string& path, Int64 min, Int64 max) const;
    // A finite number.
    Float ReadFloat(const JsonValue& j, const std::string& path) const;
    Float ReadPositive(const JsonValue& j, const std::string& path) const;
    // A number or one of "inf", "-inf", "nan" (how non-finite container values are written).
    Float ReadStoredFloat(const JsonValue& j, const std::string& path) const;
    // [x, y, z] of finite numbers.
    Vector ReadVector(const JsonValue& j, const std::string& path) const;
    // The same for element index of the list at listPath; the path is only built on a fault.
    Vector ReadVector(const JsonValue& j, const std::string& listPath, std::size_t index) const;
    // {"offset": [..], "v1": [..], "v2": [..], "v3": [..]}, each optional (identity parts).
    Matrix ReadMatrix(const JsonValue& j, const std::string& path) const;

    // One of names (a string); the result is the enum of that position.
    template <typename Enum, std::size_t N>
    Enum ReadChoice(const JsonValue& j, const std::string& path, const char* const (&names)[N], Enum) const
    {
        const std::string name = ReadString(j, path);
        for (std::size_t i = 0; i < N; ++i)
            if (name == names[i])
                return static_cast<Enum>(i);
        std::string list;
        for (std::size_t i = 0; i < N; ++i)
            list += std::string(i ? ", " : "") + "\"" + names[i] + "\"";
        Fail(path, "\"" + name + "\" is not one of " + list);
    }

    // An integer of j without failing: false for anything else or a value beyond Int64.
    static bool IntegerOf(const JsonValue& j, Int64& out);

private:
    std::string _file;
};

// Thrown by Fail and caught by Run.
struct JsonFault
{
    std::string message;
};

} // namespace host
