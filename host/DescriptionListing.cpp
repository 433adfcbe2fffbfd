#include "DescriptionListing.h"

#include "sdk/customdata.h"
#include "sdk/nodedata.h"
#include "sdk/nodes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace host
{

namespace
{

constexpr Float kDegreesPerRadian = 57.29577951308232;

std::string Number(Float value, const char* format = "%.10g")
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

std::string Quoted(const String& text)
{
    return "\"" + text.GetStdString() + "\"";
}

// The shortest text that reads back as value, always marked as a Float: 5.0, not 5.
std::string FloatSetting(Float value)
{
    std::string text = Number(value, "%.15g");
    if (std::strtod(text.c_str(), nullptr) != value)
        text = Number(value, "%.16g");
    if (std::strtod(text.c_str(), nullptr) != value)
        text = Number(value, "%.17g");
    if (text.find_first_of(".eEni") == std::string::npos)
        text += ".0";
    return text;
}

std::string ScalarSetting(const GeData& value)
{
    switch (value.GetType())
    {
    case DA_LONG:
    case DA_LLONG:
        return std::to_string(value.GetInt64());
    case DA_REAL:
        return FloatSetting(value.GetFloat());
    case DA_STRING:
        return Quoted(value.GetString());
    case DA_CONTAINER:
        return "{...}";
    case CUSTOMDATATYPE_DESCID:
    {
        const auto* id = static_cast<const DescIDData*>(value.GetCustomDataType(CUSTOMDATATYPE_DESCID));
        std::string text = "DescID(";
        for (Int32 i = 0; id && i < id->value.GetDepth(); ++i)
            text +=
                (i ? "," : "") + std::to_string(id->value[i].id) + ":" + std::to_string(id->value[i].dtype);
        return text + ")";
    }
    default:
        return "<" + std::string(GeDataTypeName(value.GetType())) + ">";
    }
}

// Settings but the label; sub-containers one level deep (cycles and accept lists are flat).
std::string SettingsText(const BaseContainer& settings)
{
    std::string text = "{";
    Bool first = true;
    for (Int32 i = 0; i < settings.GetCount(); ++i)
    {
        const Int32 key = settings.GetIndexId(i);
        if (key == DESC_NAME)
            continue;
        const GeData& value = *settings.GetIndexData(i);
        text += (first ? "" : " ") + std::to_string(key) + "=";
        first = false;
        const BaseContainer* sub = value.GetContainer();
        if (!sub)
        {
            text += ScalarSetting(value);
            continue;
        }
        text += "{";
        for (Int32 j = 0; j < sub->GetCount(); ++j)
            text += (j ? " " : "") + std::to_string(sub->GetIndexId(j)) + "=" +
                    ScalarSetting(*sub->GetIndexData(j));
        text += "}";
    }
    return text + "}";
}

std::string RealValue(Float value, Int32 unit)
{
    switch (unit)
    {
    case DESC_UNIT_DEGREE:
        return Number(value * kDegreesPerRadian) + "\xC2\xB0";
    case DESC_UNIT_PERCENT:
        return Number(value * 100.0) + "%";
    case DESC_UNIT_METER:
        return Number(value) + " cm";
    default:
        return Number(value);
    }
}

std::string CycleValue(Int32 value, const BaseContainer& cycle)
{
    const GeData* label = cycle.GetDataPointer(value);
    if (label && label->GetType() == DA_STRING)
        return label->GetString().GetStdString();
    return "?" + std::to_string(value);
}

Bool IsGroup(const Description::Entry& entry)
{
    return entry.id[0].dtype == DTYPE_GROUP;
}

// Kind word and value of one entry; the value is empty for entries that show none.
void KindAndValue(const Description::Entry& entry, const BaseContainer& data, Bool topLevel,
                  std::string& kind, std::string& value)
{
    const Int32 id = entry.id[0].id;
    const BaseContainer& settings = entry.settings;
    switch (entry.id[0].dtype)
    {
    case DTYPE_GROUP:
        kind = topLevel ? "tab" : "group";
        return;
    case DTYPE_SEPARATOR:
        kind = "separator";
        return;
    case DTYPE_BUTTON:
        kind = settings.GetInt32(DESC_CUSTOMGUI) == CUSTOMGUI_BITMAPBUTTON ? "picture" : "button";
        return;
    case DTYPE_STATICTEXT:
        kind = "text";
        if (settings.HasData(DESC_NAME))
            value = Quoted(data.GetString(id));
        return;
    case DTYPE_LONG:
        if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE))
        {
            kind = "cycle";
            value = CycleValue(data.GetInt32(id), *cycle);
            return;
        }
        kind = "integer";
        value = std::to_string(data.GetInt32(id));
        return;
    case DTYPE_REAL:
        kind = settings.GetInt32(DESC_CUSTOMGUI) == CUSTOMGUI_REALSLIDER ? "slider" : "real";
        value = RealValue(data.GetFloat(id), settings.GetInt32(DESC_UNIT));
        return;
    case DTYPE_BOOL:
        kind = "check";
        value = data.GetBool(id) ? "on" : "off";
        return;
    case DTYPE_BASELISTLINK:
    {
        kind = "link";
        BaseList2D* node = data.GetLink(id);
        value = node ? Quoted(node->GetName()) : "none";
        return;
    }
    case CUSTOMDATATYPE_INEXCLUDE_LIST:
    {
        kind = "list";
        const auto* list =
            static_cast<InExcludeData*>(data.GetCustomDataType(id, CUSTOMDATATYPE_INEXCLUDE_LIST));
        value = std::to_string(list ? list->GetObjectCount() : 0) + " entries";
        return;
    }
    case CUSTOMDATATYPE_FIELDLIST:
    {
        kind = "fields";
        const auto* list = static_cast<FieldList*>(data.GetCustomDataType(id, CUSTOMDATATYPE_FIELDLIST));
        value = std::to_string(list ? list->GetCount() : 0) + " layers";
        return;
    }
    default:
        kind = "entry";
        return;
    }
}

