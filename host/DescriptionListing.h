// A node's description as the host's attribute panel shows it, one line per shown entry.
//
// Line format (two spaces of indent per nesting level):
//   KIND ID ["LABEL"] [= VALUE] [columns=N] [closed] [line|gap] [MARKERS] [{SETTINGS}]
// KIND is tab (a group whose parent is not in the description), group, separator, button,
// picture (bitmap button), text, cycle, integer, real, slider, check, link, list (in/exclude),
// fields (field list) or entry (any other data type). Values come from the node's container
// (absent values read 0): cycles by the member's label, angles in degrees, percentages times 100,
// distances in cm, links by the linked node's name. Markers: [fold open] / [fold closed] on a
// collapse parent, [in fold ID] on an entry folded under one, [greyed] on an entry that the
// enabling query disables (and on everything inside a disabled group). Hidden entries
// (DESC_HIDE) and their content are left out. Entries that no tab reaches (their parent group is
// not in the description) follow at the end, unindented, marked [unplaced: parent ID].
//
// For a user (ListingOptions::vocabulary, the describe command) entries are named by their
// symbol, labels lose the blanks the plug-in pads them with, a cycle's value is its member name
// and the line ends with every member (as --set takes it) and its label, and angles and
// percentages show their stored value too: "= 30° (0.5235987756 rad)", "= 50% (0.5)".
#pragma once

#include "Cycles.h"

#include "sdk/description.h"

#include <functional>
#include <string>
#include <vector>

class BaseList2D;

namespace host
{

// Whether an entry is enabled (true) or greyed out (false).
using EnablingQuery = std::function<Bool(const DescID& id, const BaseContainer& settings)>;

struct ListingOptions
{
    // Appends each entry's settings container but its label, in container order:
    // {key=value ...}, Int32 as 5, Float as 5.0, strings quoted, sub-containers in braces.
    Bool settings = false;
    // Lists for a user as above; null: ids, labels as given and cycle values by their label.
    const ParameterVocabulary* vocabulary = nullptr;
};

// The listing of description for a node whose parameter container is data. enabled may be empty:
// everything is enabled then.
std::string ListDescription(const Description& description, const BaseContainer& data,
                            const EnablingQuery& enabled = nullptr, const ListingOptions& options = {});

// One parameter of the params listing: the words a user reads and writes.
struct ParameterRow
{
    std::string symbol; // or the id in decimal
    std::string kind;   // KindName
    std::string unit;   // UnitName
    std::string value;  // as --set takes it: MODE_EDGE, 30deg, 50%, 2.5, true, none, "text"
    std::string label;  // every label the states give it, unpadded, joined by " / "; "(no label)"
    std::string takes;  // what --set takes: members with their labels, a number's unit and range
};

// The row of form for a node whose parameter container is data.
ParameterRow RowOf(const ParameterForm& form, const BaseContainer& data,
                   const ParameterVocabulary& vocabulary);

// The params listing: one row per form that holds a value or is a button, in the order given, as
// aligned columns SYMBOL, KIND, UNIT, VALUE, LABEL and TAKES under a header line; rows of ids that
// current (the node's description now) shows are marked "*".
std::string ListParameters(const std::vector<ParameterForm>& forms, const Description& current,
                           const BaseContainer& data, const ParameterVocabulary& vocabulary);

// Asks node's plug-in data (GetDEnabling) with the entry's stored value; enabled for a node
// without plug-in data.
EnablingQuery NodeEnabling(BaseList2D* node);

} // namespace host
