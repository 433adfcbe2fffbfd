/*
 * Parses OFF, PLY (ASCII or either binary byte order) and ASCII STL text into a RawMesh, checks
 * the vertex indices of OBJ text, and welds positions into a PlainMesh through MeshGatherer. The
 * readers walk the bytes with the Lines, Words or TextWords cursors. They append each face's
 * corner indices with Push and close the face with EndPolygon, which records its end offset in
 * corners into starts. OFF and PLY check every declared count against the bytes that follow before
 * they allocate anything. Faults are one-line strings placed by AtLine or AtByte, with any file
 * text in them passed through Quoted. MeshGatherer keeps an open-addressing hash table over the
 * mesh's points, so each exact position is stored once.
 */
#include "MeshReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace host
{

namespace
{

// The cap on counts, indices and corners, because they are stored as Int32: 2^31 - 1.
constexpr long long kMaxCount = std::numeric_limits<Int32>::max();

// Blank excludes '\n', which Lines splits on. '\r' counts as blank, so a CRLF line's trailing '\r'
// never becomes part of a word.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// An empty text counts as blank, since all_of holds on an empty range.
bool IsBlankText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlank);
}

// token for a message: quoted, cut short, non-printing bytes shown as '?', so that a message stays
// one line whatever the file holds.
std::string Quoted(std::string_view token)
{
    // At most 40 bytes are shown. For example, a 50-byte token shows its first 40 bytes followed
    // by ...".
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        // Bytes outside printable ASCII, the bytes of UTF-8 characters among them, become '?'.
        out += c >= 32 && c < 127 ? char(c) : '?';
    }
    return out + (token.size() > kShown ? "...\"" : "\"");
}

