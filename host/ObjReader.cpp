// The OBJ reader.
#include "MeshText.h"

#include <cstring>

namespace host
{

using namespace meshtext;

namespace
{

// Statements of the format that say nothing about polygons: groups, smoothing, materials,
// free-form geometry, display and rendering attributes. Their lines are not read further.
const std::string_view kIgnored[] = {
    "o",          "g",         "s",     "mg",       "usemtl",   "mtllib", "usemap", "maplib", "lod",
    "shadow_obj", "trace_obj", "bevel", "c_interp", "d_interp", "vp",     "cstype", "deg",    "bmat",
    "step",       "curv",      "curv2", "surf",     "parm",     "trim",   "hole",   "scrv",   "sp",
    "end",        "con",       "ctech", "stech",    "call",     "csh"};

// A line without its comment; true when it ends in a '\\' (dropped here): the statement goes on
// on the next line.
bool Continues(std::string_view& line)
{
    const void* hash = std::memchr(line.data(), '#', line.size());
    if (hash)
        line = line.substr(0, std::size_t(static_cast<const char*>(hash) - line.data()));
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    if (line.empty() || line.back() != '\\')
        return false;
    line.remove_suffix(1);
    return true;
}

// One kind of listed element that corners refer to: how many the file listed so far, and the
// highest index used (indices may point forward) with its line.
struct Listed
{
    const char* name;   // "vertex"
    const char* plural; // "vertices"
    long long count = 0;
    long long highest = 0;
    std::size_t highestLine = 0;
};

// Reads the OBJ index text (of corner word) of an element of listed: 1..count (checked once the
// whole file is read) or -1..-k for the k listed so far. index is 0-based.
bool ReadIndex(std::string_view text, std::string_view word, Listed& listed, std::size_t line,
               long long& index, std::string& fault)
{
    long long value = 0;
    if (!ParseInteger(text, value) || value == 0 || value > kMaxCount || value < -kMaxCount)
    {
        fault = AtLine(line, "bad index " + Quoted(word));
        return false;
    }
    if (value < 0)
    {
        if (-value > listed.count)
        {
            fault = AtLine(line, "index " + Quoted(word) + " reaches before the first " + listed.name);
            return false;
        }
        index = listed.count + value;
        return true;
    }
    if (value > listed.highest)
    {
        listed.highest = value;
        listed.highestLine = line;
    }
    index = value - 1;
    return true;
}

// A corner: v, v/vt, v//vn or v/vt/vn. vertex is the 0-based vertex index.
bool ReadCorner(std::string_view word, Listed (&listed)[3], std::size_t line, long long& vertex,
                std::string& fault)
{
    std::string_view parts[3] = {word, {}, {}};
    std::size_t count = 1;
    const std::size_t first = word.find('/');
    if (first != std::string_view::npos)
    {
        parts[0] = word.substr(0, first);
        const std::size_t second = word.find('/', first + 1);
        parts[1] = word.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
        count = 2;
        if (second != std::string_view::npos)
        {
            parts[2] = word.substr(second + 1);
            count = 3;
        }
    }
    // Only the texture index of v//vn may be left out.
    const bool formed = !parts[0].empty() && (count == 1 || !parts[count - 1].empty()) &&
                        parts[2].find('/') == std::string_view::npos;
    if (!formed)
    {
        fault = AtLine(line, "bad index " + Quoted(word));
        return false;
    }
    long long ignored = 0;
    for (std::size_t part = 1; part < count; ++part)
        if (!parts[part].empty() && !ReadIndex(parts[part], word, listed[part], line, ignored, fault))
            return false;
    return ReadIndex(parts[0], word, listed[0], line, vertex, fault);
}

// The number of values on the rest of a line, which must all be numbers; the first three in c.
bool ReadNumbers(Words& words, std::size_t line, std::size_t& values, double (&c)[3], std::string& fault)
{
    values = 0;
    for (std::string_view word; words.Next(word); ++values)
    {
        double value = 0.0;
        if (!ParseReal(word, value))
        {
            fault = AtLine(line, Quoted(word) + " is not a number");
            return false;
        }
        if (values < 3)
            c[values] = value;
    }
    return true;
}

} // namespace

bool ReadObj(MeshSource& source, RawMesh& raw, std::string& fault)
{
    // The arrays grow as the lines come: sizing them by a count of the whole file first would
    // take memory that a file failing on its first line never needs.
    Listed listed[3] = {
        {"vertex", "vertices"}, {"texture coordinate", "texture coordinates"}, {"normal", "normals"}};
    std::string_view line;
    std::string joined;
    while (source.NextLine(line))
    {
        const std::size_t number = source.LineNumber();
        if (Continues(line))
        {
            joined.assign(line);
            for (bool more = true; more && source.NextLine(line);)
            {
                more = Continues(line);
                // A statement joined of lines is held whole: as long as one line may be, at most.
                if (joined.size() + 1 + line.size() > MeshSource::kMaxLine)
                {
                    fault = AtLine(number, MeshSource::OverLimit("a statement"));
                    return false;
                }
                joined.append(" ").append(line);
            }
            line = joined;
        }
        Words words(line);
        std::string_view key;
        if (!words.Next(key))
            continue;
        if (key == "v")
        {
            double c[3] = {0.0, 0.0, 0.0};
            std::size_t values = 0;
            if (!ReadNumbers(words, number, values, c, fault))
                return false;
            if (values < 3)
            {
                fault =
                    AtLine(number, "a vertex needs 3 coordinates, the line gives " + std::to_string(values));
                return false;
            }
            if (values != 3 && values != 4 && values != 6)
            {
                fault = AtLine(number, "a vertex is x y z, x y z w or x y z r g b, the line gives " +
                                           std::to_string(values) + " values");
                return false;
            }
            const Vector point{c[0], c[1], c[2]};
            if (!IsFinite(point))
            {
                fault = AtLine(number,
                               "vertex " + std::to_string(listed[0].count + 1) + ": non-finite coordinate");
                return false;
            }
            if (listed[0].count == kMaxCount)
            {
                fault = AtLine(number, "more than 2^31 - 1 vertices");
                return false;
            }
            MakeRoom(raw.points, 1);
            raw.points.push_back(point);
            ++listed[0].count;
            continue;
        }
        if (key == "vt" || key == "vn")
        {
            const bool texture = key == "vt";
            double c[3];
            std::size_t values = 0;
            if (!ReadNumbers(words, number, values, c, fault))
                return false;
            if (texture ? values < 1 || values > 3 : values != 3)
            {
                fault = AtLine(
                    number, std::string(texture ? "a texture coordinate takes 1 to 3" : "a normal takes 3") +
                                " values, the line gives " + std::to_string(values));
                return false;
            }
            ++listed[texture ? 1 : 2].count;
            continue;
        }
        if (key == "f" || key == "l" || key == "p")
        {
            // Lines and points are checked and dropped; so are faces of fewer than 3 corners.
            const bool face = key == "f";
            const std::size_t start = raw.corners.size();
            for (std::string_view word; words.Next(word);)
            {
                long long vertex = 0;
                if (!ReadCorner(word, listed, number, vertex, fault))
                    return false;
                if (face && !Push(raw, Int32(vertex), fault))
                    return false;
            }
            if (raw.corners.size() - start < 3)
                raw.corners.resize(start);
            else
                EndPolygon(raw);
            continue;
        }
        bool known = false;
        for (std::string_view ignored : kIgnored)
            known = known || key == ignored;
        if (!known)
        {
            fault = AtLine(number, "unknown statement " + Quoted(key));
            return false;
        }
    }
    for (const Listed& kind : listed)
        if (kind.highest > kind.count)
        {
            fault = AtLine(kind.highestLine, std::string(kind.name) + " index " +
                                                 std::to_string(kind.highest) + " out of range (" +
                                                 std::to_string(kind.count) + " " + kind.plural + ")");
            return false;
        }
    return true;
}

} // namespace host
