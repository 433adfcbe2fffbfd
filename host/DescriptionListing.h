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
#pragma once

#include "sdk/description.h"

#include <functional>
#include <string>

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
};

// The listing of description for a node whose parameter container is data. enabled may be empty:
// everything is enabled then.
std::string ListDescription(const Description& description, const BaseContainer& data,
                            const EnablingQuery& enabled = nullptr, const ListingOptions& options = {});

// Asks node's plug-in data (GetDEnabling) with the entry's stored value; enabled for a node
// without plug-in data.
EnablingQuery NodeEnabling(BaseList2D* node);

} // namespace host