std::string AtLine(std::size_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

std::string AtByte(std::size_t offset, const std::string& what)
{
    return "byte " + std::to_string(offset) + ": " + what;
}

// The whole of token as a decimal integer (an optional sign); false on anything else or overflow.
bool ParseInteger(std::string_view token, long long& value)
{
    // std::from_chars takes no leading '+', so one '+' is skipped here. It is kept when it stands
    // alone ("+" then fails) or precedes '-' ("+-5" fails rather than reading as -5). For example,
    // "+12" reads as 12.
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    // The parse must take every byte, so "12x" fails. An empty token and a value beyond long long
    // fail through ec.
    return result.ec == std::errc() && result.ptr == end;
}

// The whole of token as a real number (decimal, exponent, inf or nan allowed; a value beyond the
// double range reads as infinite, one below it as zero).
bool ParseReal(std::string_view token, double& value)
{
    const char* begin = token.data();
    const char* end = begin + token.size();
    // The same '+' handling as in ParseInteger, for the same reason.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const std::from_chars_result result = std::from_chars(begin, end, value);
    // An empty token and any trailing byte (for example "1.5e") are refused before ec is looked
    // at.
    if (result.ptr != end || begin == end)
        return false;
    // On out of range, from_chars leaves value untouched, so strtod computes it again on a
    // NUL-terminated copy (the string_view need not end in NUL). The copy is needed only for these
    // rare tokens.
    if (result.ec == std::errc::result_out_of_range)
    {
        value = std::strtod(std::string(begin, end).c_str(), nullptr);
        return true;
    }
    return result.ec == std::errc();
}

// Rejects inf and nan. ParseReal accepts both as text, and an overflowing value becomes infinite
// there.
bool IsFinite(const Vector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The lines of a text, numbered from 1, each without its '\n'.
class Lines
{
public:
    // A cursor over [begin, end) that never copies the text. The views it hands out stay valid
    // only as long as the text does.
    Lines(const char* begin, const char* end) : _p(begin), _end(end) {}
    // The next line; false at the end of the text.
    bool Next(std::string_view& line)
    {
        if (_p == _end)
            return false;
        // Each line ends at the next '\n' or at the end. "a\nb" gives "a" then "b", and "a\n"
        // gives only "a": a final newline yields no empty last line.
        const char* newline = static_cast<const char*>(std::memchr(_p, '\n', std::size_t(_end - _p)));
        const char* stop = newline ? newline : _end;
        line = std::string_view(_p, std::size_t(stop - _p));
        _p = newline ? newline + 1 : _end;
        // This records whether the line just returned had its '\n', for the PLY header, which
        // requires every header line to be terminated.
        _newline = newline != nullptr;
        // Blank lines are counted too, so Number is the line's place in the text even when
        // NextFilled skipped some.
        ++_number;
        return true;
    }
    // The next line holding more than white space; false at the end of the text.
    bool NextFilled(std::string_view& line)
    {
        while (Next(line))
            if (!IsBlankText(line))
                return true;
        return false;
    }
    std::size_t Number() const { return _number; }
    // The first byte after the last line returned. OFF and PLY measure the bytes left from here.
    const char* Rest() const { return _p; }
    bool EndedWithNewline() const { return _newline; }

private:
    const char* _p;
    const char* _end;
    std::size_t _number = 0;
    bool _newline = false;
};

// The words of one line, split at blanks.
class Words
{
public:
    // A default Words has null bounds, so Next fails at once.
    Words() = default;
    explicit Words(std::string_view line) : _p(line.data()), _end(line.data() + line.size()) {}
    bool Next(std::string_view& word)
    {
        // Leading and repeated blanks are skipped, so words are never empty.
        while (_p != _end && IsBlank(*_p))
            ++_p;
        if (_p == _end)
            return false;
        const char* start = _p;
        while (_p != _end && !IsBlank(*_p))
            ++_p;
        word = std::string_view(start, std::size_t(_p - start));
        return true;
    }
    // Words left, without taking them.
    std::size_t Left() const
    {
        // Counts on a copy of the cursor, so nothing is consumed. The cost is one pass over the
        // rest of the line for each call.
        Words copy = *this;
        std::size_t count = 0;
        for (std::string_view word; copy.Next(word);)
            ++count;
        return count;
    }

private:
    const char* _p = nullptr;
    const char* _end = nullptr;
};

bool Push(RawMesh& raw, Int32 index, std::string& fault)
{
    // Refuses once corners holds 2^31 - 1 indices. The size therefore always fits Int32, which
    // EndPolygon's cast needs.
    if (Int64(raw.corners.size()) >= kMaxCount)
    {
        fault = "more than 2^31 - 1 polygon corners";
        return false;
    }
    raw.corners.push_back(index);
    return true;
}

void EndPolygon(RawMesh& raw)
{
    // Each polygon's end offset in corners. The previous entry in starts is where it begins.
    raw.starts.push_back(Int32(raw.corners.size()));
}

// ---- OFF

std::string_view Uncommented(std::string_view line)
{
    // In OFF a '#' starts a comment that runs to the end of the line.
    const std::size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

bool NextOffLine(Lines& lines, std::string_view& line)
{
    // Lines left blank once their comment is cut are skipped, but Number still counts them, so
    // messages name the real line.
    while (lines.Next(line))
    {
        line = Uncommented(line);
        if (!IsBlankText(line))
            return true;
    }
    return false;
}

enum class OffKeyword
{
    NONE,
    PLAIN,
    UNSUPPORTED
};

// Reads the [ST][C][N][4][n]OFF keyword: the number of values a vertex line holds beyond its
// coordinates (colours may have 3 or 4, so colourValues tells whether one more is allowed).
OffKeyword ReadOffKeyword(std::string_view word, int& extra, bool& colours)
{
    // Prefixes are taken only in the fixed order ST, C, N, 4, n. For example, "STCNOFF" gives
    // extra 8 and colours true, so a vertex line holds 11 or 12 values, while "NCOFF" is left as
    // "COFF" and reads as NONE.
    extra = 0;
    colours = false;
    bool homogeneous = false;
    bool dimension = false;
    if (word.substr(0, 2) == "ST")
    {
        extra += 2;
        word.remove_prefix(2);
    }
    if (!word.empty() && word[0] == 'C')
    {
        extra += 3;
        colours = true;
        word.remove_prefix(1);
    }
    if (!word.empty() && word[0] == 'N')
    {
        extra += 3;
        word.remove_prefix(1);
    }
    if (!word.empty() && word[0] == '4')
    {
        homogeneous = true;
        word.remove_prefix(1);
    }
    if (!word.empty() && word[0] == 'n')
    {
        dimension = true;
        word.remove_prefix(1);
    }
    // NONE covers both a plain number (the counts line when there is no keyword) and an unknown
    // word, and the caller tells them apart.
    if (word != "OFF")
        return OffKeyword::NONE;
    // Any 4 or n prefix makes a vertex line's width depend on a dimension, which this reader does
    // not take.
    return homogeneous || dimension ? OffKeyword::UNSUPPORTED : OffKeyword::PLAIN;
}

} // namespace

bool ReadOff(const char* data, std::size_t size, RawMesh& raw, std::string& fault)
{
    Lines lines(data, data + size);
    std::string_view line;
    if (!NextOffLine(lines, line))
    {
        fault = "empty: no OFF header";
        return false;
    }
    Words words(line);
    std::string_view word;
    // This always finds a word, because NextOffLine returned a line that is not blank after its
    // comment was cut.
    words.Next(word);
    int extra = 0;
    bool colours = false;
    const OffKeyword keyword = ReadOffKeyword(word, extra, colours);
    if (keyword == OffKeyword::UNSUPPORTED)
    {
        fault = AtLine(lines.Number(), Quoted(word) + ": homogeneous or n-dimensional OFF is not supported");
        return false;
    }
    if (keyword == OffKeyword::NONE)
    {
        // The keyword is optional: then this line holds the counts.
        if (word[0] < '0' || word[0] > '9')
        {
            fault = AtLine(lines.Number(),
                           "expected OFF or the vertex, face and edge counts, found " + Quoted(word));
            return false;
        }
        // Rereads the same line from its first word, which is the vertex count.
        words = Words(line);
    }
    else if (words.Left() == 0)
    {
        if (!NextOffLine(lines, line))
        {
            fault = AtLine(lines.Number(), "the file ends before the vertex, face and edge counts");
            return false;
        }
        words = Words(line);
    }

    long long counts[3] = {0, 0, 0};
    // All three counts must be non-negative integers, but only the vertex and face counts are
    // used.
    if (words.Left() != 3)
    {
        fault = AtLine(lines.Number(), "expected the vertex, face and edge counts (3 integers)");
        return false;
    }
    for (long long& count : counts)
    {
        words.Next(word);
        if (!ParseInteger(word, count) || count < 0)
        {
            fault = AtLine(lines.Number(), "bad count " + Quoted(word));
            return false;
        }
    }
    const long long vertexCount = counts[0];
    const long long faceCount = counts[1];
    // Before anything is allocated: a vertex line takes at least 6 bytes ("0 0 0\n"), a face
    // line at least 4 ("1 0\n"); the last line may lack its '\n'.
    const long long left = data + size - lines.Rest();
    // Bounding each count by left first keeps the products from overflowing. For example, with 20
    // bytes left, 3 vertices and 1 face need 3*6 + 1*4 = 22, which is more than 21, so they are
    // refused.
    if (vertexCount > left || faceCount > left || vertexCount * 6 + faceCount * 4 > left + 1)
    {
        fault = AtLine(lines.Number(), std::to_string(vertexCount) + " vertices and " +
                                           std::to_string(faceCount) + " faces cannot fit in the " +
                                           std::to_string(left) + " bytes that follow");
        return false;
    }
    // This is checked after the size check, which already rules out most huge counts. It keeps
    // every index and count within Int32.
    if (vertexCount > kMaxCount || faceCount > kMaxCount)
    {
        fault = AtLine(lines.Number(), "more than 2^31 - 1 vertices or faces");
        return false;
    }

    // A vertex line holds 3 coordinates plus the keyword's extra values. With colours, one more
    // value is allowed (RGB or RGBA). For example, COFF allows 6 or 7 values.
    const std::size_t least = std::size_t(3 + extra);
    const std::size_t most = least + (colours ? 1 : 0);
    // Sized once so that vertex v is stored at index v. The count was bounded by the bytes left
    // just above.
    raw.points.resize(std::size_t(vertexCount));
    for (long long v = 0; v < vertexCount; ++v)
    {
        if (!NextOffLine(lines, line))
        {
            fault = AtLine(lines.Number(), "the file ends after " + std::to_string(v) + " of " +
                                               std::to_string(vertexCount) + " vertices");
            return false;
        }
        words = Words(line);
        double c[3] = {0.0, 0.0, 0.0};
        std::size_t values = 0;
        // Every value must parse as a number, but only the first three are kept as coordinates.
        for (; words.Next(word); ++values)
        {
            double value = 0.0;
            if (!ParseReal(word, value))
            {
                fault = AtLine(lines.Number(),
                               "vertex " + std::to_string(v) + ": " + Quoted(word) + " is not a number");
                return false;
            }
            if (values < 3)
                c[values] = value;
        }
        // A count outside [least, most] is refused. The message lists both widths only when
        // colours allow two.
        if (values < least || values > most)
        {
            fault = AtLine(lines.Number(), "vertex " + std::to_string(v) + ": " + std::to_string(values) +
                                               " values, expected " + std::to_string(least) +
                                               (most > least ? " or " + std::to_string(most) : ""));
            return false;
        }
        const Vector point{c[0], c[1], c[2]};
        if (!IsFinite(point))
        {
            fault = AtLine(lines.Number(), "vertex " + std::to_string(v) + ": non-finite coordinate");
            return false;
        }
        raw.points[std::size_t(v)] = point;
    }

    raw.starts.reserve(std::size_t(faceCount) + 1);
    // The reservation assumes 4 corners per face, capped at left / 2 because each index takes at
    // least a digit and a separator. faceCount * 4 cannot overflow, since faceCount <= left.
    raw.corners.reserve(std::size_t(std::min(faceCount * 4, left / 2)));
    for (long long f = 0; f < faceCount; ++f)
    {
        // Builds the "face f: " prefix only when a message needs it.
        auto face = [f] { return "face " + std::to_string(f) + ": "; };
        if (!NextOffLine(lines, line))
        {
            fault = AtLine(lines.Number(), "the file ends after " + std::to_string(f) + " of " +
                                               std::to_string(faceCount) + " faces");
            return false;
        }
        words = Words(line);
        words.Next(word);
        long long corners = 0;
        // Faces of 1 or 2 corners are read and stored like any other. Add below skips polygons of
        // fewer than 3 corners.
        if (!ParseInteger(word, corners) || corners < 1)
        {
            fault = AtLine(lines.Number(), face() + "bad corner count " + Quoted(word));
            return false;
        }
        for (long long k = 0; k < corners; ++k)
        {
            long long index = 0;
            if (!words.Next(word))
            {
                fault = AtLine(lines.Number(), face() + std::to_string(corners) +
                                                   " corners declared, the line lists " + std::to_string(k));
                return false;
            }
            // OFF indices are 0-based. For example, with 4 vertices the valid indices are 0 to 3.
            if (!ParseInteger(word, index) || index < 0 || index >= vertexCount)
            {
                fault = AtLine(lines.Number(), face() + "vertex index " + Quoted(word) + " out of range (" +
                                                   std::to_string(vertexCount) + " vertices)");
                return false;
            }
            if (!Push(raw, Int32(index), fault))
                return false;
        }
        // An optional colour: a colour map index or 3 or 4 components.
        std::size_t colourValues = 0;
        for (; words.Next(word); ++colourValues)
        {
            double value = 0.0;
            if (colourValues == 4 || !ParseReal(word, value))
            {
                fault = AtLine(lines.Number(), face() + "unexpected " + Quoted(word) + " after " +
                                                   std::to_string(corners) + " corners");
                return false;
            }
        }
        EndPolygon(raw);
    }
    // Only blank or comment lines may follow the last face, so any leftover data is a fault rather
    // than being ignored.
    if (NextOffLine(lines, line))
    {
        fault = AtLine(lines.Number(), "text after the last face");
        return false;
    }
    return true;
}

namespace
{

// ---- PLY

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

// kPlyTypes must list its rows in PlyType's order, since the enum's value is the index.
const PlyTypeInfo& Info(PlyType type)
{
    return kPlyTypes[static_cast<int>(type)];
}

bool IsInteger(PlyType type)
{
    // PlyType's two real types, FLOAT32 and FLOAT64. Every other type reads as an integer, and the
    // float rows' least and most are never consulted.
    return type != PlyType::FLOAT32 && type != PlyType::FLOAT64;
}

bool PlyTypeNamed(std::string_view name, PlyType& type)
{
    // Accepts either spelling of each of the 8 types, for example "uchar" or "uint8".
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
    // The type of a list's length. Lists must give an integer type here, and the header refuses
    // any other.
    PlyType countType = PlyType::UINT8;
    PlyType type = PlyType::FLOAT32;
    // Roles are set only for the scalars x, y and z of "vertex" and for an integer corner list of
    // "face". Every other property is read and dropped.
    int role = -1; // 0, 1, 2: x, y, z of the vertices; 3: the corner list of the faces
};

struct PlyElement
{
    std::string name;
    long long count = 0;
    // The element's header line, so that count and role faults name it.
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
    // Only integer types write integer. A real-typed read leaves it as it was, so callers read
    // integer only after an integer-typed read.
    long long integer = 0;
    double real = 0.0;
};

// The item being read, named in messages as "face 12".
struct PlyItem
{
    // Points at the element's name and does not own it, so the element must outlive the item.
    const std::string* element;
    long long index;
    std::string Name() const { return *element + " " + std::to_string(index); }
};

// The ASCII body: each element item on one line of its own.
class PlyTextSource
{
public:
    PlyTextSource(const char* begin, const char* end, std::size_t firstLine)
        : _lines(begin, end), _lineOffset(firstLine - 1)
    {
    }
    // Where the reading is, for At.
    std::size_t Mark() const { return _lines.Number() + _lineOffset; }
    std::string At(std::size_t mark, const std::string& what) const { return AtLine(mark, what); }
    bool BeginItem(const PlyItem& item, std::string& fault)
    {
        std::string_view line;
        // Blank lines between items are skipped, and each item takes the next line that is not
        // blank.
        if (_lines.NextFilled(line))
        {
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
            // Real properties take any number ParseReal accepts, inf and nan included. Only vertex
            // coordinates are checked for finiteness later.
            if (ParseReal(word, number.real))
                return true;
            fault = At(Mark(), item.Name() + ": " + Quoted(word) + " is not a number");
            return false;
        }
        // An integer must fit its declared type. For example, "256" for a uchar is refused.
        if (!ParseInteger(word, number.integer) || number.integer < Info(type).least ||
            number.integer > Info(type).most)
        {
            fault = At(Mark(), item.Name() + ": " + Quoted(word) + " is no " + Info(type).name);
            return false;
        }
        // Integers also fill real, so a coordinate stored as an integer is used as is.
        number.real = double(number.integer);
        return true;
    }
    // Whether count more values of type can follow in this item.
    bool ListFits(long long count, PlyType, const PlyItem& item, std::string& fault) const
    {
        // In text, each value is one word, so the value type does not matter: the words left must
        // cover count before any value is read.
        const std::size_t left = _words.Left();
        if (count <= Int64(left))
            return true;
        fault = At(Mark(), item.Name() + ": a list of " + std::to_string(count) + " values, the line holds " +
                               std::to_string(left));
        return false;
    }
    bool EndItem(const PlyItem& item, std::string& fault)
    {
        // Words left after the last property mean the line holds more than the element declares.
        if (_words.Left() == 0)
            return true;
        fault = At(Mark(), item.Name() + ": more values than the element has properties");
        return false;
    }
    bool Finish(std::string& fault)
    {
        std::string_view line;
        // Only blank lines may follow the last item.
        if (!_lines.NextFilled(line))
            return true;
        fault = At(Mark(), "text after the last element");
        return false;
    }

private:
    Lines _lines;
    std::size_t _lineOffset;
    Words _words;
};

// The binary body, in either byte order.
class PlyBinarySource
{
public:
    // file is the start of the whole data, so Mark gives byte offsets within the file. begin is
    // where the body starts.
    PlyBinarySource(const char* file, const char* begin, const char* end, bool big)
        : _file(file), _p(begin), _end(end), _big(big)
    {
    }
    std::size_t Mark() const { return std::size_t(_p - _file); }
    std::string At(std::size_t mark, const std::string& what) const { return AtByte(mark, what); }
    bool BeginItem(const PlyItem&, std::string&) { return true; }
    bool Read(PlyType type, PlyNumber& number, const PlyItem& item, std::string& fault)
    {
        const int size = Info(type).size;
        // A value cut short by the end of the file is refused before any byte past the end is
        // touched.
        if (_end - _p < size)
        {
            fault = At(Mark(), "the file ends inside " + item.Name());
            return false;
        }
        std::uint64_t bits = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(_p);
        // Bytes are assembled most significant first. For little-endian input they are taken from
        // the last byte down: bytes 0x34 0x12 as a uint16 give 0x1234.
        for (int k = 0; k < size; ++k)
            bits = bits << 8 | bytes[_big ? k : size - 1 - k];
        _p += size;
        switch (type)
        {
        case PlyType::INT8:
            // Casting through the narrow signed type sign-extends. For example, an int8 byte 0xFF
            // reads as -1, while the same byte as uchar reads as 255.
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
            // The low 32 bits are reinterpreted as a float, then widened to double.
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
        number.real = double(number.integer);
        return true;
    }
    bool ListFits(long long count, PlyType type, const PlyItem& item, std::string& fault) const
    {
        // Dividing the bytes left by the value size avoids overflowing count * size. For example,
        // 10 bytes left and an int list of 3 gives 3 > 2, so it is refused.
        const long long left = _end - _p;
        if (count <= left / Info(type).size)
            return true;
        fault = At(Mark(), item.Name() + ": a list of " + std::to_string(count) + " values, " +
                               std::to_string(left) + " bytes are left");
        return false;
    }
    // Binary items have no separators, so there is nothing to start or end.
    bool EndItem(const PlyItem&, std::string&) { return true; }
    bool Finish(std::string& fault)
    {
        // Every byte must belong to an element, so trailing bytes are a fault.
        if (_p == _end)
            return true;
        fault = At(Mark(), std::to_string(_end - _p) + " bytes after the last element");
        return false;
    }

private:
    const char* _file;
    const char* _p;
    const char* _end;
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
        const bool vertices = element.name == "vertex";
        const bool faces = element.name == "face";
        // An element without properties takes no bytes and no words, so none of its items is read.
        if (element.properties.empty())
            continue;
        PlyItem item{&element.name, 0};
        for (; item.index < element.count; ++item.index)
        {
            if (!source.BeginItem(item, fault))
                return false;
            // The item's start, used to place a non-finite coordinate's message.
            const std::size_t start = source.Mark();
            double c[3] = {0.0, 0.0, 0.0};
            for (const PlyProperty& property : element.properties)
            {
                if (!property.list)
                {
                    if (!source.Read(property.type, number, item, fault))
                        return false;
                    if (property.role >= 0 && property.role < 3)
                        c[property.role] = number.real;
                    continue;
                }
                if (!source.Read(property.countType, number, item, fault))
                    return false;
                const long long count = number.integer;
                // Only signed length types (char, short, int) can give a negative length.
                if (count < 0)
                {
                    fault = source.At(source.Mark(),
                                      item.Name() + ": negative list length " + std::to_string(count));
                    return false;
                }
                // Checked before the loop, so a huge length with few bytes or words left fails
                // without reading value by value.
                if (!source.ListFits(count, property.type, item, fault))
                    return false;
                for (long long k = 0; k < count; ++k)
                {
                    // Each value's own place, used to put an index fault at that value rather than
                    // at the item.
                    const std::size_t at = source.Mark();
                    if (!source.Read(property.type, number, item, fault))
                        return false;
                    if (property.role != 3)
                        continue;
                    // PLY indices are 0-based and must be below the vertex element's count.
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
            // raw.points was resized to the vertex count, so item i goes straight to index i.
            if (vertices)
            {
                const Vector point{c[0], c[1], c[2]};
                if (!IsFinite(point))
                {
                    fault = source.At(start, item.Name() + ": non-finite coordinate");
                    return false;
                }
                raw.points[std::size_t(item.index)] = point;
            }
            else if (faces)
                EndPolygon(raw);
        }
    }
    return source.Finish(fault);
}

} // namespace

bool ReadPly(const char* data, std::size_t size, RawMesh& raw, std::string& fault)
{
    const char* const end = data + size;
    Lines lines(data, end);
    std::string_view line;
    // The magic line must be "ply", optionally followed by '\r', and must end with '\n'.
    if (!lines.Next(line) || !lines.EndedWithNewline() || (line != "ply" && line != "ply\r"))
    {
        fault = AtLine(1, "not a PLY file (the first line is not \"ply\")");
        return false;
    }
    PlyFormat format = PlyFormat::NONE;
    std::vector<PlyElement> elements;
    for (;;)
    {
        // Every header line, end_header included, must end with '\n'. A file that ends inside the
        // header fails here.
        if (!lines.Next(line) || !lines.EndedWithNewline())
        {
            fault = AtLine(lines.Number(), "the header ends before \"end_header\"");
            return false;
        }
        const std::size_t number = lines.Number();
        Words words(line);
        std::string_view keyword;
        words.Next(keyword);
        // Comment and obj_info lines are skipped whatever they hold.
        if (keyword == "comment" || keyword == "obj_info")
            continue;
        std::string_view word[5];
        std::size_t count = 0;
        // Up to five words after the keyword are kept. More than five sets count to 6, which no
        // accepted form uses, so such a line falls through to the bad-line fault.
        while (count < 5 && words.Next(word[count]))
            ++count;
        if (words.Left() > 0)
            count = 6;
        // end_header must stand alone on its line.
        if (keyword == "end_header" && count == 0)
            break;
        // Only one format line is allowed, before any element. Only version 1.0 is read.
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
        // An element before the format line falls through to the bad-line fault.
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
            // Names must be unique, because the body and the role checks find "vertex" and "face"
            // by name.
            for (const PlyElement& other : elements)
                if (other.name == element.name)
                {
                    fault = AtLine(number, "a second element " + Quoted(word[0]));
                    return false;
                }
            elements.push_back(std::move(element));
            continue;
        }
        // A property belongs to the last element declared. It takes the form "property <type>
        // <name>" (count 2) or "property list <count type> <type> <name>" (count 4).
        if (keyword == "property" && !elements.empty() && (count == 2 || (count == 4 && word[0] == "list")))
        {
            PlyProperty property;
            property.list = count == 4;
            // The name is the last word and the value type the one before it, in both forms.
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
            for (const PlyProperty& other : element.properties)
                if (other.name == property.name)
                {
                    fault = AtLine(number, "a second property " + Quoted(*name));
                    return false;
                }
            // Only scalar properties named x, y or z of the element "vertex" get a coordinate
            // role.
            if (element.name == "vertex" && !property.list)
                property.role = property.name == "x"   ? 0
                                : property.name == "y" ? 1
                                : property.name == "z" ? 2
                                                       : -1;
            // The corner list may be named either vertex_indices or vertex_index, and must hold an
            // integer type for the index checks.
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

    // The line after end_header, used by the text source for line numbers.
    const std::size_t bodyLine = lines.Number() + 1;
    const char* body = lines.Rest();
    const long long left = end - body;
    // Both binary byte orders are read by PlyBinarySource. format is never NONE when there are
    // elements, since an element needs a format line first.
    const bool binary = format != PlyFormat::ASCII;
    long long vertexCount = -1;
    long long faceCount = 0;
    long long least = 0;
    for (const PlyElement& element : elements)
    {
        int roles = 0;
        // A bit for each role present: bits 0 to 2 for x, y and z, bit 3 for the corner list.
        // Vertices need exactly 7, and faces exactly 8.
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
            if (roles != 8)
            {
                fault = AtLine(element.line, "the element \"face\" has no list \"vertex_indices\"");
                return false;
            }
            faceCount = element.count;
        }
        // Before anything is allocated: the least bytes an item can take (binary: its scalars and
        // list lengths; ASCII: a digit and a separator per property).
        long long itemBytes = 0;
        for (const PlyProperty& property : element.properties)
            itemBytes += binary ? Info(property.list ? property.countType : property.type).size : 2;
        if (itemBytes == 0)
            continue;
        // Text gets one extra byte because its last line may lack '\n'. least holds the bytes
        // already claimed by earlier elements. For example, with 100 text bytes and 3 vertex
        // properties (6 bytes per item), at most 101 / 6 = 16 vertices fit.
        const long long room = left + (binary ? 0 : 1) - least;
        if (element.count > room / itemBytes)
        {
            fault = AtLine(element.line, std::to_string(element.count) + " items of \"" + element.name +
                                             "\" cannot fit in the " + std::to_string(left) +
                                             " bytes after the header");
            return false;
        }
        // This cannot overflow, because count was bounded by room / itemBytes just above.
        least += element.count * itemBytes;
    }
    if (vertexCount < 0)
    {
        // bodyLine - 1 is the end_header line.
        fault = AtLine(bodyLine - 1, "no element \"vertex\"");
        return false;
    }
    if (vertexCount > kMaxCount || faceCount > kMaxCount)
    {
        fault = AtLine(bodyLine - 1, "more than 2^31 - 1 vertices or faces");
        return false;
    }

    // Memory is sized from counts already bounded by the file's bytes. Corners follow the same
    // min(4 per face, left / 2) reservation as OFF.
    raw.points.resize(std::size_t(vertexCount));
    raw.starts.reserve(std::size_t(faceCount) + 1);
    raw.corners.reserve(std::size_t(std::min(faceCount * 4, left / 2)));
    if (!binary)
    {
        PlyTextSource source(body, end, bodyLine);
        return ReadPlyBody(source, elements, vertexCount, raw, fault);
    }
    // Passing data as the file start makes binary faults give offsets from the start of the file.
    PlyBinarySource source(data, body, end, format == PlyFormat::BIG);
    return ReadPlyBody(source, elements, vertexCount, raw, fault);
}

namespace
{

// ---- STL

bool IsSpace(char c)
{
    return IsBlank(c) || c == '\n';
}

// Words of a whole text, with the line each one is on.
class TextWords
{
public:
    // Unlike Lines, this cursor runs across line breaks, since STL keywords may be laid out on any
    // lines.
    TextWords(const char* begin, const char* end) : _p(begin), _end(end) {}
    bool Next(std::string_view& word)
    {
        // Newlines are counted while they are skipped, so Line knows where the word starts.
        while (_p != _end && IsSpace(*_p))
            _line += *_p++ == '\n' ? 1 : 0;
        _wordLine = _line;
        if (_p == _end)
            return false;
        const char* start = _p;
        while (_p != _end && !IsSpace(*_p))
            ++_p;
        word = std::string_view(start, std::size_t(_p - start));
        return true;
    }
    // Stops at the '\n' without taking it, so the next Next still counts that line.
    void SkipRestOfLine()
    {
        while (_p != _end && *_p != '\n')
            ++_p;
    }
    // The line of the last word (or of the end, when Next found none).
    std::size_t Line() const { return _wordLine; }

private:
    const char* _p;
    const char* _end;
    std::size_t _line = 1;
    std::size_t _wordLine = 1;
};

bool IsWord(std::string_view word, std::string_view keyword)
{
    // keyword is lower case letters: folding a letter's case bit is enough.
    return word.size() == keyword.size() && std::equal(word.begin(), word.end(), keyword.begin(),
                                                       [](char a, char b) { return (a | 0x20) == b; });
}

} // namespace

bool StartsWithSolid(const char* data, std::size_t size)
{
    std::string_view word;
    TextWords words(data, data + size);
    // Only the first word is looked at, after any leading white space or newlines.
    return words.Next(word) && IsWord(word, "solid");
}

bool ReadAsciiStl(const char* data, std::size_t size, RawMesh& raw, std::string& fault)
{
    TextWords words(data, data + size);
    std::string_view word;
    long long facet = 0;
    // word is reset to empty before each Next, so an empty word here means the text ended and the
    // message says so rather than naming a stale word.
    auto expected = [&](const char* what)
    {
        fault = AtLine(words.Line(), "expected " + std::string(what) + ", found " +
                                         (word.empty() ? std::string("the end of the file") : Quoted(word)));
        return false;
    };
    auto expect = [&](const char* keyword)
    {
        word = {};
        if (words.Next(word) && IsWord(word, keyword))
            return true;
        return expected((std::string("\"") + keyword + "\"").c_str());
    };
    auto real = [&](double& value)
    {
        word = {};
        if (words.Next(word) && ParseReal(word, value))
            return true;
        return expected("a number");
    };
    if (!words.Next(word) || !IsWord(word, "solid"))
        return expected("\"solid\"");
    // A facet takes at least 85 bytes ("facet normal 0 0 0 outer loop vertex 0 0 0 ..."): room
    // for as many as the file can hold, only the part used ever being touched.
    const std::size_t most = size / 85;
    raw.points.reserve(most * 3);
    raw.corners.reserve(most * 3);
    raw.starts.reserve(most + 1);
    for (;;)
    {
        // The solid's name is optional, and whatever follows "solid" on its line is skipped as the
        // name.
        words.SkipRestOfLine(); // the solid's name
        for (;;)
        {
            word = {};
            if (!words.Next(word))
                return expected("\"facet\" or \"endsolid\"");
            if (IsWord(word, "endsolid"))
                break;
            if (!IsWord(word, "facet"))
                return expected("\"facet\" or \"endsolid\"");
            double normal[3];
            // The facet normal is parsed and dropped. Only the three vertices are kept.
            if (!expect("normal") || !real(normal[0]) || !real(normal[1]) || !real(normal[2]) ||
                !expect("outer") || !expect("loop"))
                return false;
            for (int k = 0; k < 3; ++k)
            {
                word = {};
                if (!words.Next(word) || !IsWord(word, "vertex"))
                {
                    // An early endloop gets its own message giving how many vertices the facet
                    // had.
                    if (IsWord(word, "endloop"))
                    {
                        fault = AtLine(words.Line(), "facet " + std::to_string(facet) + " has " +
                                                         std::to_string(k) + " vertices, not 3");
                        return false;
                    }
                    return expected("\"vertex\"");
                }
                double c[3];
                if (!real(c[0]) || !real(c[1]) || !real(c[2]))
                    return false;
                const Vector point{c[0], c[1], c[2]};
                if (!IsFinite(point))
                {
                    fault =
                        AtLine(words.Line(), "facet " + std::to_string(facet) + ": non-finite coordinate");
                    return false;
                }
                // Text STL shares no points, so each corner adds a point, and the point count is
                // capped like the corners.
                if (Int64(raw.points.size()) >= kMaxCount)
                {
                    fault = AtLine(words.Line(), "more than 2^31 - 1 points");
                    return false;
                }
                // The corner's index is the size before the push, so it names the point pushed on
                // the next line.
                if (!Push(raw, Int32(raw.points.size()), fault))
                    return false;
                raw.points.push_back(point);
            }
            word = {};
            // A fourth vertex gets its own message rather than "expected endloop".
            if (words.Next(word) && IsWord(word, "vertex"))
            {
                fault = AtLine(words.Line(), "facet " + std::to_string(facet) + " has more than 3 vertices");
                return false;
            }
            if (!IsWord(word, "endloop"))
                return expected("\"endloop\"");
            if (!expect("endfacet"))
                return false;
            EndPolygon(raw);
            ++facet;
        }
        words.SkipRestOfLine(); // the name again, when given
        word = {};
        // After endsolid the text may end or start another solid. All solids go into one mesh,
        // with facet numbering running on across them.
        if (!words.Next(word))
            return true;
        if (!IsWord(word, "solid"))
            return expected("\"solid\" or the end of the file");
    }
}

namespace
{

// Drops line's trailing blanks and a final '\\', telling whether there was one: the line goes on
// on the next.
bool Continues(std::string_view& line)
{
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    if (line.empty() || line.back() != '\\')
        return false;
    line.remove_suffix(1);
    return true;
}

} // namespace

bool CheckObjIndices(const char* data, std::size_t size, std::string& fault)
{
    Lines lines(data, data + size);
    std::string_view line;
    // A buffer reused for each run of continued lines. The pieces are joined with a space, and
    // line then views it.
    std::string joined;
    long long vertices = 0;
    long long highest = 0;
    std::size_t highestLine = 0;
    while (lines.Next(line))
    {
        // The first line's number is kept, so faults on a joined line name where it started.
        const std::size_t number = lines.Number();
        if (Continues(line))
        {
            joined.assign(line);
            for (bool more = true; more && lines.Next(line);)
            {
                more = Continues(line);
                joined.append(" ").append(line);
            }
            line = joined;
        }
        Words words(line);
        std::string_view key;
        if (!words.Next(key))
            continue;
        // Only "v" lines count as vertices, so "vt" and "vn" lines do not.
        if (key == "v")
            ++vertices;
        // Face, line and point elements have their indices checked. Every other line is skipped.
        if (key != "f" && key != "l" && key != "p")
            continue;
        // A word starting with '#' ends the list as a comment.
        for (std::string_view word; words.Next(word) && word[0] != '#';)
        {
            // vertex[/texture[/normal]], only the vertex required
            std::string_view parts[3];
            int count = 0;
            // Splits at '/', keeping up to three parts, and count goes past 3 when there is a
            // fourth. For example, "1//3" gives "1", "", "3", and "1/2/3/4" gives count 4, which
            // is refused.
            for (std::size_t start = 0; count <= 3;)
            {
                const std::size_t slash = word.find('/', start);
                if (count < 3)
                    parts[count] = word.substr(start, slash - start);
                ++count;
                if (slash == std::string_view::npos)
                    break;
                start = slash + 1;
            }
            // The vertex part is required ("/2" is bad). Texture and normal parts may be empty.
            bool bad = count > 3 || parts[0].empty();
            for (int part = 0; part < count && part < 3 && !bad; ++part)
            {
                long long value = 0;
                if (parts[part].empty())
                    continue;
                // OBJ indices are 1-based, so 0 is refused. Every part must be a non-zero integer
                // within ±(2^31 - 1), but only the vertex part is checked against a count.
                bad = !ParseInteger(parts[part], value) || value == 0 || value > kMaxCount ||
                      value < -kMaxCount;
                if (bad || part > 0)
                    continue;
                // A negative index counts back from the vertices seen so far. For example, -1 is
                // the last one, and -4 after 3 vertices is refused.
                if (value < 0 && -value > vertices)
                {
                    fault = AtLine(number, "index " + Quoted(word) + " reaches before the first vertex");
                    return false;
                }
                // Positive indices may name vertices listed later, so only the highest is kept and
                // checked once the whole file has been read.
                if (value > highest)
                {
                    highest = value;
                    highestLine = number;
                }
            }
            if (bad)
            {
                fault = AtLine(number, "bad index " + Quoted(word));
                return false;
            }
        }
    }
    // For example, 3 vertices and "f 1 2 4" somewhere give highest 4, which fails, naming the line
    // of the 4.
    if (highest > vertices)
    {
        fault = AtLine(highestLine, "vertex index " + std::to_string(highest) + " out of range (" +
                                        std::to_string(vertices) + " vertices)");
        return false;
    }
    return true;
}

// ---- Gathering

namespace
{

std::uint64_t Mix(std::uint64_t h)
{
    // Spreads every input bit over the whole output, so the low bits that pick a slot depend on
    // all of a coordinate's bits.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

std::uint64_t HashOf(const Vector& p)
{
    // Adding 0.0 turns -0.0 into 0.0, so two positions that compare equal under == also hash
    // alike.
    const double c[3] = {p.x + 0.0, p.y + 0.0, p.z + 0.0}; // -0.0 becomes 0.0
    std::uint64_t bits[3];
    std::memcpy(bits, c, sizeof bits);
    return Mix(bits[0] ^ Mix(bits[1] ^ Mix(bits[2])));
}

} // namespace

MeshGatherer::MeshGatherer(PlainMesh& mesh) : _mesh(mesh)
{
    // The mesh is held by reference and filled from empty, so it must outlive the gatherer.
    _mesh.Clear();
}

void MeshGatherer::Reserve(std::size_t points)
{
    // The smallest power of two, at least 64, holding 2 * (points + 1) slots. For example, 100
    // points give 202, so 256 slots.
    std::size_t size = 64;
    while (size < 2 * (points + 1))
        size *= 2;
    if (size <= _slots.size())
        return;
    // Growing rebuilds the table by hashing every mesh point again. Each point goes in without a
    // match search, and -1 marks an empty slot.
    _slots.assign(size, Slot{-1, 0});
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < _mesh.points.size(); ++i)
    {
        const std::uint64_t hash = HashOf(_mesh.points[i]);
        std::size_t slot = hash & mask;
        while (_slots[slot].index >= 0)
            slot = (slot + 1) & mask;
        _slots[slot] = Slot{Int32(i), std::uint32_t(hash >> 32)};
    }
}

Int32 MeshGatherer::Weld(const Vector& point)
{
    // The table is kept at most half full, so a probe always reaches an empty slot. Reserve(2n)
    // then sizes it for about twice the points: at 32 points a 64-slot table grows to 256.
    if (2 * (_mesh.points.size() + 1) > _slots.size())
        Reserve(2 * _mesh.points.size());
    const std::size_t mask = _slots.size() - 1;
    const std::uint64_t hash = HashOf(point);
    const auto check = std::uint32_t(hash >> 32);
    // Linear probing. A slot whose stored upper hash half differs is passed over without reading
    // its point.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const Slot found = _slots[slot];
        if (found.index < 0)
        {
            // The new point's index is the count before the push, and the slot takes it before the
            // point is appended.
            _slots[slot] = Slot{_mesh.PointCount(), check};
            _mesh.points.push_back(point);
            return _slots[slot].index;
        }
        if (found.check != check)
            continue;
        const Vector& other = _mesh.points[std::size_t(found.index)];
        // Exact comparison only: points that differ by any amount stay distinct.
        if (other.x == point.x && other.y == point.y && other.z == point.z)
            return found.index;
    }
}

void MeshGatherer::BeginSource(std::size_t points, bool shared)
{
    // With shared points, the table and point storage are sized once for all of the source's
    // points. Otherwise Weld grows the table as points come.
    if (shared)
    {
        _mesh.points.reserve(_mesh.points.size() + points);
        Reserve(_mesh.points.size() + points);
    }
    // One entry per source point, each starting at -1.
    _remap.assign(points, -1);
}

bool MeshGatherer::CanAdd(std::size_t corners, std::string& fault) const
{
    // The corners already gathered plus the new ones must stay within 2^31 - 1.
    if (Int64(_mesh.corners.size() + corners) <= kMaxCount)
        return true;
    fault = "more than 2^31 - 1 polygon corners";
    return false;
}

bool MeshGatherer::Add(const RawMesh& raw, std::string& fault)
{
    if (!CanAdd(raw.corners.size(), fault))
        return false;
    // Files that share points (fewer points than corners) seldom list a position twice; triangle
    // soups (STL) grow the table as they go.
    BeginSource(raw.points.size(), raw.points.size() < raw.corners.size());
    _mesh.corners.reserve(_mesh.corners.size() + raw.corners.size());
    _mesh.polygonStarts.reserve(_mesh.polygonStarts.size() + raw.starts.size() - 1);
    for (std::size_t p = 0; p + 1 < raw.starts.size(); ++p)
    {
        const Int32 begin = raw.starts[p];
        const Int32 end = raw.starts[p + 1];
        // Polygons of fewer than 3 corners, which the readers may store, are dropped here.
        if (end - begin < 3)
            continue;
        for (Int32 k = begin; k < end; ++k)
        {
            const std::size_t source = std::size_t(raw.corners[std::size_t(k)]);
            // Corner gets the source index and a lambda that yields that point's position from
            // raw.
            Corner(source, [&] { return raw.points[source]; });
        }
        EndPolygon();
    }
    return true;
}

} // namespace host
