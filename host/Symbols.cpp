#include "Symbols.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace host
{

std::string SymbolTable::NameOf(Int32 id) const
{
    const auto it = idNames.find(id);
    return it != idNames.end() ? it->second : std::to_string(id);
}

SymbolTable LoadSymbols(const std::string& pluginDirectory, const std::string& idPrefix)
{
    SymbolTable table;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(pluginDirectory) / "res" / "description";
    if (!std::filesystem::is_directory(folder, error))
        return table;
    static const std::regex entry(R"(^\s*([A-Z][A-Z0-9_]*)\s*=\s*(-?[0-9]+)\s*,)");
    for (const auto& file : std::filesystem::directory_iterator(folder, error))
    {
        if (file.path().extension() != ".h")
            continue;
        std::ifstream in(file.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
        {
            if (!std::regex_search(line, match, entry))
                continue;
            const std::string name = match[1].str();
            const Int32 value = Int32(std::stol(match[2].str()));
            table.values.emplace(name, value);
            if (name.rfind(idPrefix, 0) == 0)
                table.idNames.emplace(value, name);
        }
    }
    return table;
}

} // namespace host
