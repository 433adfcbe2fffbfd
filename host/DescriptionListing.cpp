/*
 * Turns a plug-in's description into text. ListDescription rebuilds the panel's tree from each
 * entry's parent id and walks it depth first from each top-level group, printing one indented line
 * per shown entry through EntryLine and KindAndValue. It then appends, as unplaced, every entry
 * the walk did not reach. RowOf and ListParameters turn ParameterForms into the aligned table that
 * lists each parameter's value, read from the node's data container, and what it takes.
 * NodeEnabling wraps a node's GetDEnabling as the query that greys entries. Without a vocabulary
 * the listing stays raw: ids in decimal and labels quoted as given.
 */
#include "DescriptionListing.h"

#include "FileNames.h"
#include "ParameterWords.h"

#include "sdk/customdata.h"
#include "sdk/nodedata.h"
#include "sdk/nodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace host
{

namespace
{

// text in double quotes, escaped as file and object names are, so that a name holding a line
// break or a quote keeps its listing line one line.
std::string Quoted(const String& text)
{
    return QuotedName(text.GetStdString());
}

// The shortest text that reads back as value, always marked as a Float: 5.0, not 5.
std::string FloatSetting(Float value)
{
    // Without any of '.', 'e', 'E', 'n' or 'i' the text looks like an integer, so "5" becomes
    // "5.0"; exponent forms and texts holding 'n' or 'i' are kept as they are.
    std::string text = NumberWord(value, ParameterUnit::NONE);
    if (text.find_first_of(".eEni") == std::string::npos)
        text += ".0";
    return text;
}

std::string ScalarSetting(const GeData& value)
{
    // Integers print in decimal and reals through FloatSetting; other types print as described by
    // each case's return.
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
        // A null DescID prints as "DescID()"; otherwise each level prints as id:dtype, separated
        // by commas.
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
    // Keys print in stored order; DESC_NAME is skipped because EntryLine prints the label itself.
    std::string text = "{";
    // Tracks the first printed key rather than index 0, since the skipped label may be the first
    // key.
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
            // A value that holds no container prints as a scalar.
            text += ScalarSetting(value);
            continue;
        }
        text += "{";
        // Inner values print through ScalarSetting, so a container nested deeper shows as "{...}".
        for (Int32 j = 0; j < sub->GetCount(); ++j)
            text += (j ? " " : "") + std::to_string(sub->GetIndexId(j)) + "=" +
                    ScalarSetting(*sub->GetIndexData(j));
        text += "}";
    }
    return text + "}";
}

// The panel's form of a stored number; for a user, an angle or percentage with its stored value.
std::string RealValue(Float value, Int32 unit, Bool forUser)
{
    // The description's unit code picks how the stored value is shown; only a user listing, one
    // with a vocabulary, appends the stored value in parentheses after an angle or a percentage.
    const ParameterUnit shown = UnitOfCode(unit);
    std::string text = ShownNumber(value, shown);
    if (forUser && shown == ParameterUnit::DEGREES)
        text += " (" + ShownNumber(value, ParameterUnit::NONE) + " rad)";
    else if (forUser && shown == ParameterUnit::PERCENT)
        text += " (" + ShownNumber(value, ParameterUnit::NONE) + ")";
    return text;
}

std::string CycleValue(Int32 value, const BaseContainer& cycle)
{
    // A value the cycle has no string label for prints as "?" and the number, for example "?7".
    const GeData* label = cycle.GetDataPointer(value);
    if (label && label->GetType() == DA_STRING)
        return label->GetString().GetStdString();
    return "?" + std::to_string(value);
}

// The symbol of id, or the id in decimal.
std::string NameOf(Int32 id, const ListingOptions& options)
{
    // Without a vocabulary every id prints as its decimal number.
    return options.vocabulary ? options.vocabulary->symbols.NameOf(id) : std::to_string(id);
}

// " (members A "Label", B "Label")": a cycle's members in display order, by the names --set takes.
std::string MemberWords(const std::string& symbol, const BaseContainer& cycle,
                        const ParameterVocabulary& vocabulary)
{
    // Walks the cycle container in its stored order; a value the vocabulary has no member for
    // prints in decimal. An empty cycle gives an empty string with no closing parenthesis.
    std::string text;
    for (Int32 k = 0; k < cycle.GetCount(); ++k)
    {
        const Int32 value = cycle.GetIndexId(k);
        const std::string* name = vocabulary.MemberOf(symbol, value);
        text += (k ? ", " : " (members ") + (name ? *name : std::to_string(value)) + " \"" +
                DisplayLabel(CycleValue(value, cycle)) + "\"";
    }
    return text.empty() ? text : text + ")";
}