// The id an entry folds under, or 0 when it folds under none.
Int32 FoldParent(const BaseContainer& settings)
{
    const GeData* collapse = settings.GetDataPointer(DESC_PARENT_COLLAPSE);
    if (!collapse)
        return 0;
    if (const auto* id = static_cast<const DescIDData*>(collapse->GetCustomDataType(CUSTOMDATATYPE_DESCID)))
        return id->value[0].id;
    const Int32 parent = collapse->GetInt32();
    return parent == DESC_PARENT_COLLAPSE_PARENT ? 0 : parent;
}

std::string EntryLine(const Description::Entry& entry, const BaseContainer& data, Bool topLevel, Bool greyed,
                      Bool unplaced, const ListingOptions& options)
{
    const BaseContainer& settings = entry.settings;
    std::string kind;
    std::string value;
    KindAndValue(entry, data, topLevel, kind, value);
    std::string line = kind + " " + std::to_string(entry.id[0].id);
    if (settings.HasData(DESC_NAME))
        line += " " + Quoted(settings.GetString(DESC_NAME));
    if (!value.empty())
        line += " = " + value;
    if (IsGroup(entry))
    {
        if (settings.HasData(DESC_COLUMNS))
            line += " columns=" + std::to_string(settings.GetInt32(DESC_COLUMNS));
        if (settings.HasData(DESC_DEFAULT) && settings.GetInt32(DESC_DEFAULT) == 0)
            line += " closed";
    }
    if (entry.id[0].dtype == DTYPE_SEPARATOR)
        line += settings.GetBool(DESC_SEPARATORLINE) ? " line" : " gap";
    if (settings.HasData(DESC_PARENT_COLLAPSE))
    {
        const Int32 foldParent = FoldParent(settings);
        if (foldParent == 0)
            line += settings.GetBool(DESC_GUIOPEN) ? " [fold open]" : " [fold closed]";
        else
            line += " [in fold " + std::to_string(foldParent) + "]";
    }
    if (greyed)
        line += " [greyed]";
    if (unplaced)
        line += " [unplaced: parent " + std::to_string(entry.parent[0].id) + "]";
    if (options.settings)
        line += " " + SettingsText(settings);
    return line;
}

} // namespace

