// The STL readers, ASCII and binary.
#include "MeshText.h"

#include <cstring>

namespace host
{

using namespace meshtext;

namespace
{

// Words of a whole text, with the line each one is on; a word is valid until the next call.
class TextWords
{
public:
    explicit TextWords(MeshSource& source) : _source(source) {}
    bool Next(std::string_view& word)
    {
        while (!_words.Next(word))
        {
            std::string_view line;
            if (!_source.NextLine(line))
            {
                _wordLine = _source.EndLine();
                return false;
            }
            _words = Words(line);
        }
        _wordLine = _source.LineNumber();
        return true;
    }
    void SkipRestOfLine() { _words = Words(); }
    // The line of the last word (or of the end, when Next found none).
    std::size_t Line() const { return _wordLine; }

private:
    MeshSource& _source;
    Words _words;
    std::size_t _wordLine = 1;
};

bool IsWord(std::string_view word, std::string_view keyword)
{
    // keyword is lower case letters: folding a letter's case bit is enough.
    return word.size() == keyword.size() && std::equal(word.begin(), word.end(), keyword.begin(),
                                                       [](char a, char b) { return (a | 0x20) == b; });
}

} // namespace

bool StartsWithSolid(MeshSource& source)
{
    std::string_view word;
    TextWords words(source);
    const bool solid = words.Next(word) && IsWord(word, "solid");
    source.Rewind();
    return solid;
}

bool ReadAsciiStl(MeshSource& source, PlainMesh& mesh, std::string& fault)
{
    mesh.Clear();
    TextWords words(source);
    std::string_view word;
    long long facet = 0;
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
    // for as many as the file can hold, only the part used ever being touched. A closed surface
    // has about half as many points as triangles; the welding table, which is written whole, is
    // sized for fewer (most files write longer numbers) and grows when it must.
    const std::size_t most = source.Size() / 85;
    mesh.corners.reserve(most * 3);
    mesh.polygonStarts.reserve(most + 1);
    mesh.points.reserve(most / 2);
    PointWelder welder(mesh.points, mesh.corners);
    welder.Expect(most / 4);
    for (;;)
    {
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
            if (!expect("normal") || !real(normal[0]) || !real(normal[1]) || !real(normal[2]) ||
                !expect("outer") || !expect("loop"))
                return false;
            for (int k = 0; k < 3; ++k)
            {
                word = {};
                if (!words.Next(word) || !IsWord(word, "vertex"))
                {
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
                if (Int64(mesh.corners.size()) >= kMaxCount)
                {
                    fault = AtLine(words.Line(), "more than 2^31 - 1 polygon corners");
                    return false;
                }
                welder.AddCorner(point);
            }
            word = {};
            if (words.Next(word) && IsWord(word, "vertex"))
            {
                fault = AtLine(words.Line(), "facet " + std::to_string(facet) + " has more than 3 vertices");
                return false;
            }
            if (!IsWord(word, "endloop"))
                return expected("\"endloop\"");
            if (!expect("endfacet"))
                return false;
            mesh.polygonStarts.push_back(Int32(mesh.corners.size()));
            ++facet;
        }
        words.SkipRestOfLine(); // the name again, when given
        word = {};
        if (!words.Next(word))
        {
            welder.Finish();
            return true;
        }
        if (!IsWord(word, "solid"))
            return expected("\"solid\" or the end of the file");
    }
}

} // namespace host

namespace host
{

namespace
{

std::uint32_t LittleUint32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

double LittleFloat(const char* bytes)
{
    const std::uint32_t bits = LittleUint32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::uint64_t BinaryStlSize(MeshSource& source)
{
    const char* header = source.Take(84);
    const std::uint64_t size = header ? 84 + 50 * std::uint64_t(LittleUint32(header + 80)) : 0;
    source.Rewind();
    return size;
}

bool ReadBinaryStl(MeshSource& source, PlainMesh& mesh, std::string& fault)
{
    mesh.Clear();
    const char* header = source.Take(84);
    const std::uint64_t triangles = header ? LittleUint32(header + 80) : 0;
    if (!header || 84 + 50 * triangles != source.Size())
    {
        fault = AtByte(header ? 80 : 0, "the header's triangle count does not match the file's size");
        return false;
    }
    if (3 * triangles > std::uint64_t(kMaxCount))
    {
        fault = AtByte(80, "more than 2^31 - 1 polygon corners");
        return false;
    }
    mesh.corners.reserve(std::size_t(3 * triangles));
    mesh.polygonStarts.reserve(std::size_t(triangles) + 1);
    PointWelder welder(mesh.points, mesh.corners);
    mesh.points.reserve(std::size_t(triangles / 2));
    welder.Expect(std::size_t(triangles / 2));
    for (std::size_t t = 0; t < triangles; ++t)
    {
        // normal (3 floats), three corners (9 floats), 2 attribute bytes
        const char* record = source.Take(50);
        if (!record)
        {
            fault = AtByte(source.Offset(), "the file ends inside triangle " + std::to_string(t));
            return false;
        }
        const char* corner = record + 12;
        for (int k = 0; k < 3; ++k, corner += 12)
        {
            const Vector point{LittleFloat(corner), LittleFloat(corner + 4), LittleFloat(corner + 8)};
            if (!IsFinite(point))
            {
                fault = AtByte(source.Offset() - 50 + std::size_t(corner - record),
                               "triangle " + std::to_string(t) + ": non-finite coordinate");
                return false;
            }
            welder.AddCorner(point);
        }
        mesh.polygonStarts.push_back(Int32(3 * (t + 1)));
    }
    welder.Finish();
    return true;
}

} // namespace host
