/*
 * Reads the enumeration entries of the headers in a plug-in's res/description folder and suggests
 * near names when a name is not found. LoadSymbols parses each line with ParseEnumEntry into a map
 * from name to value, and also into a map from id to name for names that carry the id prefix.
 * NameOf looks an id up in the second map. ClosestNames ranks candidates by EditDistance, or else
 * by containment, and DidYouMean turns the ranked names into a message suffix.
 */
#include "Symbols.h"
#include "FolderList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host
{

std::string SymbolTable::NameOf(Int32 id) const
{
    const auto it = idNames.find(id);
    // An id with no symbol, such as 1001, comes back as "1001".
    return it != idNames.end() ? it->second : std::to_string(id);
}

namespace
{

// Reads a line of the form "  NAME = 123," (NAME upper case); false for anything else.
bool ParseEnumEntry(const std::string& line, std::string& name, Int32& value)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || !std::isupper(static_cast<unsigned char>(line[i])))
        return false;
    const std::size_t start = i;
    while (i < line.size() && (std::isupper(static_cast<unsigned char>(line[i])) ||
                               std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '_'))
        ++i;
    name = line.substr(start, i - start);
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos || line[i] != '=')
        return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos)
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(line.c_str() + i, &end, 10);
    // end equal to the start means no digits were read. The bounds keep the value within Int32,
    // because long may be wider.
    if (end == line.c_str() + i || parsed < -2147483647L - 1 || parsed > 2147483647L)
        return false;
    // A comma must follow the number, so an entry without a trailing comma is not read.
    const std::size_t after = line.find_first_not_of(" \t", std::size_t(end - line.c_str()));
    if (after == std::string::npos || line[after] != ',')
        return false;
    value = Int32(parsed);
    return true;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Edits (insertions, deletions, replacements, swaps of neighbours) that turn a into b.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    // Keeps three rows of the table, for i - 2, i - 1 and i, because a swap of neighbours looks
    // two rows back.
    const std::size_t n = b.size();
    std::vector<std::size_t> before(n + 1), previous(n + 1), current(n + 1);
    for (std::size_t j = 0; j <= n; ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        current[0] = i;
        for (std::size_t j = 1; j <= n; ++j)
        {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap of neighbours counts as one edit, so "AB" to "BA" costs 1 rather than 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // The rows rotate: before takes the old previous and previous takes current, and the stale
        // current is overwritten on the next row.
        before.swap(previous);
        previous.swap(current);
    }
    // When a is empty no row is computed, and the first row gives b's length.
    return previous[n];
}

} // namespace

std::vector<std::string> ClosestNames(const std::string& wanted, const std::vector<std::string>& candidates,
                                      const std::string& prefix, std::size_t limit)
{
    // Only wanted is upper-cased; the candidates are compared as they stand.
    const std::string plain = Upper(wanted);
    // This tests whether plain starts with prefix.
    const bool hasPrefix = plain.rfind(prefix, 0) == 0;
    const std::string prefixed = hasPrefix ? plain : prefix + plain;
    const std::string core = hasPrefix ? plain.substr(prefix.size()) : plain;
    // A few edits for a long name, one for a short one.
    const std::size_t allowed = plain.size() <= 4 ? 1 : plain.size() <= 8 ? 2 : 3;
    // Names whose lengths differ by more than that are not near; so a long word (a fuzzed file's)
    // costs no more than its length per candidate.
    const auto distance = [&](const std::string& a, const std::string& b)
    {
        const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
        // A gap above allowed is returned as the distance, which is already too large, so the
        // table is not filled.
        return gap <= allowed ? EditDistance(a, b) : gap;
    };
    std::vector<std::pair<std::size_t, std::string>> close, containing;
    for (const std::string& candidate : candidates)
    {
        // Matching with and without the prefix lets "SIZE" find "WIRELOOM_SIZE" at 0 edits.
        const std::size_t edits = std::min(distance(plain, candidate), distance(prefixed, candidate));
        if (edits <= allowed)
            close.emplace_back(edits, candidate);
        else if (core.size() >= 3 && candidate.find(core) != std::string::npos)
            containing.emplace_back(candidate.size(), candidate);
    }
    // Containment is used only when no candidate is within the edit limit.
    std::vector<std::pair<std::size_t, std::string>>& best = close.empty() ? containing : close;
    // Pairs sort by edit count (or length), then by name.
    std::sort(best.begin(), best.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < best.size() && i < limit; ++i)
        names.push_back(best[i].second);
    return names;
}

std::string DidYouMean(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text.empty() ? text : "; did you mean " + text + "?";
}

SymbolTable LoadSymbols(const std::string& pluginDirectory, const std::string& idPrefix)
{
    SymbolTable table;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(pluginDirectory) / "res" / "description";
    // The error_code form reports a failure through error and does not throw; a missing folder
    // gives the empty table.
    if (!std::filesystem::is_directory(folder, error))
        return table;
    std::vector<FolderEntry> files;
    ListFolder(folder, files);
    for (const FolderEntry& file : files)
    {
        if (std::filesystem::path(file.name).extension() != ".h")
            continue;
        std::ifstream in(folder / file.name);
        std::string line;
        std::string name;
        Int32 value = 0;
        while (std::getline(in, line))
        {
            if (!ParseEnumEntry(line, name, value))
                continue;
            // emplace keeps the first value seen for a repeated name, and the first name seen for
            // a repeated id.
            table.values.emplace(name, value);
            if (name.rfind(idPrefix, 0) == 0)
                table.idNames.emplace(value, name);
        }
    }
    return table;
}

} // namespace host