Bool IsGroup(const Description::Entry& entry)
{
    return entry.id[0].dtype == DTYPE_GROUP;
}

// Kind word and value of one entry; the value is empty for entries that show none.
void KindAndValue(const Description::Entry& entry, const BaseContainer& data, Bool topLevel,
                  const ListingOptions& options, std::string& kind, std::string& value)
{
    const Int32 id = entry.id[0].id;
    const BaseContainer& settings = entry.settings;
    // The entry's first DescID level decides its kind; kinds left without a value get no " = "
    // part in EntryLine.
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
        // A static text shows its stored string only when the entry has a label.
        if (settings.HasData(DESC_NAME))
            value = Quoted(data.GetString(id));
        return;
    case DTYPE_LONG:
        // Only a DTYPE_LONG entry that carries a cycle container is a cycle; other DTYPE_LONG
        // entries fall through to "integer".
        if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE))
        {
            kind = "cycle";
            value = CycleValue(data.GetInt32(id), *cycle);
            if (options.vocabulary)
            {
                const std::string* name =
                    options.vocabulary->MemberOf(options.vocabulary->symbols.NameOf(id), data.GetInt32(id));
                // With a vocabulary the member symbol that --set takes replaces the label, and the
                // label is the fallback when no member has the value.
                value = name ? *name : DisplayLabel(value);
            }
            return;
        }
        kind = "integer";
        value = std::to_string(data.GetInt32(id));
        return;
    case DTYPE_REAL:
        kind = settings.GetInt32(DESC_CUSTOMGUI) == CUSTOMGUI_REALSLIDER ? "slider" : "real";
        // A vocabulary marks the listing as one for users, which adds the stored value of an angle
        // or percentage.
        value = RealValue(data.GetFloat(id), settings.GetInt32(DESC_UNIT), options.vocabulary != nullptr);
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
        // A missing list counts as 0 entries.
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
    // DESC_PARENT_COLLAPSE holds either a DescID naming the fold or an integer. The integer
    // DESC_PARENT_COLLAPSE_PARENT marks the entry as a fold head, and returns 0 like an absent
    // setting.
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
    // Pieces follow a fixed order: kind, symbol, label, value, group layout, separator style,
    // fold, greyed, unplaced, cycle members, raw settings.
    KindAndValue(entry, data, topLevel, options, kind, value);
    std::string line = kind + " " + NameOf(entry.id[0].id, options);
    if (settings.HasData(DESC_NAME))
    {
        const String& label = settings.GetString(DESC_NAME);
        // A raw listing quotes the label as given, even an empty one; a user listing shows it
        // through DisplayLabel and drops it when that comes out empty.
        if (!options.vocabulary)
            line += " " + Quoted(label);
        else if (!DisplayLabel(label.GetStdString()).empty())
            line += " \"" + DisplayLabel(label.GetStdString()) + "\"";
    }
    if (!value.empty())
        line += " = " + value;
    if (IsGroup(entry))
    {
        if (settings.HasData(DESC_COLUMNS))
            line += " columns=" + std::to_string(settings.GetInt32(DESC_COLUMNS));
        // A group closed by default is marked only when DESC_DEFAULT is present and 0; a missing
        // DESC_DEFAULT leaves it unmarked.
        if (settings.HasData(DESC_DEFAULT) && settings.GetInt32(DESC_DEFAULT) == 0)
            line += " closed";
    }
    if (entry.id[0].dtype == DTYPE_SEPARATOR)
        line += settings.GetBool(DESC_SEPARATORLINE) ? " line" : " gap";
    if (settings.HasData(DESC_PARENT_COLLAPSE))
    {
        const Int32 foldParent = FoldParent(settings);
        // A fold parent of 0 means this entry is itself a fold head, so its open or closed state
        // is printed instead of a parent.
        if (foldParent == 0)
            line += settings.GetBool(DESC_GUIOPEN) ? " [fold open]" : " [fold closed]";
        else
            line += " [in fold " + NameOf(foldParent, options) + "]";
    }
    if (greyed)
        line += " [greyed]";
    if (unplaced)
        line += " [unplaced: parent " + NameOf(entry.parent[0].id, options) + "]";
    const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE);
    // Members are listed only for a DTYPE_LONG entry with a cycle container and only with a
    // vocabulary, matching the cycle case of KindAndValue.
    if (options.vocabulary && cycle && entry.id[0].dtype == DTYPE_LONG)
        line += MemberWords(NameOf(entry.id[0].id, options), *cycle, *options.vocabulary);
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
    // emplace keeps the first group recorded under an id, so a later group with the same id gets
    // no children through this map.
    for (Int32 i = 0; i < count; ++i)
        if (IsGroup(*description.GetEntry(i)))
            groupIndex.emplace(description.GetEntry(i)->id[0].id, i);

    // Children of each entry in recording order, as flat arrays (offsets into one index list).
    std::vector<Int32> parentOf(std::size_t(count), -1);
    // The children are stored in compressed form. Each parent's count goes into childStart at
    // index parent + 1, a prefix sum turns the counts into start offsets, and filled serves as
    // each parent's write cursor. For example, with four entries where 1, 2 and 3 sit under group
    // 0, childStart ends as [0,3,3,3,3] and children as [1,2,3].
    std::vector<Int32> childStart(std::size_t(count) + 1, 0);
    for (Int32 i = 0; i < count; ++i)
    {
        const auto found = groupIndex.find(description.GetEntry(i)->parent[0].id);
        // An entry whose parent is not a recorded group, or is itself, gets no parent. A group
        // without a parent becomes a root of the walk; any other such entry is listed as unplaced.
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
    // Only groups without a group parent start a walk. Groups that are each other's parents never
    // start one and end up in the unplaced pass.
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
            // Marked even when hidden, so hidden entries do not come back in the unplaced pass.
            placed[std::size_t(visit.entry)] = 1;
            // A hidden group hides its content too.
            const Bool hidden = visit.hidden || entry.settings.GetBool(DESC_HIDE);
            // Every shown entry is asked, also inside a disabled group.
            const Bool disabled = !hidden && enabled && !enabled(entry.id, entry.settings);
            const Bool greyed = !hidden && (visit.greyed || disabled);
            if (!hidden)
                text += std::string(std::size_t(visit.depth) * 2, ' ') +
                        EntryLine(entry, data, visit.depth == 0, greyed, false, options) + "\n";
            // Children are pushed last to first so that the stack pops them in recording order.
            for (Int32 c = childStart[std::size_t(visit.entry) + 1];
                 c-- > childStart[std::size_t(visit.entry)];)
                stack.push_back({children[std::size_t(c)], visit.depth + 1, greyed, hidden});
        }
    }
    // Unplaced entries print unindented, in recording order, each naming the parent id it asked
    // for; hidden ones are left out, but the enabling query still applies to the rest.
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

