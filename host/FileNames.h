// Names (files, folders, objects) as the host's error and report lines show them.
#pragma once

#include <ostream>
#include <string>

namespace host
{

// name as an error line shows it: unchanged, unless it holds a control character or a double
// quote, when it is put in double quotes with those characters and backslashes escaped as in C
// ("\n", "\t", "\r", "\"", "\\", others as 3-digit octal), so that the line stays one line and
// shows where the name ends.
std::string ShownFileName(const std::string& name);
// Writes ShownFileName(name) to out piece by piece, needing no memory of its own (for the line
// that says memory ran out).
void WriteShownFileName(std::ostream& out, const std::string& name);

// name always in double quotes, escaped as ShownFileName escapes it: an object's name, which a
// line shows quoted whatever it holds ("QAV Wireloom").
std::string QuotedName(const std::string& name);
// Writes QuotedName(name) to out piece by piece, needing no memory of its own.
void WriteQuotedName(std::ostream& out, const std::string& name);

} // namespace host
