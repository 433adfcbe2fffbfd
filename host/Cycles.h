// Which enumeration members each cycle parameter of a plug-in accepts.
#pragma once

#include "Symbols.h"

#include <map>
#include <string>
#include <vector>

namespace host
{

struct CycleTable
{
    // Member names of each cycle parameter's enumeration by parameter symbol, in header order.
    std::map<std::string, std::vector<std::string>> members;

    // Whether symbol is a cycle parameter known to the table.
    bool IsCycle(const std::string& symbol) const { return members.count(symbol) != 0; }
    // Whether name is one of the members of cycle parameter symbol.
    bool Accepts(const std::string& symbol, const std::string& name) const;
};

// Reads the enumerations of the headers in pluginDirectory/res/description (members are the
// entries symbols holds) and pairs them with the host's list of cycle parameters. A cycle whose
// enumeration the headers lack is left out; a missing folder gives an empty table.
CycleTable LoadCycles(const std::string& pluginDirectory, const SymbolTable& symbols);

// What the host knows of a plug-in's parameters: symbols and cycles.
struct ParameterVocabulary
{
    SymbolTable symbols;
    CycleTable cycles;
};

// Symbols and cycles from the plug-in directory's res/description headers.
ParameterVocabulary LoadVocabulary(const std::string& pluginDirectory);

} // namespace host
