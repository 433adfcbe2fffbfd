// Text forms of parameter values, as the host shows them.
#pragma once

#include "Symbols.h"

#include "sdk/container.h"

#include <ostream>
#include <string>

namespace host
{

// The value in a form that reads back unchanged: integers in decimal, floats with 17 digits,
// strings quoted, links by the linked node's name (or "null"), custom data by a short summary.
std::string FormatValue(const GeData& value);

// One line per entry, in container order: id, symbol, stored type, value.
void PrintContainer(std::ostream& out, const BaseContainer& bc, const SymbolTable& symbols);

} // namespace host