std::string ListDescription(const Description& description, const BaseContainer& data,
                            const EnablingQuery& enabled, const ListingOptions& options)
{
    const Int32 count = description.GetCount();
    // The first group recorded under an id holds the entries that name it as parent.
    std::unordered_map<Int32, Int32> groupIndex;
    for (Int32 i = 0; i < count; ++i)
        if (IsGroup(*description.GetEntry(i)))
            groupIndex.emplace(description.GetEntry(i)->id[0].id, i);

    // Children of each entry in recording order, as flat arrays (offsets into one index list).
    std::vector<Int32> parentOf(std::size_t(count), -1);
    std::vector<Int32> childStart(std::size_t(count) + 1, 0);
    for (Int32 i = 0; i < count; ++i)
    {
        const auto found = groupIndex.find(description.GetEntry(i)->parent[0].id);
        if (found != groupIndex.end() && found->second != i)
        {
            parentOf[std::size_t(i)] = found->second;
            ++childStart[std::size_t(found->second) + 1];
        }
    }
    for (Int32 i = 0; i < count; ++i)
        childStart[std::size_t(i) + 1] += childStart[std::size_t(i)];
    std::vector<Int32> children(static_cast<std::size_t>(childStart.back()));
    std::vector<Int32> filled(childStart.begin(), childStart.end() - 1);
    for (Int32 i = 0; i < count; ++i)
        if (parentOf[std::size_t(i)] >= 0)
            children[std::size_t(filled[std::size_t(parentOf[std::size_t(i)])]++)] = i;

    struct Visit
    {
        Int32 entry;
        Int32 depth;
        Bool greyed;
        Bool hidden;
    };
    std::vector<Visit> stack;
    std::vector<UChar> placed(std::size_t(count), 0);
    std::string text;
    for (Int32 root = 0; root < count; ++root)
    {
        if (parentOf[std::size_t(root)] >= 0 || !IsGroup(*description.GetEntry(root)))
            continue;
        stack.push_back({root, 0, false, false});
        while (!stack.empty())
        {
            const Visit visit = stack.back();
            stack.pop_back();
            const Description::Entry& entry = *description.GetEntry(visit.entry);
            placed[std::size_t(visit.entry)] = 1;
            // A hidden group hides its content too.
            const Bool hidden = visit.hidden || entry.settings.GetBool(DESC_HIDE);
            // Every shown entry is asked, also inside a disabled group.
            const Bool disabled = !hidden && enabled && !enabled(entry.id, entry.settings);
            const Bool greyed = !hidden && (visit.greyed || disabled);
            if (!hidden)
                text += std::string(std::size_t(visit.depth) * 2, ' ') +
                        EntryLine(entry, data, visit.depth == 0, greyed, false, options) + "\n";
            for (Int32 c = childStart[std::size_t(visit.entry) + 1];
                 c-- > childStart[std::size_t(visit.entry)];)
                stack.push_back({children[std::size_t(c)], visit.depth + 1, greyed, hidden});
        }
    }
    for (Int32 i = 0; i < count; ++i)
    {
        const Description::Entry& entry = *description.GetEntry(i);
        if (placed[std::size_t(i)] || entry.settings.GetBool(DESC_HIDE))
            continue;
        const Bool greyed = enabled && !enabled(entry.id, entry.settings);
        text += EntryLine(entry, data, false, greyed, true, options) + "\n";
    }
    return text;
}

EnablingQuery NodeEnabling(BaseList2D* node)
{
    return [node](const DescID& id, const BaseContainer& settings)
    {
        NodeData* nodeData = node ? node->GetNodeData() : nullptr;
        if (!nodeData)
            return true;
        const GeData value = node->GetDataInstance()->GetData(id[0].id);
        return nodeData->GetDEnabling(node, id, value, DESCFLAGS_ENABLE::NONE, &settings);
    };
}

} // namespace host
