/*
 * Turns parameter values into text. FormatValue picks a form from the value's stored type tag.
 * PrintContainer walks a container in its index order and writes one aligned row per entry: the
 * id, the symbol table's name, the type name and FormatValue's text.
 */
#include "Printing.h"

#include "sdk/customdata.h"
#include "sdk/nodes.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace host
{

std::string FormatValue(const GeData& value)
{
    switch (value.GetType())
    {
    case DA_NIL:
        return "nil";
    case DA_LONG:
    case DA_LLONG:
        return std::to_string(value.GetInt64());
    case DA_REAL:
    {
        char buffer[64];
        // 17 significant digits are enough for a double to read back as the same value, and the
        // 64-byte buffer holds the longest such form.
        std::snprintf(buffer, sizeof(buffer), "%.17g", value.GetFloat());
        return buffer;
    }
    case DA_STRING:
    case DA_FILENAME:
    {
        std::ostringstream text;
        // std::quoted wraps the text in double quotes and escapes embedded quotes and backslashes,
        // so std::quoted on input reads it back.
        text << std::quoted(value.GetString().GetStdString());
        return text.str();
    }
    case DA_VECTOR:
    {
        const Vector v = value.GetVector();
        std::ostringstream text;
        text << std::setprecision(17) << "(" << v.x << ", " << v.y << ", " << v.z << ")";
        return text.str();
    }
    case DA_ALIASLINK:
    {
        BaseList2D* node = value.GetLink();
        return node ? "-> \"" + node->GetName().GetStdString() + "\"" : "null";
    }
    case CUSTOMDATATYPE_FIELDLIST:
    {
        auto* list = static_cast<FieldList*>(value.GetCustomDataType(CUSTOMDATATYPE_FIELDLIST));
        return list ? std::to_string(list->GetCount()) + " layers" : "nil";
    }
    case CUSTOMDATATYPE_INEXCLUDE_LIST:
    {
        auto* list = static_cast<InExcludeData*>(value.GetCustomDataType(CUSTOMDATATYPE_INEXCLUDE_LIST));
        return list ? std::to_string(list->GetObjectCount()) + " entries" : "nil";
    }
    default:
        return "<" + std::string(GeDataTypeName(value.GetType())) + ">";
    }
}

void PrintContainer(std::ostream& out, const BaseContainer& bc, const SymbolTable& symbols)
{
    for (Int32 i = 0; i < bc.GetCount(); ++i)
    {
        const Int32 id = bc.GetIndexId(i);
        const GeData* value = bc.GetIndexData(i);
        // std::setw covers only the next insertion. std::left pads the name and type columns on
        // their right, and std::right restores right alignment so the next row's id lines up as
        // the first one did.
        out << "  " << std::setw(9) << id << "  " << std::left << std::setw(40) << symbols.NameOf(id)
            << std::setw(14) << GeDataTypeName(value->GetType()) << std::right << FormatValue(*value) << "\n";
    }
}

} // namespace host