ParameterRow RowOf(const ParameterForm& form, const BaseContainer& data,
                   const ParameterVocabulary& vocabulary)
{
    ParameterRow row;
    row.symbol = vocabulary.symbols.NameOf(form.id);
    row.kind = KindName(form.kind);
    row.unit = WordsOf(form.unit).name;
    // Labels that differ only by their padding are one.
    std::vector<std::string> labels;
    for (const std::string& label : form.labels)
    {
        const std::string shown = DisplayLabel(label);
        if (!shown.empty() && std::find(labels.begin(), labels.end(), shown) == labels.end())
        {
            row.label += (labels.empty() ? "" : " / ") + shown;
            labels.push_back(shown);
        }
    }
    if (labels.empty())
        row.label = "(no label)";
    // The range suffix follows the known bounds: both give "; A to B", only a minimum gives "; A
    // or more" and only a maximum gives "; at most B". An INTEGER's bounds are truncated to Int64
    // before printing.
    const auto range = [&](ParameterUnit unit)
    {
        const auto word = [&](Float v)
        { return form.kind == ParameterKind::INTEGER ? std::to_string(Int64(v)) : NumberWord(v, unit); };
        return form.hasMin && form.hasMax ? "; " + word(form.min) + " to " + word(form.max)
               : form.hasMin              ? "; " + word(form.min) + " or more"
               : form.hasMax              ? "; at most " + word(form.max)
                                          : std::string();
    };
    switch (form.kind)
    {
    case ParameterKind::CYCLE:
    {
        // The current value shows as its member symbol when the vocabulary has one, otherwise in
        // decimal; the takes list pairs each member, in display order, with its label.
        const std::string* name = vocabulary.MemberOf(row.symbol, data.GetInt32(form.id));
        row.value = name ? *name : std::to_string(data.GetInt32(form.id));
        for (const auto& [value, label] : form.members)
        {
            const std::string* member = vocabulary.MemberOf(row.symbol, value);
            row.takes += (row.takes.empty() ? "" : ", ") + (member ? *member : std::to_string(value)) + " (" +
                         DisplayLabel(label) + ")";
        }
        break;
    }
    case ParameterKind::INTEGER:
        row.value = std::to_string(data.GetInt32(form.id));
        row.takes = "an integer" + range(ParameterUnit::NONE);
        break;
    case ParameterKind::NUMBER:
        row.value = NumberWord(data.GetFloat(form.id), form.unit);
        row.takes = WordsOf(form.unit).takes;
        row.takes += range(form.unit);
        break;
    case ParameterKind::CHECK_BOX:
        row.value = data.GetBool(form.id) ? "true" : "false";
        row.takes = "true or false";
        break;
    case ParameterKind::LINK:
    {
        BaseList2D* node = data.GetLink(form.id);
        row.value = node ? Quoted(node->GetName()) : "none";
        row.takes = "{\"link\": \"NAME\"}";
        break;
    }
    case ParameterKind::OBJECT_LIST:
    case ParameterKind::FIELD_LIST:
    {
        const bool objects = form.kind == ParameterKind::OBJECT_LIST;
        // The stored value is tried as both list types; a count of 0, including a missing value,
        // shows as "empty".
        const GeData* stored = data.GetDataPointer(form.id);
        Int32 count = 0;
        if (const auto* list =
                stored ? static_cast<InExcludeData*>(stored->GetCustomDataType(CUSTOMDATATYPE_INEXCLUDE_LIST))
                       : nullptr)
            count = list->GetObjectCount();
        if (const auto* list =
                stored ? static_cast<FieldList*>(stored->GetCustomDataType(CUSTOMDATATYPE_FIELDLIST))
                       : nullptr)
            count = list->GetCount();
        row.value = count == 0 ? "empty" : std::to_string(count) + (objects ? " entries" : " layers");
        row.takes = objects ? "\"objects\" of a scene file" : "\"fields\" of a scene file";
        break;
    }
    case ParameterKind::TEXT:
        row.value = Quoted(data.GetString(form.id));
        row.takes = "{\"text\": \"...\"}";
        break;
    // A button holds no value, so only "press" is filled in.
    case ParameterKind::BUTTON:
        row.takes = "press";
        break;
    case ParameterKind::NONE:
        break;
    }
    return row;
}

