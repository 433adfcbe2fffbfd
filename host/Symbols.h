// Parameter symbols a plug-in ships in res/description, read the way the host reads them.
#pragma once

#include "sdk/types.h"

#include <map>
#include <string>

namespace host
{

struct SymbolTable
{
    // Every "NAME = value" of the file's enumerations.
    std::map<std::string, Int32> values;
    // Parameter ids (names starting with the plug-in's prefix) by id.
    std::map<Int32, std::string> idNames;

    // The symbol of id, or the id in decimal when it has none.
    std::string NameOf(Int32 id) const;
};

// Reads every header in pluginDirectory/res/description. A missing folder gives an empty table.
SymbolTable LoadSymbols(const std::string& pluginDirectory, const std::string& idPrefix = "WIRELOOM_");

} // namespace host
