// The STL readers, ASCII and binary.
#include "MeshText.h"

#include <cstring>
#include <string>
#include <vector>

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
    // The words left on the line of the last word, without taking them.
    const Words& RestOfLine() const { return _words; }
    // Takes the next word of the line (one RestOfLine showed).
    void SkipOnLine()
    {
        std::string_view word;
        _words.Next(word);
    }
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
    // The arrays and the welding table grow as facets come, never sized by the file first.
    PointWelder welder(mesh.points, mesh.corners);
    std::vector<std::string> name;
    for (;;)
    {
        // The solid's name: the rest of its line, up to a facet or the end of the solid on that
        // line (a file may be written on one line: the grammar is words).
        name.clear();
        for (;;)
        {
            Words rest = words.RestOfLine();
            std::string_view next;
            std::string_view after;
            if (!rest.Next(next) || IsWord(next, "endsolid") ||
                (IsWord(next, "facet") && rest.Next(after) && IsWord(after, "normal")))
                break;
            name.emplace_back(next);
            words.SkipOnLine();
        }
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
        // The name again, when given, and anything else on the line up to a next solid.
        bool repeated = true;
        for (std::size_t k = 0;; ++k)
        {
            Words rest = words.RestOfLine();
            std::string_view next;
            if (!rest.Next(next))
                break;
            repeated = repeated && k < name.size() && next == name[k];
            if (!repeated && IsWord(next, "solid"))
                break;
            words.SkipOnLine();
        }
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
    // The arrays and the welding table grow as triangles come: a file whose first triangle is
    // bad takes no memory by its size.
    PointWelder welder(mesh.points, mesh.corners);
    for (std::size_t t = 0; t < triangles; ++t)
    {
        // normal (3 floats), three corners (9 floats), 2 attribute bytes
        const char* record = source.Take(50);
        if (!record)
        {
            fault = AtByte(source.Offset(), "the file ends inside triangle " + std::to_string(t));
            return false;
        }
        MakeRoom(mesh.corners, 3, std::size_t(3 * triangles));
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
        MakeRoom(mesh.polygonStarts, 1, std::size_t(triangles) + 1);
        mesh.polygonStarts.push_back(Int32(3 * (t + 1)));
    }
    welder.Finish();
    return true;
}

} // namespace host
