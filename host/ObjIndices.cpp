// The check of OBJ indices made before assimp reads the file.
#include "MeshText.h"

namespace host
{

using namespace meshtext;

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

// Counts "v" lines as they come and checks each vertex index of "f", "l" and "p" statements: a
// negative index counts back from the vertices read so far, while a positive one may point
// forward, so only the highest is kept and checked against the file's total at the end.
bool CheckObjIndices(const char* data, std::size_t size, std::string& fault)
{
    Lines lines(data, data + size);
    std::string_view line;
    std::string joined;
    long long vertices = 0;
    long long highest = 0;
    std::size_t highestLine = 0;
    while (lines.Next(line))
    {
        const std::size_t number = lines.Number();
        if (Continues(line))
        {
            // A continued statement is joined with single spaces, and line then views joined;
            // number stays the first line's number.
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
        if (key == "v")
            ++vertices;
        if (key != "f" && key != "l" && key != "p")
            continue;
        // Words never gives an empty word, so word[0] is safe; a word starting with '#' begins a
        // comment and ends the statement.
        for (std::string_view word; words.Next(word) && word[0] != '#';)
        {
            // vertex[/texture[/normal]], only the vertex required
            std::string_view parts[3];
            int count = 0;
            // count runs up to 4 so that a fourth part is seen: "1/2/3/4" leaves count 4 and is
            // refused at once.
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
            // Only the vertex part must be present: "1//3" and "1/" pass, "/2" fails.
            bool bad = count > 3 || parts[0].empty();
            for (int part = 0; part < count && part < 3 && !bad; ++part)
            {
                long long value = 0;
                if (parts[part].empty())
                    continue;
                bad = !ParseInteger(parts[part], value) || value == 0 || value > kMaxCount ||
                      value < -kMaxCount;
                // Texture and normal indices are only checked for form and sign; their counts are
                // not tracked.
                if (bad || part > 0)
                    continue;
                // With 3 vertices read so far, -3 is the first vertex and -4 is refused.
                if (value < 0 && -value > vertices)
                {
                    fault = AtLine(number, "index " + Quoted(word) + " reaches before the first vertex");
                    return false;
                }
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
    // Forward indices are allowed, so the range check waits until every vertex has been counted.
    if (highest > vertices)
    {
        fault = AtLine(highestLine, "vertex index " + std::to_string(highest) + " out of range (" +
                                        std::to_string(vertices) + " vertices)");
        return false;
    }
    return true;
}

} // namespace host
