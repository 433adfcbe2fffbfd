/*
 * Writes a ResultTree as JSON or as OBJ polylines. PutJson and PutObj produce the whole text
 * through a TextOut, which gathers it in a fixed buffer and hands each full buffer to a sink.
 * Text's sink appends to a string; WriteText's sink writes to a file descriptor, and
 * WriteResultJson/WriteResultObj run that inside WriteFileAtomically. Points go through
 * ResultPoints' operator[], so each is taken to global space as it is written. AddObject builds
 * the parent-before-child order that PutObject's recursion from object 0 relies on.
 */
#include "ResultWriters.h"

#include "AtomicFile.h"
#include "JsonWrite.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace host
{

// The new index is the current size, so a parent must be added before its children. The object's
// own parent and children are reset, so only links made by these calls count.
Int32 GeneratorResult::AddObject(ResultObject object, Int32 parent)
{
    const Int32 index = Int32(objects.size());
    object.parent = parent;
    object.children.clear();
    objects.push_back(std::move(object));
    if (parent >= 0)
        objects[std::size_t(parent)].children.push_back(index);
    return index;
}

namespace
{

// Result text handed to a sink a buffer at a time, so that millions of points never stand as
// one text in fresh memory. Numbers are written in their shortest form that reads back exactly.
class TextOut
{
public:
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    explicit TextOut(Sink sink) : _sink(std::move(sink)) {}
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Text that does not fit in the free space flushes the buffer first. Text longer than the
    // whole buffer then goes straight to the sink instead of being copied; for example, a
    // 70000-byte text is handed over directly.
    TextOut& operator<<(std::string_view text)
    {
        if (kSize - _used < text.size())
        {
            Flush();
            if (text.size() > kSize)
            {
                _failed = _failed || !_sink(text.data(), text.size());
                return *this;
            }
        }
        std::memcpy(_buffer + _used, text.data(), text.size());
        _used += text.size();
        return *this;
    }
    TextOut& operator<<(char c)
    {
        // Flushing only when the buffer is exactly full keeps _used below kSize at every store.
        if (_used == kSize)
            Flush();
        _buffer[_used++] = c;
        return *this;
    }
    // A JSON number: a floating-point form always, null for what JSON cannot hold.
    void JsonNumber(Float value)
    {
        if (!std::isfinite(value))
        {
            *this << "null";
            return;
        }
        // Room guarantees 32 bytes: enough for to_chars' shortest double plus the appended ".0",
        // so the digits go straight into the buffer.
        char* start = Room(32);
        char* end = Shortest(start, value);
        // Kept a floating-point number for readers that type numbers by their form.
        if (std::find_if(start, end, [](char c) { return c == '.' || c == 'e'; }) == end)
        {
            // For example, 3.0 comes out of Shortest as "3", with neither '.' nor 'e', and becomes
            // "3.0"; 1e+20 keeps its 'e' and is left as it is.
            std::memcpy(end, ".0", 2);
            end += 2;
        }
        _used = std::size_t(end - _buffer);
    }
    // An OBJ number, which has no notion of integers.
    void ObjNumber(Float value)
    {
        // Unlike JsonNumber, non-finite values reach to_chars, which writes them as inf or nan.
        char* start = Room(32);
        _used = std::size_t(Shortest(start, value) - _buffer);
    }
    void Integer(std::size_t value)
    {
        char* start = Room(24);
        _used = std::size_t(std::to_chars(start, start + 24, value).ptr - _buffer);
    }
    // Hands over what is left; false when the sink failed at any point.
    bool Finish()
    {
        Flush();
        return !_failed;
    }

private:
    static constexpr std::size_t kSize = std::size_t(64) << 10;

    char* Room(std::size_t bytes)
    {
        // Flushes when fewer than the requested bytes remain. The caller may then write that many
        // characters at the returned pointer and must set _used itself.
        if (kSize - _used < bytes)
            Flush();
        return _buffer + _used;
    }
    void Flush()
    {
        // Once _failed is set, the short-circuit keeps the sink from being called again, and later
        // text is dropped.
        if (_used > 0)
            _failed = _failed || !_sink(_buffer, _used);
        _used = 0;
    }
    // to_chars's shortest form; whole numbers below 100000, the most common kind, without it (the
    // same text: their fixed form is never longer than the scientific one).
    static char* Shortest(char* out, Float value)
    {
        // Only whole values inside (-1e5, 1e5) take the integer path, where the Int64 cast is
        // exact: 42.0 gives "42". Negative zero is kept out so it stays "-0". NaN fails the range
        // test before any cast.
        if (value > -1e5 && value < 1e5 && value == Float(Int64(value)) &&
            !(value == 0.0 && std::signbit(value)))
            return std::to_chars(out, out + 24, Int64(value)).ptr;
        return std::to_chars(out, out + 32, value).ptr;
    }

    Sink _sink;
    char _buffer[kSize];
    std::size_t _used = 0;
    bool _failed = false;
};

// v's coordinates apart by separator, as JSON or OBJ numbers.
void PutCoordinates(TextOut& out, const Vector& v, std::string_view separator, bool json)
{
    const Float coordinates[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
    {
        if (k)
            out << separator;
        if (json)
            out.JsonNumber(coordinates[k]);
        else
            out.ObjNumber(coordinates[k]);
    }
}

void PutVector(TextOut& out, const Vector& v)
{
    out << '[';
    PutCoordinates(out, v, ", ", true);
    out << ']';
}

std::string Quoted(const std::string& s)
{
    // A one-value JSON document lets the library's dump supply the quotes and the escaping.
    return nlohmann::ordered_json(s).dump();
}

std::string CounterText(const ResultCounter& counter)
{
    switch (counter.kind)
    {
    case ResultCounter::Kind::INTEGER:
        return nlohmann::ordered_json(counter.integer).dump();
    case ResultCounter::Kind::REAL:
        return StoredFloatJson(counter.real).dump();
    case ResultCounter::Kind::TEXT:
        return Quoted(counter.text);
    }
    return "null";
}

// Writes object index of generator (and its children) at the given indentation, without a
// trailing newline.
void PutObject(TextOut& out, const GeneratorResult& generator, Int32 index, const std::string& indent)
{
    const ResultObject& object = generator.objects[std::size_t(index)];
    const std::string in = indent + "  ";
    out << "{\n"
        << in << "\"type\": " << Quoted(object.type) << ",\n"
        << in << "\"name\": " << Quoted(object.name);
    // Only splines carry colour, the closed flag and segments; other objects write just type, name
    // and children.
    if (object.type == "spline")
    {
        out << ",\n" << in << "\"colour\": ";
        PutVector(out, Vector(object.colour.r, object.colour.g, object.colour.b));
        out << ",\n"
            << in << "\"closed\": " << (object.closed ? "true" : "false") << ",\n"
            << in << "\"segments\": [";
        // One segment a line: {"points": [[x, y, z], ...]}.
        std::size_t at = 0;
        for (std::size_t s = 0; s < object.segments.size(); ++s)
        {
            out << (s ? ",\n" : "\n") << in << "  {\"points\": [";
            const Int32 count = object.segments[s];
            // at runs through the points across all segments. The loop also stops at the last
            // point, so counts beyond the points left give shorter lists. For example, segments of
            // 3 and 3 over 4 points write 3 points, then 1.
            for (Int32 k = 0; k < count && at < object.points.size(); ++k, ++at)
            {
                if (k)
                    out << ", ";
                PutVector(out, object.points[at]);
            }
            out << "]}";
        }
        // An empty list closes on the same line as its "["; a non-empty one closes on a line of
        // its own at this indentation.
        if (object.segments.empty())
            out << "]";
        else
            out << "\n" << in << "]";
    }
    out << ",\n" << in << "\"children\": [";
    for (std::size_t c = 0; c < object.children.size(); ++c)
    {
        out << (c ? ",\n" : "\n") << in << "  ";
        PutObject(out, generator, object.children[c], in + "  ");
    }
    if (object.children.empty())
        out << "]";
    else
        out << "\n" << in << "]";
    out << "\n" << indent << "}";
}

void PutJson(TextOut& out, const ResultTree& tree)
{
    out << "{\n  \"generators\": [";
    for (std::size_t g = 0; g < tree.generators.size(); ++g)
    {
        const GeneratorResult& generator = tree.generators[g];
        out << (g ? ",\n    {\n" : "\n    {\n");
        out << "      \"name\": " << Quoted(generator.name) << ",\n      \"counters\": {";
        for (std::size_t c = 0; c < generator.counters.size(); ++c)
            out << (c ? ",\n        " : "\n        ") << Quoted(generator.counters[c].symbol) << ": "
                << CounterText(generator.counters[c]);
        out << (generator.counters.empty() ? "},\n" : "\n      },\n");
        out << "      \"result\": ";
        if (generator.objects.empty())
            out << "null";
        else
            PutObject(out, generator, 0, "      ");
        out << "\n    }";
    }
    out << (tree.generators.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void PutObj(TextOut& out, const ResultTree& tree)
{
    out << "# wireloom-host result: splines as polylines\n";
    std::size_t written = 0; // OBJ vertex numbers run through the whole file from 1
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
        {
            if (object.type != "spline")
                continue;
            // Names are written unquoted, so the o line holds everything up to the newline.
            out << "o " << generator.name << "/" << object.name << "\n";
            for (std::size_t i = 0; i < object.points.size(); ++i)
            {
                out << "v ";
                PutCoordinates(out, object.points[i], " ", false);
                out << '\n';
            }
            // first is the OBJ number of this object's first vertex. For example, after an earlier
            // spline of 5 points, written is 5 and this object's vertices start at 6.
            std::size_t first = written + 1;
            std::size_t left = object.points.size();
            for (std::size_t s = 0; s < object.segments.size(); ++s)
            {
                const Int32 segment = object.segments[s];
                // A count beyond the points left is cut, so every "l" index names a written "v".
                const Int32 count =
                    Int32(std::min<std::size_t>(std::size_t(segment < 0 ? 0 : segment), left));
                // Negative counts were taken as 0 above, so left never wraps below zero.
                left -= std::size_t(count);
                // An OBJ line needs two vertices, so segments of 0 or 1 points write nothing, but
                // first still moves past their points.
                if (count >= 2)
                {
                    out << 'l';
                    for (Int32 k = 0; k < count; ++k)
                    {
                        out << ' ';
                        out.Integer(first + std::size_t(k));
                    }
                    // A closed spline repeats its segment's first vertex at the end, as in "l 6 7
                    // 8 6".
                    if (object.closed)
                    {
                        out << ' ';
                        out.Integer(first);
                    }
                    out << '\n';
                }
                first += std::size_t(count);
            }
            // written moves past every point, even ones no segment used, since each of them got a
            // v line.
            written += object.points.size();
        }
}

// This sink never fails, so Finish's result is not needed.
std::string Text(void (*put)(TextOut&, const ResultTree&), const ResultTree& tree)
{
    std::string text;
    TextOut out(
        [&](const char* data, std::size_t size)
        {
            text.append(data, size);
            return true;
        });
    put(out, tree);
    out.Finish();
    return text;
}

// Writes the text into the open file fd; empty, or what went wrong.
std::string WriteText(void (*put)(TextOut&, const ResultTree&), const ResultTree& tree, int fd)
{
    int failure = 0;
    TextOut out(
        [&](const char* data, std::size_t size)
        {
            // failure keeps the code from the WriteAll that failed, because the sink is not called
            // again after a failure.
            failure = WriteAll(fd, data, size);
            return failure == 0;
        });
    put(out, tree);
    const bool written = out.Finish();
    // written reports any failed flush, and failure supplies the error code for the message.
    return written && failure == 0 ? std::string() : std::string("write failed: ") + std::strerror(failure);
}

} // namespace

std::string ResultJsonText(const ResultTree& tree)
{
    return Text(PutJson, tree);
}

std::string ResultObjText(const ResultTree& tree)
{
    return Text(PutObj, tree);
}

std::string WriteResultJsonTo(const ResultTree& tree, int fd)
{
    return WriteText(PutJson, tree, fd);
}

std::string WriteResultObjTo(const ResultTree& tree, int fd)
{
    return WriteText(PutObj, tree, fd);
}

bool WriteResultJson(const ResultTree& tree, const std::string& path, std::string& error)
{
    return WriteFileAtomically(
        path, [&](int fd) { return WriteResultJsonTo(tree, fd); }, error);
}

bool WriteResultObj(const ResultTree& tree, const std::string& path, std::string& error)
{
    return WriteFileAtomically(
        path, [&](int fd) { return WriteResultObjTo(tree, fd); }, error);
}

} // namespace host
