// What the host knows of a plug-in's parameters: the symbols and enumerations of its shipped
// header, and, once the plug-in runs, what its description shows of each parameter.
#pragma once

#include "Symbols.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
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

// What a parameter's description entry holds, as a user sets it.
enum class ParameterKind : Int32
{
    NONE, // a group, a separator or an empty text: no value
    CYCLE,
    INTEGER,
    NUMBER,
    CHECK_BOX,
    LINK,
    OBJECT_LIST,
    FIELD_LIST,
    TEXT, // shown, never edited
    BUTTON,
};

// The unit of a NUMBER: how the stored value is shown.
enum class ParameterUnit : Int32
{
    NONE,
    DEGREES,  // stored in radians, shown in degrees
    PERCENT,  // stored as a fraction, shown times 100
    DISTANCE, // scene units
};

// One parameter as the states of a description that show it show it.
struct ParameterForm
{
    Int32 id = 0;
    Int32 dtype = 0; // the entry's data type (DTYPE_...)
    ParameterKind kind = ParameterKind::NONE;
    ParameterUnit unit = ParameterUnit::NONE;
    bool hasMin = false;
    bool hasMax = false;
    Float min = 0.0; // stored values (radians, fractions)
    Float max = 0.0;
    std::vector<std::pair<Int32, std::string>> members; // a cycle's values and labels, in display order
    std::vector<std::string> labels; // every label shown, as given, first seen first; none: empty
};

// What the host knows of a plug-in's parameters: symbols and cycles; forms once the plug-in runs.
struct ParameterVocabulary
{
    SymbolTable symbols;
    CycleTable cycles;
    // The form of parameter id in some state of the generator's description; false when no state
    // shows it or no plug-in runs (then nothing is known beyond the header).
    std::function<bool(Int32 id, ParameterForm& form)> formOf;

    // The form of a parameter symbol; false when unknown.
    bool FormOf(const std::string& symbol, ParameterForm& form) const;
    // Whether symbol names a parameter id (not a member of an enumeration).
    bool IsParameterSymbol(const std::string& symbol) const;
    // The member of cycle symbol whose value is value, or null.
    const std::string* MemberOf(const std::string& symbol, Int64 value) const;
    // "A, B, C": the members of cycle symbol in the header's order; empty when symbol is no cycle.
    std::string MemberList(const std::string& symbol) const;
};

// Symbols and cycles from the plug-in directory's res/description headers; with describedType
// (a registered plug-in type) also the forms its descriptions show.
ParameterVocabulary LoadVocabulary(const std::string& pluginDirectory, Int32 describedType = 0);

} // namespace host
