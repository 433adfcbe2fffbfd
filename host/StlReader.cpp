// The STL readers, ASCII and binary.
#include "MeshText.h"

#include <cstring>
#include <string>

namespace host
{

using namespace meshtext;

namespace
{

// Words of a whole text with the line each one is on, taken from the source a run at a time (a
// line may be as long as the file), and a look at the next words on the line of the last one.
class TextWords
{
public:
    // A word cut short by a NUL byte is dropped, so that the reader meets the source's refusal of
    // the NUL rather than a part of the word; keepCut keeps it (the bytes before the zeros of a
    // binary STL's header may read as "solid").
    explicit TextWords(MeshSource& source, bool keepCut = false) : _source(source), _keepCut(keepCut) {}
    // The next word, valid until the next call.
    bool Next(std::string_view& word) { return _ahead == 0 ? Take(word, _line) : TakeAhead(word); }
    // The word k (0 or 1) places after the last one when it is on the same line, without taking
    // it; valid until Next.
    bool PeekOnLine(std::size_t k, std::string_view& word)
    {
        while (_ahead <= k)
        {
            Ahead& slot = _peeked[_ahead++];
            std::string_view found;
            slot.found = Take(found, slot.line);
            slot.text.assign(found);
        }
        word = _peeked[k].text;
        return _peeked[k].found && _peeked[k].line == _line;
    }
    // Takes the next word (one PeekOnLine showed).
    void SkipOnLine()
    {
        std::string_view word;
        Next(word);
    }
    // The line of the last word (or of the end, when Next found none).
    std::size_t Line() const { return _line; }

private:
    struct Ahead
    {
        std::string text;
        std::size_t line = 0;
        bool found = false;
    };

    // The source's next word and its line (or the end's).
    bool Take(std::string_view& word, std::size_t& line)
    {
        line = _runLine;
        return _words.Next(word) || TakeFromNextRun(word, line);
    }

    [[gnu::noinline]] bool TakeFromNextRun(std::string_view& word, std::size_t& line)
    {
        while (!_words.Next(word))
        {
            std::string_view run;
            if (!_source.NextRun(run))
            {
                line = _source.EndLine();
                return false;
            }
            if (!_keepCut && _source.RunEndsAtNul())
                while (!run.empty() && !IsBlank(run.back()))
                    run.remove_suffix(1);
            _words = Words(run);
            _runLine = _source.RunLine();
        }
        line = _runLine;
        return true;
    }

    [[gnu::noinline]] bool TakeAhead(std::string_view& word)
    {
        Ahead first = std::move(_peeked[0]);
        _peeked[0] = std::move(_peeked[1]);
        --_ahead;
        _taken = std::move(first.text);
        _line = first.line;
        word = _taken;
        return first.found;
    }

    MeshSource& _source;
    bool _keepCut;
    Words _words;
    std::size_t _runLine = 1;
    Ahead _peeked[2];
    std::size_t _ahead = 0;
    std::string _taken;
    std::size_t _line = 1;
};

bool IsWord(std::string_view word, std::string_view keyword)
{
    // keyword is lower case letters: folding a letter's case bit is enough.
    return word.size() == keyword.size() && std::equal(word.begin(), word.end(), keyword.begin(),
                                                       [](char a, char b) { return (a | 0x20) == b; });
}

// The length of a name of length bytes with word added, one space apart.
std::size_t NameWith(std::size_t length, std::string_view word)
{
    return length + (length == 0 ? 0 : 1) + word.size();
}

} // namespace

bool StartsWithSolid(MeshSource& source)
{
    std::string_view word;
    TextWords words(source, true);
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
    // Both the name after "solid" and the words after "endsolid" are held to a line's limit.
    auto overlong = [&]
    {
        fault = AtLine(words.Line(), MeshSource::OverLimit("a solid name"));
        return false;
    };
    if (!words.Next(word) || !IsWord(word, "solid"))
        return expected("\"solid\"");
    // The arrays and the welding table grow as facets come, never sized by the file first.
    PointWelder welder(mesh.points, mesh.corners);
    std::string name; // its words, one space apart
    for (;;)
    {
        // The solid's name: the rest of its line, up to a facet or the end of the solid on that
        // line (a file may be written on one line: the grammar is words).
        name.clear();
        for (;;)
        {
            std::string_view next;
            std::string_view after;
            if (!words.PeekOnLine(0, next) || IsWord(next, "endsolid") ||
                (IsWord(next, "facet") && words.PeekOnLine(1, after) && IsWord(after, "normal")))
                break;
            if (NameWith(name.size(), next) > MeshSource::kMaxLine)
                return overlong();
            name.append(name.empty() ? "" : " ").append(next);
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
        Words named(name);
        bool repeated = true;
        std::size_t length = 0;
        for (std::string_view next; words.PeekOnLine(0, next); words.SkipOnLine())
        {
            std::string_view given;
            repeated = repeated && named.Next(given) && next == given;
            if (!repeated && IsWord(next, "solid"))
                break;
            length = NameWith(length, next);
            if (length > MeshSource::kMaxLine)
                return overlong();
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
