#include "JsonRead.h"

#include "FileNames.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace host
{

namespace
{

// "line L, column C: " of the number a "number overflow parsing 'TEXT'" message names (the JSON
// library gives no place for it): where TEXT first stands in text; empty for other messages.
std::string NumberPlace(const std::string& text, const std::string& message)
{
    const std::size_t open = message.find("overflow parsing '");
    if (open == std::string::npos)
        return {};
    const std::size_t start = open + 18;
    const std::size_t close = message.find('\'', start);
    if (close == std::string::npos)
        return {};
    std::string_view number = std::string_view(message).substr(start, close - start);
    TokenMark mark;
    if (FindTokenMark(number, mark))
    {
        // A long number, quoted by its ends: it is whole in the text, where it was read (a number
        // holds no control byte, so its quote is its bytes).
        const std::string_view head = number.substr(0, mark.at);
        const std::string_view tail = number.substr(mark.at + mark.size);
        const std::size_t size = head.size() + mark.leftOut + tail.size();
        const std::string_view whole = std::string_view(text).substr(std::min(mark.start, text.size()), size);
        if (whole.size() != size || whole.substr(0, head.size()) != head ||
            whole.substr(size - tail.size()) != tail)
            return {};
        number = whole;
    }
    const std::size_t at = std::string_view(text).find(number);
    if (at == std::string::npos)
        return {};
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i)
    {
        column = text[i] == '\n' ? 1 : column + 1;
        line += text[i] == '\n' ? 1 : 0;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

// text with its control characters written as JSON escapes, so that a message quoting a key or
// a name from the file stays one line.
std::string OneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f)
            out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
        {
            const char* digits = "0123456789abcdef";
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

// A path of many levels (a deeply nested scene) with its middle levels left out, so that the
// message stays readable: "objects[0].children[0].children[0]...(994 more)...children[0].children".
std::string ShortPath(const std::string& path)
{
    constexpr std::size_t kLongPath = 200;
    constexpr std::size_t kKept = 3; // levels kept at each end
    if (path.size() <= kLongPath)
        return path;
    std::vector<std::size_t> dots;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '.')
            dots.push_back(i);
    if (dots.size() < 2 * kKept + 1)
        return path;
    const std::size_t headEnd = dots[kKept - 1];
    const std::size_t tailStart = dots[dots.size() - kKept] + 1;
    return path.substr(0, headEnd) + "...(" + std::to_string(dots.size() + 1 - 2 * kKept) + " more)..." +
           path.substr(tailStart);
}

// line cut to a readable length, its start and end kept. A mark of a long quote (kTokenMark) in
// line counts as the bytes it stands for, which lie inside the part left out.
std::string Readable(const std::string& line)
{
    constexpr std::size_t kLongLine = 1000;
    constexpr std::size_t kHead = 600;
    constexpr std::size_t kTail = 300;
    // A mark has kTokenKept bytes of quote on each side, so it lies inside the part left out.
    static_assert(kHead < kTokenKept && kTail < kTokenKept);
    TokenMark mark;
    if (!FindTokenMark(line, mark))
        mark = {line.size(), 0, 0, 0};
    // Offsets in the line the mark stands for; the bytes it left out are never looked at.
    const std::size_t size = line.size() - mark.size + mark.leftOut;
    const auto byte = [&](std::size_t i)
    { return static_cast<unsigned char>(line[i < mark.at ? i : i - mark.leftOut + mark.size]); };
    if (size <= kLongLine)
        return line;
    // Cuts fall before a byte that starts a character, so no UTF-8 sequence is split.
    const auto starts = [&](std::size_t i) { return (byte(i) & 0xC0) != 0x80; };
    std::size_t head = kHead;
    while (head > 0 && !starts(head))
        --head;
    std::size_t tail = size - kTail;
    while (tail < size && !starts(tail))
        ++tail;
    return line.substr(0, head) + " ...(" + std::to_string(tail - head) + " bytes left out)... " +
           line.substr(tail - mark.leftOut + mark.size);
}

} // namespace

bool JsonReader::Run(const std::string& text, std::string& error,
                     const std::function<void(const JsonValue&)>& body, bool parseText)
{
    try
    {
        JsonTree tree;
        if (parseText)
            tree.Parse(text);
        body(tree.root());
        return true;
    }
    catch (const JsonFault& fault)
    {
        error = fault.message;
    }
    catch (const JsonNulByte& nul)
    {
        error = Readable(ShownFileName(_file) + ": line " + std::to_string(nul.line) + ", column " +
                         std::to_string(nul.column) + ": a NUL byte, which text does not hold");
    }
    catch (const nlohmann::json::exception& e)
    {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
        std::string what = e.what();
        const std::size_t tagEnd = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && tagEnd != std::string::npos)
            what = what.substr(tagEnd + 2);
        error = Readable(ShownFileName(_file) + ": " + NumberPlace(text, what) + what);
    }
    catch (const std::bad_alloc&)
    {
        error = ShownFileName(_file) + ": out of memory";
    }
    return false;
}

