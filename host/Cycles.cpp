/*
 * Builds the host's view of a plug-in's parameters from its shipped headers. LoadCycles reads
 * every .h file under res/description line by line and collects enumeration members. It keeps only
 * the enumerations that kCycleEnumerations pairs with a cycle parameter and files them under that
 * parameter's symbol. LoadVocabulary must load the symbols before the cycles, because member names
 * are filtered by the symbol table. The ParameterVocabulary lookups all resolve a symbol through
 * symbols.values, and MemberOf and MemberList read the cycle table in header order.
 */
#include "Cycles.h"
#include "FolderList.h"

#include "GeneratorParameters.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace host
{

namespace
{

// The cycle parameters of the generator and the enumeration each one takes its values from.
const char* const kCycleEnumerations[][2] = {
    {"WIRELOOM_MODE", "ExtractionMode"},
    {"WIRELOOM_SOURCE_MODE", "SourceGeoMode"},
    {"WIRELOOM_OUTLINE_METHOD", "OutlineMethod"},
    {"WIRELOOM_FACING_SOURCE", "FacingSource"},
    {"WIRELOOM_ANGLE_MODE", "AngleMode"},
    {"WIRELOOM_VISIBILITY_SAMPLE", "VisibilitySample"},
    {"WIRELOOM_CONNECT", "ConnectMode"},
    {"WIRELOOM_LENGTH_MODE", "LengthMode"},
    {"WIRELOOM_RESTRICT", "RestrictMode"},
    {"WIRELOOM_SPLINE_CLOSURE", "SplineClosure"},
    {"WIRELOOM_EDGE_SEGMENTS_RETURN", "EdgeSegmentsReturn"},
    {"WIRELOOM_SEGMENTS", "SegmentsMode"},
    {"WIRELOOM_COLORIZE", "ColorizeMode"},
    {"WIRELOOM_SPLINE_TYPE", "SplineType"},
    {"WIRELOOM_INTERMEDIATE_POINTS", "IntermediatePoints"},
};

// The leading identifier of line (letters, digits, '_'), after blanks.
std::string LeadingWord(const std::string& line, std::size_t from = 0)
{
    // Returns empty when only blanks follow from, or when the first non-blank is no identifier
    // character; for "  enum Foo {" from 0 gives "enum", and from just past "enum" gives "Foo".
    std::size_t i = line.find_first_not_of(" \t", from);
    if (i == std::string::npos)
        return {};
    const std::size_t start = i;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
        ++i;
    return line.substr(start, i - start);
}

} // namespace

bool CycleTable::Accepts(const std::string& symbol, const std::string& name) const
{
    const auto it = members.find(symbol);
    return it != members.end() && std::find(it->second.begin(), it->second.end(), name) != it->second.end();
}

CycleTable LoadCycles(const std::string& pluginDirectory, const SymbolTable& symbols)
{
    // Keyed by enumeration name, so an enumeration of the same name in a second header appends to
    // the first one's members.
    std::map<std::string, std::vector<std::string>> enumerations;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(pluginDirectory) / "res" / "description";
    std::vector<FolderEntry> files;
    // The error_code overload keeps a missing or unreadable folder from throwing; no header is
    // read then and the table comes out empty.
    if (std::filesystem::is_directory(folder, error) && ListFolder(folder, files))
        for (const FolderEntry& file : files)
        {
            if (std::filesystem::path(file.name).extension() != ".h")
                continue;
            std::ifstream in(folder / file.name);
            std::string line;
            // Points into the enumerations map, whose elements stay in place when later
            // enumerations are inserted.
            std::vector<std::string>* current = nullptr;
            while (std::getline(in, line))
            {
                const std::string word = LeadingWord(line);
                if (word == "enum")
                {
                    // The enumeration's name is the word that follows "enum" on the same line.
                    const std::size_t at = line.find("enum");
                    current = &enumerations[LeadingWord(line, at + 4)];
                }
                else if (word.empty() && line.find('}') != std::string::npos)
                    current = nullptr;
                else if (current && symbols.values.count(word) && line.find('=') != std::string::npos)
                    current->push_back(word);
            }
        }

    CycleTable table;
    // Only enumerations that got at least one member become cycles, filed under the parameter
    // symbol rather than the enumeration name.
    for (const auto& pair : kCycleEnumerations)
    {
        const auto it = enumerations.find(pair[1]);
        if (it != enumerations.end() && !it->second.empty())
            table.members[pair[0]] = it->second;
    }
    return table;
}

bool ParameterVocabulary::FormOf(const std::string& symbol, ParameterForm& form) const
{
    const auto it = symbols.values.find(symbol);
    // Fails whenever formOf is empty, which is the case unless LoadVocabulary was given a
    // described type.
    return formOf && it != symbols.values.end() && IsParameterSymbol(symbol) && formOf(it->second, form);
}

bool ParameterVocabulary::IsParameterSymbol(const std::string& symbol) const
{
    // A symbol names a parameter only when its value maps back to that same name in idNames; an
    // enumeration member whose value equals some parameter id maps back to the parameter's name
    // instead and is rejected.
    const auto it = symbols.values.find(symbol);
    if (it == symbols.values.end())
        return false;
    const auto id = symbols.idNames.find(it->second);
    return id != symbols.idNames.end() && id->second == symbol;
}

const std::string* ParameterVocabulary::MemberOf(const std::string& symbol, Int64 value) const
{
    const auto cycle = cycles.members.find(symbol);
    if (cycle == cycles.members.end())
        return nullptr;
    // values.at cannot miss here, because LoadCycles adds a member only when symbols.values holds
    // it; when two members share a value, the first in header order wins.
    for (const std::string& name : cycle->second)
        if (symbols.values.at(name) == value)
            return &name;
    return nullptr;
}

std::string ParameterVocabulary::MemberList(const std::string& symbol) const
{
    std::string list;
    const auto cycle = cycles.members.find(symbol);
    if (cycle != cycles.members.end())
        for (const std::string& name : cycle->second)
            list += (list.empty() ? "" : ", ") + name;
    return list;
}

ParameterVocabulary LoadVocabulary(const std::string& pluginDirectory, Int32 describedType)
{
    ParameterVocabulary vocabulary;
    // Symbols come first: LoadCycles filters member names through them.
    vocabulary.symbols = LoadSymbols(pluginDirectory);
    vocabulary.cycles = LoadCycles(pluginDirectory, vocabulary.symbols);
    if (describedType != 0)
        vocabulary.formOf = FormsOfType(describedType);
    return vocabulary;
}

} // namespace host
