// Walks the description rows in order and hands each shown entry to the host's description.
#include "Wireloom/description/WireloomDescriptionTable.h"

#include "sdk/customdata.h"
#include "sdk/nodes.h"

#include <string>

namespace wireloom
{

// Each case reads the Int32 values it needs through the lambdas below. A value is fetched anew on
// every call, and an absent key counts as 0. Example: with Facing Angle set to View, FACING_ON and
// FACING_NOT_CAMERA hold while FACING_CAMERA does not.
Bool IsShown(ShownWhen when, const BaseContainer& data)
{
    const auto value = [&data](Int32 id) { return data.GetInt32(id); };
    const auto exploded = [&]() { return value(WIRELOOM_CONNECT) == CONNECT_EXPLODED; };
    const auto facing = [&]() { return value(WIRELOOM_FACING_SOURCE); };
    const auto mode = [&]() { return value(WIRELOOM_MODE); };
    // This is true only for Edge mode with Connect set to Edge To Spline and the spline closure
    // set to Open & Closed. EDGE_SEGMENTS_RETURN and NOT_EDGE_SEGMENTS_RETURN are its exact
    // complements.
    const auto edgeSegmentsReturn = [&]()
    {
        return mode() == MODE_EDGE && value(WIRELOOM_CONNECT) == CONNECT_EDGE_TO_SPLINE &&
               value(WIRELOOM_SPLINE_CLOSURE) == CLOSURE_OPEN_AND_CLOSED;
    };
    switch (when)
    {
    case ShownWhen::ALWAYS:
        return true;
    case ShownWhen::SOURCE_PLAIN_LABEL:
        return value(WIRELOOM_SOURCE_MODE) != SOURCE_GEO_OBJECTS && mode() != MODE_OUTLINE;
    case ShownWhen::SOURCE_OUTLINE_LABEL:
        return value(WIRELOOM_SOURCE_MODE) != SOURCE_GEO_OBJECTS && mode() == MODE_OUTLINE;
    case ShownWhen::SOURCE_OBJECTS:
        return value(WIRELOOM_SOURCE_MODE) == SOURCE_GEO_OBJECTS;
    case ShownWhen::POINT_CAP_EXCEEDED:
        return value(WIRELOOM_POINT_CAP_EXCEEDED) == 1;
    case ShownWhen::CONNECT_EXPLODED:
        return exploded();
    case ShownWhen::LENGTH_PERCENTAGE:
        return exploded() && value(WIRELOOM_LENGTH_MODE) == LENGTH_PERCENTAGE;
    case ShownWhen::LENGTH_ABSOLUTE:
        return exploded() && value(WIRELOOM_LENGTH_MODE) == LENGTH_ABSOLUTE;
    case ShownWhen::LENGTH_NOT_FULL:
        return exploded() && value(WIRELOOM_LENGTH_MODE) != LENGTH_FULL;
    case ShownWhen::FACING_ON:
        return facing() != FACING_NONE;
    case ShownWhen::FACING_CAMERA:
        return facing() == FACING_CAMERA;
    case ShownWhen::FACING_NOT_CAMERA:
        return facing() != FACING_NONE && facing() != FACING_CAMERA;
    case ShownWhen::ANGLE_MIN_MAX:
        return facing() != FACING_NONE && value(WIRELOOM_ANGLE_MODE) == ANGLE_MIN_MAX;
    case ShownWhen::ANGLE_RANGE:
        return facing() != FACING_NONE && value(WIRELOOM_ANGLE_MODE) == ANGLE_RANGE;
    case ShownWhen::MODE_EDGE:
        return mode() == MODE_EDGE;
    case ShownWhen::MODE_NOT_EDGE:
        return mode() != MODE_EDGE;
    case ShownWhen::MODE_POLYGON:
        return mode() == MODE_POLYGON;
    case ShownWhen::MODE_OUTLINE:
        return mode() == MODE_OUTLINE;
    case ShownWhen::MODE_POLYGON_OR_OUTLINE:
        return mode() == MODE_POLYGON || mode() == MODE_OUTLINE;
    case ShownWhen::GROW_DISTANCE:
        return mode() == MODE_POLYGON && value(WIRELOOM_GROW_ABSOLUTE) == 1;
    case ShownWhen::GROW_PERCENT:
        return mode() == MODE_POLYGON && value(WIRELOOM_GROW_ABSOLUTE) != 1;
    case ShownWhen::RESTRICT_FIELDS:
        return value(WIRELOOM_RESTRICT) == RESTRICT_FIELDS;
    case ShownWhen::RESTRICT_NOT_FIELDS:
        return value(WIRELOOM_RESTRICT) != RESTRICT_FIELDS;
    case ShownWhen::RESTRICT_SELECTION:
        return value(WIRELOOM_RESTRICT) == RESTRICT_SELECTION;
    case ShownWhen::SELECTION_EDGE_ROWS:
        return value(WIRELOOM_RESTRICT) == RESTRICT_SELECTION && mode() == MODE_EDGE;
    case ShownWhen::SELECTION_POLYGON_ROWS:
        return value(WIRELOOM_RESTRICT) == RESTRICT_SELECTION && mode() != MODE_EDGE;
    case ShownWhen::FIELD_TAB:
        return value(WIRELOOM_OFFSET_FIELDS) == 1 || value(WIRELOOM_RESTRICT) == RESTRICT_FIELDS;
    case ShownWhen::SELF_REFERENCE:
        return value(WIRELOOM_SELF_REFERENCE_COUNT) >= 3;
    case ShownWhen::EDGE_SEGMENTS_RETURN:
        return edgeSegmentsReturn();
    case ShownWhen::NOT_EDGE_SEGMENTS_RETURN:
        return !edgeSegmentsReturn();
    }
    // Reached only when `when` holds none of the listed enumerators, and such an entry or block is
    // then hidden.
    return false;
}

const DescriptionBlock* DescriptionBlocks(Int32* count)
{
    // As a function-local static, the array is built once on the first call and lives for the rest
    // of the program. Block order is build order. The facing block appears twice, under MODE_EDGE
    // and MODE_POLYGON, so Outline mode gets none. The two selection blocks carry an empty table,
    // and their conditions split on Mode, so at most one of them adds rows.
    static const DescriptionBlock blocks[] = {
        {HeadEntries(), SelectionRows::NONE, ShownWhen::ALWAYS},
        {EdgeBodyEntries(), SelectionRows::NONE, ShownWhen::MODE_EDGE},
        {FacingEntries(), SelectionRows::NONE, ShownWhen::MODE_EDGE},
        {EdgeBodyTailEntries(), SelectionRows::NONE, ShownWhen::MODE_EDGE},
        {PolygonOutlineEntries(), SelectionRows::NONE, ShownWhen::MODE_POLYGON_OR_OUTLINE},
        {FacingEntries(), SelectionRows::NONE, ShownWhen::MODE_POLYGON},
        {PolygonOutlineTailEntries(), SelectionRows::NONE, ShownWhen::MODE_POLYGON_OR_OUTLINE},
        {FooterEntries(), SelectionRows::NONE, ShownWhen::ALWAYS},
        {SelectionTabHeadEntries(), SelectionRows::NONE, ShownWhen::RESTRICT_SELECTION},
        {EntryTable(), SelectionRows::EDGE, ShownWhen::SELECTION_EDGE_ROWS},
        {SelectionTabPolygonEntries(), SelectionRows::NONE, ShownWhen::RESTRICT_SELECTION},
        {EntryTable(), SelectionRows::POLYGON, ShownWhen::SELECTION_POLYGON_ROWS},
        {FieldTabEntries(), SelectionRows::NONE, ShownWhen::FIELD_TAB},
        {SplineTabEntries(), SelectionRows::NONE, ShownWhen::ALWAYS},
    };
    *count = Int32(std::size(blocks));
    return blocks;
}

namespace
{

// Gives the data type used both for the entry's DescID and for the host defaults its settings
// start from. Several kinds share a type: both cycle kinds and INT32_FIELD give DTYPE_LONG.
Int32 DataTypeOf(EntryKind kind)
{
    switch (kind)
    {
    case EntryKind::GROUP:
        return DTYPE_GROUP;
    case EntryKind::SEPARATOR:
        return DTYPE_SEPARATOR;
    case EntryKind::CYCLE_DROPDOWN:
    case EntryKind::CYCLE_PLAIN:
    case EntryKind::INT32_FIELD:
        return DTYPE_LONG;
    case EntryKind::CHECK_BOX:
        return DTYPE_BOOL;
    case EntryKind::PUSH_BUTTON:
    case EntryKind::BITMAP_BUTTON:
        return DTYPE_BUTTON;
    case EntryKind::REAL_SLIDER:
    case EntryKind::REAL_FIELD:
        return DTYPE_REAL;
    case EntryKind::LINK:
        return DTYPE_BASELISTLINK;
    case EntryKind::INEXCLUDE_LIST:
        return CUSTOMDATATYPE_INEXCLUDE_LIST;
    case EntryKind::FIELD_LIST:
        return CUSTOMDATATYPE_FIELDLIST;
    case EntryKind::STATIC_TEXT:
    case EntryKind::GRID_FILLER:
        return DTYPE_STATICTEXT;
    }
    return 0;
}

void WriteSetting(BaseContainer& settings, const Setting& setting)
{
    // Every setting holds its value in one Float and is converted here by type, so the helper that
    // built it (I32, F64, B, Accept, CollapseUnder) decides how value is read.
    switch (setting.type)
    {
    case SettingType::INT32:
        settings.SetInt32(setting.key, Int32(setting.value));
        break;
    case SettingType::FLOAT:
        settings.SetFloat(setting.key, setting.value);
        break;
    case SettingType::BOOL:
        settings.SetBool(setting.key, setting.value != 0.0);
        break;
    case SettingType::ACCEPT:
    {
        // The accept list is a sub-container whose only key is the node type, set to 1. For
        // example, Accept(kAcceptCamera) writes one key 5155 under DESC_ACCEPT.
        BaseContainer accept;
        accept.SetInt32(Int32(setting.value), 1);
        settings.SetContainer(setting.key, accept);
        break;
    }
    case SettingType::COLLAPSE_ID:
    {
        // This builds a one-level DescID of id and dtype with creator 0, the same form AddEntry
        // gives each entry. CollapseUnder(WIRELOOM_SOURCE_MODE, DTYPE_LONG) names the Source Geo
        // drop-down, whose kind DataTypeOf maps to DTYPE_LONG, so both describe the same id.
        const DescIDData id(DescID(DescLevel(Int32(setting.value), setting.dtype, 0)));
        settings.SetData(setting.key, GeData(CUSTOMDATATYPE_DESCID, id));
        break;
    }
    }
}

// The entry's settings by its recipe: the host's defaults of its data type (separators and grid
// fillers start empty), the settings its kind shares, the label, its own settings, the cycle.
BaseContainer MakeSettings(const DescriptionEntry& entry)
{
    const Bool startsEmpty = entry.kind == EntryKind::SEPARATOR || entry.kind == EntryKind::GRID_FILLER;
    BaseContainer settings = startsEmpty ? BaseContainer() : GetCustomDataTypeDefault(DataTypeOf(entry.kind));
    // The kind's settings are written before the label and the row's own settings, so a row can
    // overwrite any of them with the same key.
    switch (entry.kind)
    {
    case EntryKind::SEPARATOR:
        settings.SetInt32(DESC_CUSTOMGUI, CUSTOMGUI_SEPARATOR);
        break;
    case EntryKind::CYCLE_DROPDOWN:
        settings.SetBool(DESC_FORBID_SCALING, true);
        settings.SetBool(DESC_FORBID_INLINE_FOLDING, false);
        settings.SetBool(DESC_ANIMATE, false);
        settings.SetInt32(DESC_CUSTOMGUI, CUSTOMGUI_CYCLE);
        break;
    case EntryKind::CYCLE_PLAIN:
        settings.SetBool(DESC_FORBID_SCALING, true);
        settings.SetBool(DESC_FORBID_INLINE_FOLDING, false);
        break;
    default:
        break;
    }
    // Only a null label skips DESC_NAME; a non-null label is always written.
    if (entry.label)
        settings.SetString(DESC_NAME, entry.label);
    for (const Setting& setting : entry.settings)
    {
        // Unused slots of the ten-slot array keep key 0, so the first one ends the list. A row
        // with all ten filled, like the head's Objects list, runs to the array's end instead.
        if (setting.key == 0)
            break;
        WriteSetting(settings, setting);
    }
    // The members become a container keyed by value, with the label as the string. Two members
    // with the same value would leave only the later label.
    if (entry.members.count > 0)
    {
        BaseContainer cycle;
        for (Int32 i = 0; i < entry.members.count; ++i)
            cycle.SetString(entry.members.items[i].value, entry.members.items[i].label);
        settings.SetContainer(DESC_CYCLE, cycle);
    }
    return settings;
}

// False when the host refused the entry; a filtered entry counts as handled.
Bool AddEntry(Description& description, const DescriptionEntry& entry, const DescID* single)
{
    const DescID id(DescLevel(entry.id, DataTypeOf(entry.kind), 0));
    // A non-null single means the host asked for one id, and entries it does not cover are
    // skipped.
    if (single)
    {
        // testId lets an entry be tested under another id. The head's source-button group is
        // tested as the main group, so its inclusion follows that id rather than its own.
        const DescID test = entry.testId != 0 ? DescID(DescLevel(entry.testId)) : id;
        if (!DescIDIsPartOf(test, *single))
            return true;
    }
    // The parent is a one-level id of the parent group. A false return from SetParameter is passed
    // up and ends the whole build.
    return description.SetParameter(id, MakeSettings(entry), DescID(DescLevel(entry.parent)));
}

Bool AddSelectionRows(Description& description, SelectionRows rows, const BaseContainer& data,
                      const DescID* single)
{
    // Rows run from 1 to SELECTION_ROW_COUNT. A row is added only when its enabled flag, taken
    // from the edge or polygon id series according to rows, is exactly 1.
    for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
    {
        const Int32 flagId = rows == SelectionRows::EDGE ? EdgeRowEnabledId(k) : PolygonRowEnabledId(k);
        if (data.GetInt32(flagId) != 1)
            continue;
        // Example: k = 3 gives the label "Selection 3". The string lives through this iteration,
        // which is when all three entries holding its pointer are added.
        const std::string label = "Selection " + std::to_string(k);
        // The returned array is a temporary kept alive for the loop. The first refused entry
        // returns false and leaves the earlier rows in the description.
        for (const DescriptionEntry& entry : SelectionRowEntries(rows, k, label.c_str()))
            if (!AddEntry(description, entry, single))
                return false;
    }
    return true;
}

} // namespace

DescriptionBuild BuildDescription(GeListNode* node, Description* description)
{
    if (!node || !description)
        return DescriptionBuild::NO_CONTAINER;
    // Nothing here depends on what the host holds under the registered description name.
    description->LoadDescription(node->GetType());
    // Only a BaseList2D carries the data container the conditions read. Any other node gives
    // NO_CONTAINER, after the registered description has already been loaded.
    auto* named = dynamic_cast<BaseList2D*>(node);
    const BaseContainer* data = named ? named->GetDataInstance() : nullptr;
    if (!data)
        return DescriptionBuild::NO_CONTAINER;
    // This is null when the whole description is requested, which turns off filtering in AddEntry.
    const DescID* single = description->GetSingleDescID();

    Int32 blockCount = 0;
    const DescriptionBlock* blocks = DescriptionBlocks(&blockCount);
    for (Int32 b = 0; b < blockCount; ++b)
    {
        const DescriptionBlock& block = blocks[b];
        // A block's condition gates all its entries, and each entry's own condition is tested
        // again below, so both must hold.
        if (!IsShown(block.shownWhen, *data))
            continue;
        if (block.rows != SelectionRows::NONE)
        {
            if (!AddSelectionRows(*description, block.rows, *data, single))
                return DescriptionBuild::STOPPED;
            continue;
        }
        for (Int32 i = 0; i < block.table.count; ++i)
        {
            const DescriptionEntry& entry = block.table.items[i];
            // The first refusal stops the walk with STOPPED, and the entries already set stay in
            // the description.
            if (IsShown(entry.shownWhen, *data) && !AddEntry(*description, entry, single))
                return DescriptionBuild::STOPPED;
        }
    }
    return DescriptionBuild::COMPLETE;
}

} // namespace wireloom