std::string ListParameters(const std::vector<ParameterForm>& forms, const Description& current,
                           const BaseContainer& data, const ParameterVocabulary& vocabulary)
{
    // The header row goes into the cells too, so the column widths also fit the headings.
    std::vector<std::vector<std::string>> cells = {{"", "SYMBOL", "KIND", "UNIT", "VALUE", "LABEL", "TAKES"}};
    for (const ParameterForm& form : forms)
    {
        // NONE forms (groups, separators, empty texts) have no row.
        if (form.kind == ParameterKind::NONE)
            continue;
        ParameterRow row = RowOf(form, data, vocabulary);
        // The first column marks with "*" each parameter the current description state shows.
        cells.push_back({current.FindEntry(form.id) ? "*" : "", std::move(row.symbol), std::move(row.kind),
                         std::move(row.unit), std::move(row.value), std::move(row.label),
                         std::move(row.takes)});
    }
    std::vector<std::size_t> width(cells[0].size(), 0);
    for (const std::vector<std::string>& line : cells)
        for (std::size_t c = 0; c < line.size(); ++c)
            width[c] = std::max(width[c], line[c].size());
    std::string text;
    for (const std::vector<std::string>& line : cells)
    {
        std::string out;
        // Columns are padded to their widest cell plus two spaces, except one space after the
        // marker column; the last column gets no padding.
        for (std::size_t c = 0; c < line.size(); ++c)
            out += line[c] +
                   (c + 1 < line.size() ? std::string(width[c] - line[c].size() + (c ? 2 : 1), ' ') : "");
        // Trailing blanks are cut, so a row whose last cells are empty carries no trailing spaces.
        text += out.substr(0, out.find_last_not_of(' ') + 1) + "\n";
    }
    return text;
}

EnablingQuery NodeEnabling(BaseList2D* node)
{
    // The query keeps the raw node pointer, so the node must outlive it. A null node or a node
    // without NodeData reports every entry as enabled.
    return [node](const DescID& id, const BaseContainer& settings)
    {
        NodeData* nodeData = node ? node->GetNodeData() : nullptr;
        if (!nodeData)
            return true;
        // The value passed to GetDEnabling is read from the node's data container by the first
        // level of the DescID only.
        const GeData value = node->GetDataInstance()->GetData(id[0].id);
        return nodeData->GetDEnabling(node, id, value, DESCFLAGS_ENABLE::NONE, &settings);
    };
}

} // namespace host
