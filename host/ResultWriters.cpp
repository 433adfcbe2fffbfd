#include "ResultWriters.h"

#include "AtomicFile.h"
#include "JsonWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace host
{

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

// Result files may hold millions of points: they are written as text directly, each number in its
// shortest form that reads back exactly.
void AppendNumber(std::string& text, Float value)
{
    if (!std::isfinite(value))
    {
        text += "null"; // JSON has no such numbers
        return;
    }
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text.append(buffer, end);
    // Kept a floating-point number for readers that type numbers by their form.
    if (std::find_if(buffer, end, [](char c) { return c == '.' || c == 'e'; }) == end)
        text += ".0";
}

void AppendInteger(std::string& text, std::size_t value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text.append(buffer, end);
}

// The shortest text of value for OBJ, which has no notion of integers.
void AppendObjNumber(std::string& text, Float value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text.append(buffer, end);
}

void AppendVector(std::string& text, const Vector& v)
{
    text += '[';
    AppendNumber(text, v.x);
    text += ", ";
    AppendNumber(text, v.y);
    text += ", ";
    AppendNumber(text, v.z);
    text += ']';
}

std::string Quoted(const std::string& s)
{
    return Json(s).dump();
}

std::string CounterText(const ResultCounter& counter)
{
    switch (counter.kind)
    {
    case ResultCounter::Kind::INTEGER:
        return Json(counter.integer).dump();
    case ResultCounter::Kind::REAL:
        return StoredFloatJson(counter.real).dump();
    case ResultCounter::Kind::TEXT:
        return Quoted(counter.text);
    }
    return "null";
}

// Writes object index of generator (and its children) at the given indentation, without a
// trailing newline.
void AppendObject(std::string& text, const GeneratorResult& generator, Int32 index, const std::string& indent)
{
    const ResultObject& object = generator.objects[std::size_t(index)];
    const std::string in = indent + "  ";
    text += "{\n" + in + "\"type\": " + Quoted(object.type) + ",\n" + in + "\"name\": " + Quoted(object.name);
    if (object.type == "spline")
    {
        text += ",\n" + in + "\"colour\": ";
        AppendVector(text, Vector(object.colour.r, object.colour.g, object.colour.b));
        text +=
            ",\n" + in + "\"closed\": " + (object.closed ? "true" : "false") + ",\n" + in + "\"segments\": [";
        // One segment a line: {"points": [[x, y, z], ...]}.
        std::size_t at = 0;
        for (std::size_t s = 0; s < object.segmentCounts.size(); ++s)
        {
            text += (s ? ",\n" : "\n") + in + "  {\"points\": [";
            const Int32 count = object.segmentCounts[s];
            for (Int32 k = 0; k < count && at < object.points.size(); ++k, ++at)
            {
                if (k)
                    text += ", ";
                AppendVector(text, object.points[at]);
            }
            text += "]}";
        }
        text += object.segmentCounts.empty() ? "]" : "\n" + in + "]";
    }
    text += ",\n" + in + "\"children\": [";
    for (std::size_t c = 0; c < object.children.size(); ++c)
    {
        text += (c ? ",\n" : "\n") + in + "  ";
        AppendObject(text, generator, object.children[c], in + "  ");
    }
    text += object.children.empty() ? "]" : "\n" + in + "]";
    text += "\n" + indent + "}";
}

// The spline points of tree, to size the text once instead of growing it through copies.
std::size_t PointCount(const ResultTree& tree)
{
    std::size_t count = 0;
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
            count += object.points.size();
    return count;
}

} // namespace

std::string ResultJsonText(const ResultTree& tree)
{
    std::string text = "{\n  \"generators\": [";
    text.reserve(4096 + PointCount(tree) * 40);
    for (std::size_t g = 0; g < tree.generators.size(); ++g)
    {
        const GeneratorResult& generator = tree.generators[g];
        text += g ? ",\n    {\n" : "\n    {\n";
        text += "      \"name\": " + Quoted(generator.name) + ",\n      \"counters\": {";
        for (std::size_t c = 0; c < generator.counters.size(); ++c)
            text += (c ? ",\n        " : "\n        ") + Quoted(generator.counters[c].symbol) + ": " +
                    CounterText(generator.counters[c]);
        text += generator.counters.empty() ? "},\n" : "\n      },\n";
        text += "      \"result\": ";
        if (generator.objects.empty())
            text += "null";
        else
            AppendObject(text, generator, 0, "      ");
        text += "\n    }";
    }
    text += tree.generators.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

std::string ResultObjText(const ResultTree& tree)
{
    std::string text = "# wireloom-host result: splines as polylines\n";
    text.reserve(4096 + PointCount(tree) * 40);
    std::size_t written = 0; // OBJ vertex numbers run through the whole file from 1
    for (const GeneratorResult& generator : tree.generators)
        for (const ResultObject& object : generator.objects)
        {
            if (object.type != "spline")
                continue;
            text += "o " + generator.name + "/" + object.name + "\n";
            for (const Vector& p : object.points)
            {
                text += "v ";
                AppendObjNumber(text, p.x);
                text += ' ';
                AppendObjNumber(text, p.y);
                text += ' ';
                AppendObjNumber(text, p.z);
                text += '\n';
            }
            std::size_t first = written + 1;
            std::size_t left = object.points.size();
            for (Int32 segment : object.segmentCounts)
            {
                // A count beyond the points left is cut, so every "l" index names a written "v".
                const Int32 count =
                    Int32(std::min<std::size_t>(std::size_t(segment < 0 ? 0 : segment), left));
                left -= std::size_t(count);
                if (count >= 2)
                {
                    text += 'l';
                    for (Int32 k = 0; k < count; ++k)
                    {
                        text += ' ';
                        AppendInteger(text, first + std::size_t(k));
                    }
                    if (object.closed)
                    {
                        text += ' ';
                        AppendInteger(text, first);
                    }
                    text += '\n';
                }
                first += std::size_t(count);
            }
            written += object.points.size();
        }
    return text;
}

bool WriteResultJson(const ResultTree& tree, const std::string& path, std::string& error)
{
    return WriteFileAtomically(path, ResultJsonText(tree), error);
}

bool WriteResultObj(const ResultTree& tree, const std::string& path, std::string& error)
{
    return WriteFileAtomically(path, ResultObjText(tree), error);
}

} // namespace host