void JsonReader::Fail(const std::string& path, const std::string& message) const
{
    throw JsonFault{Readable(ShownFileName(_file) + ": " +
                             OneLine((path.empty() ? "" : ShortPath(path) + ": ") + message))};
}

const JsonValue& JsonReader::Member(const JsonValue& j, const char* key, const std::string& path) const
{
    const JsonValue* member = Find(j, key);
    if (!member)
        Fail(path, std::string("missing \"") + key + "\"");
    return *member;
}

void JsonReader::ExpectObject(const JsonValue& j, const std::string& path) const
{
    if (!j.is_object())
        Fail(path, "expected an object");
}

void JsonReader::ExpectArray(const JsonValue& j, const std::string& path) const
{
    if (!j.is_array())
        Fail(path, "expected a list");
}

void JsonReader::CheckKeys(const JsonValue& j, const std::string& path,
                           const std::vector<const char*>& allowed) const
{
    for (const JsonValue::Member& member : j.items())
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || member.key() == key;
        if (!known)
            Fail(path, "unknown key \"" + std::string(member.key()) + "\"");
    }
}

bool JsonReader::ReadBool(const JsonValue& j, const std::string& path) const
{
    if (!j.is_boolean())
        Fail(path, "expected true or false");
    return j.get<bool>();
}

std::string JsonReader::ReadString(const JsonValue& j, const std::string& path) const
{
    if (!j.is_string())
        Fail(path, "expected a string");
    return j.get<std::string>();
}

bool JsonReader::IntegerOf(const JsonValue& j, Int64& out)
{
    if (j.is_number_unsigned())
    {
        const auto value = j.get<unsigned long long>();
        if (value > static_cast<unsigned long long>(std::numeric_limits<Int64>::max()))
            return false;
        out = Int64(value);
        return true;
    }
    if (j.is_number_integer())
    {
        out = j.get<Int64>();
        return true;
    }
    return false;
}

Int64 JsonReader::ReadInt64(const JsonValue& j, const std::string& path) const
{
    Int64 value = 0;
    if (!IntegerOf(j, value))
        Fail(path, j.is_number_unsigned() ? "integer out of range" : "expected an integer");
    return value;
}

Int32 JsonReader::ReadInt(const JsonValue& j, const std::string& path, Int64 min, Int64 max) const
{
    const Int64 value = ReadInt64(j, path);
    if (value < min || value > max)
        Fail(path, std::to_string(value) + " is out of range (" + std::to_string(min) + ".." +
                       std::to_string(max) + ")");
    return Int32(value);
}

Float JsonReader::ReadFloat(const JsonValue& j, const std::string& path) const
{
    if (!j.is_number())
        Fail(path, "expected a number");
    const Float value = j.get<Float>();
    if (!std::isfinite(value))
        Fail(path, "non-finite number");
    return value;
}

Float JsonReader::ReadPositive(const JsonValue& j, const std::string& path) const
{
    const Float value = ReadFloat(j, path);
    if (!(value > 0.0))
        Fail(path, "must be positive");
    return value;
}

Float JsonReader::ReadStoredFloat(const JsonValue& j, const std::string& path) const
{
    if (j.is_string())
    {
        const std::string text = j.get<std::string>();
        if (text == "inf")
            return std::numeric_limits<Float>::infinity();
        if (text == "-inf")
            return -std::numeric_limits<Float>::infinity();
        if (text == "nan")
            return std::numeric_limits<Float>::quiet_NaN();
        Fail(path, "expected a number, \"inf\", \"-inf\" or \"nan\"");
    }
    return ReadFloat(j, path);
}

Vector JsonReader::ReadVector(const JsonValue& j, const std::string& path) const
{
    if (!j.is_array() || j.size() != 3)
        Fail(path, "expected [x, y, z]");
    return {ReadFloat(j[0], Index(path, 0)), ReadFloat(j[1], Index(path, 1)),
            ReadFloat(j[2], Index(path, 2))};
}

Vector JsonReader::ReadVector(const JsonValue& j, const std::string& listPath, std::size_t index) const
{
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
    {
        const Vector v{j[0].get<Float>(), j[1].get<Float>(), j[2].get<Float>()};
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
            return v;
    }
    return ReadVector(j, Index(listPath, index)); // reports the fault
}

Matrix JsonReader::ReadMatrix(const JsonValue& j, const std::string& path) const
{
    ExpectObject(j, path);
    CheckKeys(j, path, {"offset", "v1", "v2", "v3"});
    Matrix m;
    if (const JsonValue* v = Find(j, "offset"))
        m.off = ReadVector(*v, Key(path, "offset"));
    if (const JsonValue* v = Find(j, "v1"))
        m.v1 = ReadVector(*v, Key(path, "v1"));
    if (const JsonValue* v = Find(j, "v2"))
        m.v2 = ReadVector(*v, Key(path, "v2"));
    if (const JsonValue* v = Find(j, "v3"))
        m.v3 = ReadVector(*v, Key(path, "v3"));
    return m;
}

} // namespace host
