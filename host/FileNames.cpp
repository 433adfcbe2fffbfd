#include "FileNames.h"

#include <algorithm>
#include <sstream>

namespace host
{

namespace
{

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// Writes name to out, quoted and escaped when quoted is set.
void WriteName(std::ostream& out, const std::string& name, bool quoted)
{
    if (!quoted)
    {
        out << name;
        return;
    }
    out << '"';
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (c == '\r')
            out << "\\r";
        else if (IsControl(byte))
            out << '\\' << char('0' + (byte >> 6)) << char('0' + (byte >> 3 & 7)) << char('0' + (byte & 7));
        else
            out << c;
    }
    out << '"';
}

} // namespace

void WriteShownFileName(std::ostream& out, const std::string& name)
{
    WriteName(out, name,
              std::any_of(name.begin(), name.end(),
                          [](char c) { return c == '"' || IsControl(static_cast<unsigned char>(c)); }));
}

std::string ShownFileName(const std::string& name)
{
    std::ostringstream out;
    WriteShownFileName(out, name);
    return out.str();
}

void WriteQuotedName(std::ostream& out, const std::string& name)
{
    WriteName(out, name, true);
}

std::string QuotedName(const std::string& name)
{
    std::ostringstream out;
    WriteQuotedName(out, name);
    return out.str();
}

} // namespace host
