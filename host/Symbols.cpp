#include "Symbols.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host
{

std::string SymbolTable::NameOf(Int32 id) const
{
    const auto it = idNames.find(id);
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
    if (end == line.c_str() + i || parsed < -2147483647L - 1 || parsed > 2147483647L)
        return false;
    const std::size_t after = line.find_first_not_of(" \t", std::size_t(end - line.c_str()));
    if (after == std::string::npos || line[after] != ',')
        return false;
    value = Int32(parsed);
    return true;
}

} // namespace

SymbolTable LoadSymbols(const std::string& pluginDirectory, const std::string& idPrefix)
{
    SymbolTable table;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(pluginDirectory) / "res" / "description";
    if (!std::filesystem::is_directory(folder, error))
        return table;
    for (const auto& file : std::filesystem::directory_iterator(folder, error))
    {
        if (file.path().extension() != ".h")
            continue;
        std::ifstream in(file.path());
        std::string line;
        std::string name;
        Int32 value = 0;
        while (std::getline(in, line))
        {
            if (!ParseEnumEntry(line, name, value))
                continue;
            table.values.emplace(name, value);
            if (name.rfind(idPrefix, 0) == 0)
                table.idNames.emplace(value, name);
        }
    }
    return table;
}

} // namespace host
