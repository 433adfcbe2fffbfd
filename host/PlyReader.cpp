// The PLY reader: ASCII and binary of either byte order.
#include "MeshText.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace host
{

using namespace meshtext;

namespace
{

// The enumerator order must match the rows of kPlyTypes, because Info indexes that table with the
// enumerator's value.
enum class PlyType : unsigned char
{
    INT8,
    UINT8,
    INT16,
    UINT16,
    INT32,
    UINT32,
    FLOAT32,
    FLOAT64
};

// name and alias are the two spellings a header may use for a type. size is the byte width read in
// binary files. least and most bound integer values in ASCII bodies; they are 0 for the real
// types, whose text values are never range-checked.
struct PlyTypeInfo
{
    const char* name;
    const char* alias;
    int size;
    long long least;
    long long most;
};

// Indexed by PlyType.
const PlyTypeInfo kPlyTypes[] = {
    {"char", "int8", 1, -128, 127},
    {"uchar", "uint8", 1, 0, 255},
    {"short", "int16", 2, -32768, 32767},
    {"ushort", "uint16", 2, 0, 65535},
    {"int", "int32", 4, -2147483648LL, 2147483647LL},
    {"uint", "uint32", 4, 0, 4294967295LL},
    {"float", "float32", 4, 0, 0},
    {"double", "float64", 8, 0, 0},
};

const PlyTypeInfo& Info(PlyType type)
{
    // There is no bounds check; every enumerator is valid because the table has eight rows.
    return kPlyTypes[static_cast<int>(type)];
}

bool IsInteger(PlyType type)
{
    return type != PlyType::FLOAT32 && type != PlyType::FLOAT64;
}

bool PlyTypeNamed(std::string_view name, PlyType& type)
{
    // Tries both spellings of each of the eight rows, so "float32" and "float" both give FLOAT32.
    for (int t = 0; t < 8; ++t)
        if (name == kPlyTypes[t].name || name == kPlyTypes[t].alias)
        {
            type = static_cast<PlyType>(t);
            return true;
        }
    return false;
}

struct PlyProperty
{
    std::string name;
    bool list = false;
    PlyType countType = PlyType::UINT8;
    PlyType type = PlyType::FLOAT32;
    int role = -1; // 0, 1, 2: x, y, z of the vertices; 3: the corner list of the faces
};

struct PlyElement
{
    std::string name;
    long long count = 0;
    // Records the header line of the declaration so that count and property faults found after the
    // header point at it.
    std::size_t line = 0;
    std::vector<PlyProperty> properties;
};

enum class PlyFormat
{
    NONE,
    ASCII,
    LITTLE,
    BIG
};

// One number of the file: integer types fill integer (and real), real types real.
struct PlyNumber
{
    long long integer = 0;
    double real = 0.0;
};

// The item being read, named in messages as "face 12".
struct PlyItem
{
    // Borrows the name inside the elements vector, which ReadPlyBody never changes while items are
    // read.
    const std::string* element;
    long long index;
    std::string Name() const { return *element + " " + std::to_string(index); }
};

// The next line of source holding more than white space; false at the end.
bool NextFilledLine(MeshSource& source, std::string_view& line)
{
    // Skipping blank lines lets an ASCII body have empty lines between items and at its end.
    while (source.NextLine(line))
        if (!IsBlankText(line))
            return true;
    return false;
}

// The ASCII body: each element item on one line of its own.
class PlyTextSource
{
public:
    explicit PlyTextSource(MeshSource& source) : _source(source) {}
    // Where the reading is, for At.
    std::size_t Mark() const { return _source.LineNumber(); }
    std::string At(std::size_t mark, const std::string& what) const { return AtLine(mark, what); }
    bool BeginItem(const PlyItem& item, std::string& fault)
    {
        std::string_view line;
        if (NextFilledLine(_source, line))
        {
            // The whole line is split at once; Read then takes its words in property order.
            _words = Words(line);
            return true;
        }
        fault = At(Mark(), "the file ends before " + item.Name());
        return false;
    }
    bool Read(PlyType type, PlyNumber& number, const PlyItem& item, std::string& fault)
    {
        std::string_view word;
        if (!_words.Next(word))
        {
            fault = At(Mark(), item.Name() + ": the line ends before the element's last property");
            return false;
        }
        if (!IsInteger(type))
        {
            if (ParseReal(word, number.real))
                return true;
            fault = At(Mark(), item.Name() + ": " + Quoted(word) + " is not a number");
            return false;
        }
        // For example, "300" for a uchar parses but exceeds most (255), and the fault reads "is no
        // uchar".
        if (!ParseInteger(word, number.integer) || number.integer < Info(type).least ||
            number.integer > Info(type).most)
        {
            fault = At(Mark(), item.Name() + ": " + Quoted(word) + " is no " + Info(type).name);
            return false;
        }
        // Integer values fill real as well, so integer-typed x, y and z still reach the
        // coordinates, which ReadPlyBody takes from real.
        number.real = double(number.integer);
        return true;
    }
    // Whether count more values of type can follow in this item.
    bool ListFits(long long count, PlyType, const PlyItem& item, std::string& fault) const
    {
        // The type is ignored because each value is one word: a list of 4 on a line with 3 words
        // left fails before any element of the list is read.
        const std::size_t left = _words.Left();
        if (count <= Int64(left))
            return true;
        fault = At(Mark(), item.Name() + ": a list of " + std::to_string(count) + " values, the line holds " +
                               std::to_string(left));
        return false;
    }
    bool EndItem(const PlyItem& item, std::string& fault)
    {
        // Leftover words are a fault, so one line can never hold two items.
        if (_words.Left() == 0)
            return true;
        fault = At(Mark(), item.Name() + ": more values than the element has properties");
        return false;
    }
    bool Finish(std::string& fault)
    {
        std::string_view line;
        // Only blank lines may follow the last item.
        if (!NextFilledLine(_source, line))
            return true;
        fault = At(Mark(), "text after the last element");
        return false;
    }

private:
    MeshSource& _source;
    Words _words;
};

// The binary body, in either byte order.
class PlyBinarySource
{
public:
    PlyBinarySource(MeshSource& source, bool big) : _source(source), _big(big) {}
    std::size_t Mark() const { return _source.Offset(); }
    std::string At(std::size_t mark, const std::string& what) const { return AtByte(mark, what); }
    // A binary body has no per-item framing, so BeginItem and EndItem succeed at once and
    // ReadPlyBody treats both sources alike.
    bool BeginItem(const PlyItem&, std::string&) { return true; }
    bool Read(PlyType type, PlyNumber& number, const PlyItem& item, std::string& fault)
    {
        const int size = Info(type).size;
        const char* taken = _source.Take(std::size_t(size));
        // A null from Take is reported as the file ending inside the item.
        if (!taken)
        {
            fault = At(Mark(), "the file ends inside " + item.Name());
            return false;
        }
        std::uint64_t bits = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(taken);
        for (int k = 0; k < size; ++k)
            bits = bits << 8 | bytes[_big ? k : size - 1 - k];
        switch (type)
        {
        case PlyType::INT8:
            // Narrowing through the signed width sign-extends, so the byte FF gives -1 as INT8 but
            // 255 as UINT8.
            number.integer = static_cast<std::int8_t>(bits);
            break;
        case PlyType::UINT8:
        case PlyType::UINT16:
        case PlyType::UINT32:
            number.integer = static_cast<long long>(bits);
            break;
        case PlyType::INT16:
            number.integer = static_cast<std::int16_t>(bits);
            break;
        case PlyType::INT32:
            number.integer = static_cast<std::int32_t>(bits);
            break;
        case PlyType::FLOAT32:
        {
            // The float32 bit pattern sits in the low 32 bits and is copied into a float
            // unchanged.
            const auto narrow = static_cast<std::uint32_t>(bits);
            float value;
            std::memcpy(&value, &narrow, sizeof value);
            number.real = value;
            return true;
        }
        case PlyType::FLOAT64:
            std::memcpy(&number.real, &bits, sizeof number.real);
            return true;
        }
        // Integer types fill real too, as in the ASCII source.
        number.real = double(number.integer);
        return true;
    }
    bool ListFits(long long count, PlyType type, const PlyItem& item, std::string& fault) const
    {
        const long long left = Int64(_source.Left());
        // Dividing the bytes left by the size avoids overflowing count * size. With 10 bytes left,
        // an int32 list of 3 fails because 10 / 4 = 2.
        if (count <= left / Info(type).size)
            return true;
        fault = At(Mark(), item.Name() + ": a list of " + std::to_string(count) + " values, " +
                               std::to_string(left) + " bytes are left");
        return false;
    }
    bool EndItem(const PlyItem&, std::string&) { return true; }
    bool Finish(std::string& fault)
    {
        // Bytes left after the last element are a fault, not ignored.
        if (_source.Left() == 0)
            return true;
        fault = At(Mark(), std::to_string(_source.Left()) + " bytes after the last element");
        return false;
    }

private:
    MeshSource& _source;
    bool _big;
};

// Reads every element's items, keeping the vertices' coordinates and the faces' corner lists.
template <typename Source>
bool ReadPlyBody(Source& source, const std::vector<PlyElement>& elements, long long vertexCount, RawMesh& raw,
                 std::string& fault)
{
    PlyNumber number;
    for (const PlyElement& element : elements)
    {
        // Elements other than "vertex" and "face" are still read in full, so later data stays
        // aligned, but their values are dropped.
        const bool vertices = element.name == "vertex";
        const bool faces = element.name == "face";
        // An element without properties reads nothing for any item, so its count consumes no
        // input.
        if (element.properties.empty())
            continue;
        PlyItem item{&element.name, 0};
        for (; item.index < element.count; ++item.index)
        {
            if (!source.BeginItem(item, fault))
                return false;
            // The item's start lets a non-finite coordinate fault point at where the vertex began.
            const std::size_t start = source.Mark();
            double c[3] = {0.0, 0.0, 0.0};
            for (const PlyProperty& property : element.properties)
            {
                if (!property.list)
                {
                    if (!source.Read(property.type, number, item, fault))
                        return false;
                    // Only the scalar x, y and z of "vertex" carry roles 0 to 2, so c is filled
                    // only for vertices.
                    if (property.role >= 0 && property.role < 3)
                        c[property.role] = number.real;
                    continue;
                }
                if (!source.Read(property.countType, number, item, fault))
                    return false;
                const long long count = number.integer;
                // A signed count type can yield a negative length, for example the byte FF read as
                // char gives -1.
                if (count < 0)
                {
                    fault = source.At(source.Mark(),
                                      item.Name() + ": negative list length " + std::to_string(count));
                    return false;
                }
                // Checked before the loop, so a huge declared length fails at once against the
                // input left instead of after reading the input that remains.
                if (!source.ListFits(count, property.type, item, fault))
                    return false;
                for (long long k = 0; k < count; ++k)
                {
                    // The position of each index is kept so that an out-of-range fault points at
                    // that value.
                    const std::size_t at = source.Mark();
                    if (!source.Read(property.type, number, item, fault))
                        return false;
                    // Lists other than the corner list are read and dropped.
                    if (property.role != 3)
                        continue;
                    // Indices are checked against the header's vertex count, not the points read
                    // so far, so a face element declared before the vertex element is accepted.
                    if (number.integer < 0 || number.integer >= vertexCount)
                    {
                        fault =
                            source.At(at, item.Name() + ": vertex index " + std::to_string(number.integer) +
                                              " out of range (" + std::to_string(vertexCount) + " vertices)");
                        return false;
                    }
                    if (!Push(raw, Int32(number.integer), fault))
                        return false;
                }
            }
            if (!source.EndItem(item, fault))
                return false;
            if (vertices)
            {
                const Vector point{c[0], c[1], c[2]};
                if (!IsFinite(point))
                {
                    fault = source.At(start, item.Name() + ": non-finite coordinate");
                    return false;
                }
                MakeRoom(raw.points, 1, std::size_t(element.count));
                raw.points.push_back(point);
            }
            else if (faces)
            {
                MakeRoom(raw.starts, 1, std::size_t(element.count) + 1);
                // Each face item ends one polygon, after its corner indices were pushed.
                EndPolygon(raw);
            }
        }
    }
    // After the last element, Finish rejects any remaining content.
    return source.Finish(fault);
}

} // namespace

bool ReadPly(MeshSource& source, RawMesh& raw, std::string& fault)
{
    std::string_view line;
    // The first line must be exactly "ply", ended by a line end, with nothing else on it.
    if (!source.NextLine(line) || !source.EndedWithLineEnd() || line != "ply")
    {
        fault = AtLine(1, "not a PLY file (the first line is not \"ply\")");
        return false;
    }
    // The first line's ending is remembered to decide, at end_header, whether a two-byte ending
    // there is really one line end and a data byte.
    const MeshSource::LineEnd lineEnd = source.LastLineEnd();
    PlyFormat format = PlyFormat::NONE;
    std::vector<PlyElement> elements;
    // The names seen so far, of the elements and of the last element's properties: a header may
    // have as many lines as its file has bytes, so a repeat is found without looking back.
    std::unordered_set<std::string> elementNames, propertyNames;
    for (;;)
    {
        if (!source.NextLine(line) || !source.EndedWithLineEnd())
        {
            fault = AtLine(source.LineNumber(), "the header ends before \"end_header\"");
            return false;
        }
        const std::size_t number = source.LineNumber();
        Words words(line);
        std::string_view keyword;
        words.Next(keyword);
        if (keyword == "comment" || keyword == "obj_info")
            continue;
        std::string_view word[5];
        std::size_t count = 0;
        // Up to five words after the keyword are kept; any more sets count to 6, which matches no
        // rule and ends as a bad header line.
        while (count < 5 && words.Next(word[count]))
            ++count;
        if (words.Left() > 0)
            count = 6;
        if (keyword == "end_header" && count == 0)
        {
            // In a header of lines ended by one byte, a second one after end_header ("\r\n" or
            // "\n\r" then) is binary data.
            const bool single = lineEnd == MeshSource::LineEnd::LF || lineEnd == MeshSource::LineEnd::CR;
            const bool pair = source.LastLineEnd() == MeshSource::LineEnd::CRLF ||
                              source.LastLineEnd() == MeshSource::LineEnd::LFCR;
            // ASCII bodies are read by lines and need no correction. For example, in a header
            // ended by "\n", an end_header seen as ending in "\n\r" gives the "\r" back as the
            // first binary byte.
            if (format != PlyFormat::ASCII && single && pair)
                source.UntakeLastByte();
            break;
        }
        // Only one format line is accepted, and only before any element.
        if (keyword == "format" && count == 2 && format == PlyFormat::NONE && elements.empty())
        {
            format = word[0] == "ascii"                  ? PlyFormat::ASCII
                     : word[0] == "binary_little_endian" ? PlyFormat::LITTLE
                     : word[0] == "binary_big_endian"    ? PlyFormat::BIG
                                                         : PlyFormat::NONE;
            if (format == PlyFormat::NONE || word[1] != "1.0")
            {
                fault = AtLine(number, "unknown format " + Quoted(word[0]) + " " + Quoted(word[1]));
                return false;
            }
            continue;
        }
        // Elements are accepted only after the format line.
        if (keyword == "element" && count == 2 && format != PlyFormat::NONE)
        {
            PlyElement element;
            element.name = std::string(word[0]);
            element.line = number;
            if (!ParseInteger(word[1], element.count) || element.count < 0)
            {
                fault = AtLine(number, "bad element count " + Quoted(word[1]));
                return false;
            }
            if (!elementNames.insert(element.name).second)
            {
                fault = AtLine(number, "a second element " + Quoted(word[0]));
                return false;
            }
            // Property names must be unique only within one element, so the set restarts with each
            // element.
            propertyNames.clear();
            elements.push_back(std::move(element));
            continue;
        }
        // Two forms are accepted: "property TYPE NAME" (two words) and "property list COUNTTYPE
        // TYPE NAME" (four words).
        if (keyword == "property" && !elements.empty() && (count == 2 || (count == 4 && word[0] == "list")))
        {
            PlyProperty property;
            property.list = count == 4;
            // The name is always the last word and the value type the one before it; in the list
            // form word[1] is the count type.
            const std::string_view* name = &word[count - 1];
            bool known = PlyTypeNamed(word[count - 2], property.type);
            if (property.list)
                known = known && PlyTypeNamed(word[1], property.countType) && IsInteger(property.countType);
            if (!known)
            {
                fault = AtLine(number, "bad property type in " + Quoted(line));
                return false;
            }
            property.name = std::string(*name);
            PlyElement& element = elements.back();
            if (!propertyNames.insert(property.name).second)
            {
                fault = AtLine(number, "a second property " + Quoted(*name));
                return false;
            }
            // Only scalar properties of "vertex" named exactly x, y or z get coordinate roles;
            // others keep -1 and are skipped.
            if (element.name == "vertex" && !property.list)
                property.role = property.name == "x"   ? 0
                                : property.name == "y" ? 1
                                : property.name == "z" ? 2
                                                       : -1;
            // Either spelling of the corner list is accepted, and it must hold integers because
            // its values become point indices.
            if (element.name == "face" && property.list &&
                (property.name == "vertex_indices" || property.name == "vertex_index"))
            {
                if (!IsInteger(property.type))
                {
                    fault = AtLine(number, "the corner list " + Quoted(*name) + " must hold integers");
                    return false;
                }
                property.role = 3;
            }
            element.properties.push_back(std::move(property));
            continue;
        }
        fault = AtLine(number, "bad header line " + Quoted(line));
        return false;
    }

    // This is the first line after end_header; one less points faults that concern the whole
    // header at end_header itself.
    const std::size_t bodyLine = source.LineNumber() + 1;
    const long long left = Int64(source.Left());
    const bool binary = format != PlyFormat::ASCII;
    long long vertexCount = -1;
    long long faceCount = 0;
    long long least = 0;
    for (const PlyElement& element : elements)
    {
        int roles = 0;
        for (const PlyProperty& property : element.properties)
            roles |= property.role >= 0 ? 1 << property.role : 0;
        if (element.name == "vertex")
        {
            if (roles != 7)
            {
                fault = AtLine(element.line, "the element \"vertex\" lacks a scalar x, y or z");
                return false;
            }
            vertexCount = element.count;
        }
        if (element.name == "face")
        {
            // Only a face element holds role 3, and property names are unique, so the corner list
            // yields exactly 8.
            if (roles != 8)
            {
                fault = AtLine(element.line, "the element \"face\" has no list \"vertex_indices\"");
                return false;
            }
            faceCount = element.count;
        }
        // Counts the rest cannot hold fail here, on their own line: the least bytes an item can
        // take (binary: its scalars and list lengths; ASCII: a digit and a separator per property).
        long long itemBytes = 0;
        for (const PlyProperty& property : element.properties)
            itemBytes += binary ? Info(property.list ? property.countType : property.type).size : 2;
        if (itemBytes == 0)
            continue;
        // ASCII gets one extra byte because its last value needs no separator after it. least
        // holds the minimum of the earlier elements. For example, with 10 bytes left and 3 ASCII
        // properties, itemBytes is 6 and room 11, so a count of 2 fails since 11 / 6 = 1.
        const long long room = left + (binary ? 0 : 1) - least;
        if (element.count > room / itemBytes)
        {
            fault = AtLine(element.line, std::to_string(element.count) + " items of \"" + element.name +
                                             "\" cannot fit in the " + std::to_string(left) +
                                             " bytes after the header");
            return false;
        }
        // Cannot overflow, because count is at most room / itemBytes.
        least += element.count * itemBytes;
    }
    // A vertex element is required; a face element is optional and leaves faceCount 0.
    if (vertexCount < 0)
    {
        fault = AtLine(bodyLine - 1, "no element \"vertex\"");
        return false;
    }
    // Counts above kMaxCount fail here, before the body is read.
    if (vertexCount > kMaxCount || faceCount > kMaxCount)
    {
        fault = AtLine(bodyLine - 1, "more than 2^31 - 1 vertices or faces");
        return false;
    }

    // Both body kinds run through the same ReadPlyBody template, differing only in how values are
    // taken and where faults point.
    if (!binary)
    {
        PlyTextSource text(source);
        return ReadPlyBody(text, elements, vertexCount, raw, fault);
    }
    PlyBinarySource bytes(source, format == PlyFormat::BIG);
    return ReadPlyBody(bytes, elements, vertexCount, raw, fault);
}

} // namespace host
