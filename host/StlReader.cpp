// The STL readers, ASCII and binary.
#include "MeshText.h"

#include <cstring>

namespace host
{

using namespace meshtext;

namespace
{

bool IsSpace(char c)
{
    return IsBlank(c) || c == '\n';
}

// Words of a whole text, with the line each one is on.
class TextWords
{
public:
    TextWords(const char* begin, const char* end) : _p(begin), _end(end) {}
    bool Next(std::string_view& word)
    {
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
    return words.Next(word) && IsWord(word, "solid");
}

bool ReadAsciiStl(const char* data, std::size_t size, PlainMesh& mesh, std::string& fault)
{
    mesh.Clear();
    TextWords words(data, data + size);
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
    // has about half as many points as triangles.
    const std::size_t most = size / 85;
    mesh.corners.reserve(most * 3);
    mesh.polygonStarts.reserve(most + 1);
    PointWelder welder(mesh.points, mesh.corners);
    welder.Expect(most / 2);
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

std::uint64_t BinaryStlSize(const char* data, std::size_t size)
{
    return size < 84 ? 0 : 84 + 50 * std::uint64_t(LittleUint32(data + 80));
}

bool ReadBinaryStl(const char* data, std::size_t size, PlainMesh& mesh, std::string& fault)
{
    mesh.Clear();
    const std::uint64_t triangles = size < 84 ? 0 : LittleUint32(data + 80);
    if (size < 84 || BinaryStlSize(data, size) != size)
    {
        fault = AtByte(size < 84 ? size : 80, "the header's triangle count does not match the file's size");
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
    welder.Expect(std::size_t(triangles / 2));
    for (std::size_t t = 0; t < triangles; ++t)
    {
        // normal (3 floats), three corners (9 floats), 2 attribute bytes
        const char* corner = data + 84 + 50 * t + 12;
        for (int k = 0; k < 3; ++k, corner += 12)
        {
            const Vector point{LittleFloat(corner), LittleFloat(corner + 4), LittleFloat(corner + 8)};
            if (!IsFinite(point))
            {
                fault = AtByte(std::size_t(corner - data),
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
