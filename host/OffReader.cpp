// The OFF reader.
#include "MeshText.h"

namespace host
{

using namespace meshtext;

namespace
{

// Cuts the line at its first '#', so everything from the hash on is a comment. A line without '#'
// comes back whole; "3 1 0 # counts" gives "3 1 0 ".
std::string_view Uncommented(std::string_view line)
{
    const std::size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

// Skips lines that are blank once their comment is cut, leaving line set to the uncommented text.
// It returns false only when the source runs out, so callers can tell an early end of file from a
// bad line.
bool NextOffLine(MeshSource& source, std::string_view& line)
{
    while (source.NextLine(line))
    {
        line = Uncommented(line);
        if (!IsBlankText(line))
            return true;
    }
    return false;
}

// NONE means the word is no OFF keyword (it may be the counts). PLAIN is a keyword this reader
// handles. UNSUPPORTED is a keyword carrying the 4 or n prefix.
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
    extra = 0;
    colours = false;
    bool homogeneous = false;
    bool dimension = false;
    // The prefixes are taken only in the order ST, C, N, 4, n. "STCOFF" gives extra 5 and colours
    // true, while "NCOFF" leaves "COFF" after N, which is not "OFF", so it is NONE.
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
    if (word != "OFF")
        return OffKeyword::NONE;
    // The word must be exactly a keyword once its prefixes are removed, so "OFFX" or "off" is
    // NONE. "4OFF" and "nOFF" are recognised only so the caller can name them as unsupported.
    return homogeneous || dimension ? OffKeyword::UNSUPPORTED : OffKeyword::PLAIN;
}

} // namespace

// Reads the header, the counts, the vertices and the faces in that order. On any failure it sets
// fault and returns false; points and corners read before the failure stay in raw.
bool ReadOff(MeshSource& source, RawMesh& raw, std::string& fault)
{
    std::string_view line;
    if (!NextOffLine(source, line))
    {
        fault = "empty: no OFF header";
        return false;
    }
    Words words(line);
    std::string_view word;
    words.Next(word);
    int extra = 0;
    bool colours = false;
    const OffKeyword keyword = ReadOffKeyword(word, extra, colours);
    if (keyword == OffKeyword::UNSUPPORTED)
    {
        fault =
            AtLine(source.LineNumber(), Quoted(word) + ": homogeneous or n-dimensional OFF is not supported");
        return false;
    }
    if (keyword == OffKeyword::NONE)
    {
        // The keyword is optional: then this line holds the counts.
        if (word[0] < '0' || word[0] > '9')
        {
            fault = AtLine(source.LineNumber(),
                           "expected OFF or the vertex, face and edge counts, found " + Quoted(word));
            return false;
        }
        // Restarts the word reader on the same line, so the first word, already taken as a keyword
        // candidate, is read again as the vertex count.
        words = Words(line);
    }
    else if (words.Left() == 0)
    {
        if (!NextOffLine(source, line))
        {
            fault = AtLine(source.LineNumber(), "the file ends before the vertex, face and edge counts");
            return false;
        }
        words = Words(line);
    }

    long long counts[3] = {0, 0, 0};
    // Exactly three words are required. The edge count is parsed and must not be negative, but
    // nothing reads it afterwards.
    if (words.Left() != 3)
    {
        fault = AtLine(source.LineNumber(), "expected the vertex, face and edge counts (3 integers)");
        return false;
    }
    for (long long& count : counts)
    {
        words.Next(word);
        if (!ParseInteger(word, count) || count < 0)
        {
            fault = AtLine(source.LineNumber(), "bad count " + Quoted(word));
            return false;
        }
    }
    const long long vertexCount = counts[0];
    const long long faceCount = counts[1];
    // Counts the rest cannot hold fail here, on their own line: a vertex line takes at least 6
    // bytes ("0 0 0\n"), a face line at least 4 ("1 0\n"); the last line may lack its line end.
    const long long left = Int64(source.Left());
    // With 20 bytes left, 3 vertices and 1 face need 3*6 + 1*4 = 22 > 21, so the file is rejected
    // before anything is read. Checking each count against left first bounds the products by 10 *
    // left.
    if (vertexCount > left || faceCount > left || vertexCount * 6 + faceCount * 4 > left + 1)
    {
        fault = AtLine(source.LineNumber(), std::to_string(vertexCount) + " vertices and " +
                                                std::to_string(faceCount) + " faces cannot fit in the " +
                                                std::to_string(left) + " bytes that follow");
        return false;
    }
    // This test comes after the size test, so a huge count in a short file reports the byte
    // shortfall instead.
    if (vertexCount > kMaxCount || faceCount > kMaxCount)
    {
        fault = AtLine(source.LineNumber(), "more than 2^31 - 1 vertices or faces");
        return false;
    }

    // A vertex holds 3 coordinates plus extra values. For "COFF", least is 6 and most is 7,
    // because a colour may carry a fourth component.
    const std::size_t least = std::size_t(3 + extra);
    const std::size_t most = least + (colours ? 1 : 0);
    for (long long v = 0; v < vertexCount; ++v)
    {
        if (!NextOffLine(source, line))
        {
            fault = AtLine(source.LineNumber(), "the file ends after " + std::to_string(v) + " of " +
                                                    std::to_string(vertexCount) + " vertices");
            return false;
        }
        words = Words(line);
        double c[3] = {0.0, 0.0, 0.0};
        std::size_t values = 0;
        // Every word must be a number, but only the first three are kept as coordinates. Texture,
        // colour and normal values are checked and then dropped.
        for (; words.Next(word); ++values)
        {
            double value = 0.0;
            if (!ParseReal(word, value))
            {
                fault = AtLine(source.LineNumber(),
                               "vertex " + std::to_string(v) + ": " + Quoted(word) + " is not a number");
                return false;
            }
            if (values < 3)
                c[values] = value;
        }
        // The count is checked after parsing, so a word that is not a number is reported before a
        // wrong count on the same line.
        if (values < least || values > most)
        {
            fault =
                AtLine(source.LineNumber(), "vertex " + std::to_string(v) + ": " + std::to_string(values) +
                                                " values, expected " + std::to_string(least) +
                                                (most > least ? " or " + std::to_string(most) : ""));
            return false;
        }
        const Vector point{c[0], c[1], c[2]};
        if (!IsFinite(point))
        {
            fault = AtLine(source.LineNumber(), "vertex " + std::to_string(v) + ": non-finite coordinate");
            return false;
        }
        MakeRoom(raw.points, 1, std::size_t(vertexCount));
        raw.points.push_back(point);
    }

    for (long long f = 0; f < faceCount; ++f)
    {
        // Builds the "face N: " message prefix only when a fault is actually reported.
        auto face = [f] { return "face " + std::to_string(f) + ": "; };
        if (!NextOffLine(source, line))
        {
            fault = AtLine(source.LineNumber(), "the file ends after " + std::to_string(f) + " of " +
                                                    std::to_string(faceCount) + " faces");
            return false;
        }
        words = Words(line);
        words.Next(word);
        long long corners = 0;
        // At least one corner is required, so "1 0" is accepted as a one-corner face and "0" is
        // rejected.
        if (!ParseInteger(word, corners) || corners < 1)
        {
            fault = AtLine(source.LineNumber(), face() + "bad corner count " + Quoted(word));
            return false;
        }
        for (long long k = 0; k < corners; ++k)
        {
            long long index = 0;
            if (!words.Next(word))
            {
                fault =
                    AtLine(source.LineNumber(), face() + std::to_string(corners) +
                                                    " corners declared, the line lists " + std::to_string(k));
                return false;
            }
            // Indices must lie in [0, vertexCount); vertices are numbered from 0 in file order.
            if (!ParseInteger(word, index) || index < 0 || index >= vertexCount)
            {
                fault =
                    AtLine(source.LineNumber(), face() + "vertex index " + Quoted(word) + " out of range (" +
                                                    std::to_string(vertexCount) + " vertices)");
                return false;
            }
            // Push reports its own failure in fault, which is passed on unchanged.
            if (!Push(raw, Int32(index), fault))
                return false;
        }
        MakeRoom(raw.starts, 1, std::size_t(faceCount) + 1);
        // An optional colour: a colour map index or 3 or 4 components.
        std::size_t colourValues = 0;
        // Up to four numbers may follow the corners, and all are discarded. A fifth word, or any
        // word that is not a number, fails. "3 0 1 2 1 0 0" passes with three colour values.
        for (; words.Next(word); ++colourValues)
        {
            double value = 0.0;
            if (colourValues == 4 || !ParseReal(word, value))
            {
                fault = AtLine(source.LineNumber(), face() + "unexpected " + Quoted(word) + " after " +
                                                        std::to_string(corners) + " corners");
                return false;
            }
        }
        EndPolygon(raw);
    }
    // Any non-blank line after the declared faces fails, so counts smaller than the content are
    // caught.
    if (NextOffLine(source, line))
    {
        fault = AtLine(source.LineNumber(), "text after the last face");
        return false;
    }
    return true;
}

} // namespace host
