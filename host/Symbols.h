// Parameter symbols a plug-in ships in res/description, read the way the host reads them.
#pragma once

#include "sdk/types.h"

#include <map>
#include <string>
#include <vector>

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

// The candidates closest to wanted, best first, at most limit: those a few edits away (letter
// case ignored; wanted may lack prefix), else those that contain wanted; empty when none is close.
std::vector<std::string> ClosestNames(const std::string& wanted, const std::vector<std::string>& candidates,
                                      const std::string& prefix = "", std::size_t limit = 3);

// "; did you mean A, B or C?" for names, or "" for none.
std::string DidYouMean(const std::vector<std::string>& names);

// Reads every header in pluginDirectory/res/description. A missing folder gives an empty table.
SymbolTable LoadSymbols(const std::string& pluginDirectory, const std::string& idPrefix = "WIRELOOM_");

} // namespace host
