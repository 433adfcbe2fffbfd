// Description rows of the footer of the main group and of the Selection, field and Spline tabs.
#include "Wireloom/description/WireloomDescriptionCycles.h"

namespace wireloom
{

namespace
{

using Kind = EntryKind;
using When = ShownWhen;

// Parent id for the tab groups: the Selection, field and Spline tab groups each name it as their
// parent.
constexpr Int32 PLUGIN = kPluginParent;
// The footer group hangs under this group, and the two three-column selection row groups carry it
// in their last field.
constexpr Int32 MAIN = kMainGroup;
// The footer's own id: every footer row names it, or a group under it, as parent, except the
// separator after the point-cap row.
constexpr Int32 FOOTER = WIRELOOM_GROUP_FOOTER;
// Parent of every row of the Spline tab's inner group; the colorize row group carries it in its
// last field as well.
constexpr Int32 SPLINE = WIRELOOM_GROUP_SPLINE;

// The separator after the point-cap row names a parent group that is never added.
// clang-format off
constexpr DescriptionEntry kFooter[] = {
    {FOOTER, Kind::GROUP, MAIN, When::ALWAYS, nullptr,
     {Columns(1), kOpen, kNoScale}},
    {WIRELOOM_SEP_BEFORE_POINT_CAP, Kind::SEPARATOR, FOOTER, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_POINT_CAP, Kind::GROUP, FOOTER, When::ALWAYS, nullptr,
     {Columns(3), kOpen}, {}, FOOTER},
    {WIRELOOM_POINT_CAP, Kind::INT32_FIELD, WIRELOOM_GROUP_POINT_CAP, When::ALWAYS, "Point Cap     ",
     {I32(DESC_STEP, 1), I32(DESC_MIN, 0), I32(DESC_DEFAULT, 50000)}},
    {WIRELOOM_INPUT_POINTS_TEXT, Kind::STATIC_TEXT, WIRELOOM_GROUP_POINT_CAP, When::ALWAYS, "Input Points     ",
     {I32(DESC_ANIMATE, 0), I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_USED_POINTS_TEXT, Kind::STATIC_TEXT, WIRELOOM_GROUP_POINT_CAP, When::ALWAYS, "Used     ",
     {I32(DESC_ANIMATE, 0), I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_SEP_AFTER_POINT_CAP, Kind::SEPARATOR, WIRELOOM_GROUP_UNDEFINED, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_SEP_BEFORE_DRAW, Kind::SEPARATOR, FOOTER, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_DRAW_ORIGINAL_POINTS, Kind::CHECK_BOX, FOOTER, When::ALWAYS, "Draw Original Points",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_BEFORE_HELP, Kind::SEPARATOR, FOOTER, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_HELP, Kind::GROUP, FOOTER, When::ALWAYS, nullptr,
     {Columns(2), kOpen, kNoScale}},
    {WIRELOOM_HELP, Kind::PUSH_BUTTON, WIRELOOM_GROUP_HELP, When::ALWAYS, "?",
     {kPushButton}},
    {WIRELOOM_EXAMPLES, Kind::PUSH_BUTTON, WIRELOOM_GROUP_HELP, When::ALWAYS, "Examples",
     {kPushButton}},
};
// clang-format on

// The tab itself and, in Edge mode, the head of the edge rows.
// clang-format off
constexpr DescriptionEntry kSelectionTabHead[] = {
    {WIRELOOM_GROUP_SELECTION_TAB, Kind::GROUP, PLUGIN, When::ALWAYS, "Selection",
     {Columns(1), kClosed, kScale}},
    {WIRELOOM_GROUP_EDGE_SELECTION_HEAD, Kind::GROUP, WIRELOOM_GROUP_SELECTION_TAB, When::MODE_EDGE, nullptr,
     {Columns(1), kOpen, kNoScale}},
    {WIRELOOM_SELECTIONS_CAPTION, Kind::SEPARATOR, WIRELOOM_GROUP_EDGE_SELECTION_HEAD, When::MODE_EDGE, "Edge Selections",
     {kGap}},
    {WIRELOOM_ADD_SELECTION, Kind::PUSH_BUTTON, WIRELOOM_GROUP_EDGE_SELECTION_HEAD, When::MODE_EDGE, "Add New Selection",
     {kPushButton}},
    {WIRELOOM_GROUP_SELECTION_SUB, Kind::GROUP, WIRELOOM_GROUP_SELECTION_TAB, When::MODE_EDGE, nullptr,
     {Columns(3), kOpen, kNoScale}, {}, MAIN},
};
// clang-format on

// clang-format off
constexpr DescriptionEntry kSelectionTabPolygon[] = {
    {WIRELOOM_GROUP_SELECTION_SUB, Kind::GROUP, WIRELOOM_GROUP_SELECTION_TAB, When::MODE_NOT_EDGE, nullptr,
     {Columns(1), kOpen, kNoScale}},
    {WIRELOOM_SELECTIONS_CAPTION, Kind::SEPARATOR, WIRELOOM_GROUP_SELECTION_SUB, When::MODE_NOT_EDGE, "Polygon Selections",
     {kGap}},
    {WIRELOOM_ADD_SELECTION, Kind::PUSH_BUTTON, WIRELOOM_GROUP_SELECTION_SUB, When::MODE_NOT_EDGE, "Add",
     {kPushButton}},
    {WIRELOOM_GROUP_POLYGON_SELECTION_ROWS, Kind::GROUP, WIRELOOM_GROUP_SELECTION_TAB, When::MODE_NOT_EDGE, nullptr,
     {Columns(3), kOpen, kNoScale}, {}, MAIN},
};
// clang-format on

// The tab's label tells what the field list serves.
// clang-format off
constexpr DescriptionEntry kFieldTab[] = {
    {WIRELOOM_GROUP_FIELD_TAB, Kind::GROUP, PLUGIN, When::RESTRICT_FIELDS, "Restrict Field",
     {Columns(1), kClosed, kScale}},
    {WIRELOOM_GROUP_FIELD_TAB, Kind::GROUP, PLUGIN, When::RESTRICT_NOT_FIELDS, "Offset Field",
     {Columns(1), kClosed, kScale}},
    {WIRELOOM_GROUP_FIELD, Kind::GROUP, WIRELOOM_GROUP_FIELD_TAB, When::ALWAYS, nullptr,
     {Columns(1), kOpen, kScale}, {}, WIRELOOM_GROUP_FIELD_TAB},
    {WIRELOOM_SELF_REFERENCE_WARNING_ICON, Kind::BITMAP_BUTTON, WIRELOOM_GROUP_FIELD, When::SELF_REFERENCE, "",
     {kBitmapButton, B(BITMAPBUTTON_BUTTON, false)}},
    {WIRELOOM_FIELD_THRESHOLD, Kind::REAL_SLIDER, WIRELOOM_GROUP_FIELD, When::RESTRICT_FIELDS, "Threshold",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_PERCENT), F64(DESC_STEP, 0.01), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, 1.0), F64(DESC_MINSLIDER, 0.0), F64(DESC_MAXSLIDER, 1.0), F64(DESC_DEFAULT, 0.5)}},
    {WIRELOOM_FIELDS, Kind::FIELD_LIST, WIRELOOM_GROUP_FIELD, When::ALWAYS, nullptr,
     {B(DESC_FIELDLIST_NOCOLOR, true), B(DESC_FIELDLIST_NODIRECTION, true), B(DESC_FIELDLIST_NOROTATION, true)}},
};
// clang-format on

// Maximum Length closes the whole description.
// clang-format off
constexpr DescriptionEntry kSplineTab[] = {
    {WIRELOOM_GROUP_SPLINE_TAB, Kind::GROUP, PLUGIN, When::ALWAYS, "Spline",
     {Columns(1), kClosed, kScale}},
    {SPLINE, Kind::GROUP, WIRELOOM_GROUP_SPLINE_TAB, When::ALWAYS, nullptr,
     {Columns(1), kOpen, kScale}},
    {WIRELOOM_REVERSE, Kind::CHECK_BOX, SPLINE, When::ALWAYS, "Reverse",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_AFTER_REVERSE, Kind::SEPARATOR, SPLINE, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_SPLINE_CLOSURE, Kind::CYCLE_PLAIN, SPLINE, When::MODE_EDGE, "Spline  ",
     {I32(DESC_DEFAULT, CLOSURE_OPEN)}, kClosureMembers},
    {WIRELOOM_EDGE_SEGMENTS_RETURN, Kind::CYCLE_PLAIN, SPLINE, When::EDGE_SEGMENTS_RETURN, "Segments                ",
     {I32(DESC_DEFAULT, RETURN_OPEN_AND_CLOSED)}, kSegmentsReturnMembers},
    {WIRELOOM_SEGMENTS, Kind::CYCLE_PLAIN, SPLINE, When::NOT_EDGE_SEGMENTS_RETURN, "Segments                ",
     {I32(DESC_DEFAULT, SEGMENTS_SINGLE)}, kSegmentsMembers},
    {WIRELOOM_GROUP_COLORIZE, Kind::GROUP, SPLINE, When::ALWAYS, nullptr,
     {Columns(3), kOpen, kScale}, {}, SPLINE},
    {WIRELOOM_COLORIZE, Kind::CYCLE_PLAIN, WIRELOOM_GROUP_COLORIZE, When::ALWAYS, "Colorize                   ",
     {F64(DESC_DEFAULT, COLORIZE_AS_INPUT)}, kColorizeMembers},
    {WIRELOOM_SEED, Kind::INT32_FIELD, WIRELOOM_GROUP_COLORIZE, When::ALWAYS, "Seed",
     {I32(DESC_UNIT, DESC_UNIT_LONG), I32(DESC_CUSTOMGUI, CUSTOMGUI_LONG), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, 10000000.0), F64(DESC_STEP, 1.0)}},
    {WIRELOOM_RANDOMIZE_SEED, Kind::BITMAP_BUTTON, WIRELOOM_GROUP_COLORIZE, When::ALWAYS, "",
     {kBitmapButton, B(BITMAPBUTTON_BUTTON, false)}},
    {WIRELOOM_TAG_TO_SEGMENTS, Kind::LINK, SPLINE, When::ALWAYS, "Tag to Segments",
     {Accept(kAcceptTag), kScale}},
    {WIRELOOM_SEP_BEFORE_SPLINE_SETTINGS, Kind::SEPARATOR, SPLINE, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_SPLINE_SETTINGS_ENABLE, Kind::CHECK_BOX, SPLINE, When::ALWAYS, "Enable",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SPLINE_TYPE, Kind::CYCLE_PLAIN, SPLINE, When::ALWAYS, "Spline Type",
     {F64(DESC_DEFAULT, SPLINE_BEZIER)}, kSplineTypeMembers},
    {WIRELOOM_INTERMEDIATE_POINTS, Kind::CYCLE_PLAIN, SPLINE, When::ALWAYS, "Intermediate Points",
     {F64(DESC_DEFAULT, INTERMEDIATE_ADAPTIVE)}, kIntermediateMembers},
    {WIRELOOM_SPLINE_NUMBER, Kind::INT32_FIELD, SPLINE, When::ALWAYS, "Number",
     {I32(DESC_STEP, 1), I32(DESC_MIN, 0), I32(DESC_DEFAULT, 8)}},
    {WIRELOOM_SPLINE_ANGLE, Kind::REAL_FIELD, SPLINE, When::ALWAYS, "Angle",
     {I32(DESC_CUSTOMGUI, CUSTOMGUI_REAL), I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree),
      F64(DESC_MIN, 0.0), F64(DESC_MAX, kNinetyDegrees), F64(DESC_DEFAULT, kFiveDegrees)}},
    {WIRELOOM_SPLINE_MAX_LENGTH, Kind::REAL_FIELD, SPLINE, When::ALWAYS, "Maximum Length",
     {I32(DESC_STEP, 1), I32(DESC_MIN, 0), F64(DESC_DEFAULT, 5.0), I32(DESC_UNIT, DESC_UNIT_METER)}},
};
// clang-format on

} // namespace

// Hands out the footer table in its written order, group before its rows; the array has static
// storage, so the table stays valid for the whole run.
EntryTable FooterEntries()
{
    return kFooter;
}

// The Selection tab group is shown in any mode; every other row here is guarded by MODE_EDGE.
// SelectionTabPolygonEntries defines WIRELOOM_GROUP_SELECTION_SUB and WIRELOOM_SELECTIONS_CAPTION
// again under MODE_NOT_EDGE, so a given id gets its Edge form here and its polygon form there.
EntryTable SelectionTabHeadEntries()
{
    return kSelectionTabHead;
}

// In polygon mode WIRELOOM_GROUP_SELECTION_SUB holds only the caption and the Add button, and the
// per-row entries go into WIRELOOM_GROUP_POLYGON_SELECTION_ROWS instead, the parent
// SelectionRowEntries picks for non-Edge rows.
EntryTable SelectionTabPolygonEntries()
{
    return kSelectionTabPolygon;
}

// The tab group appears twice with one id, differing only in label and in the RESTRICT_FIELDS or
// RESTRICT_NOT_FIELDS condition. The Threshold slider shows only under RESTRICT_FIELDS; it runs 0
// to 1 in steps of 0.01 shown as percent, so its default 0.5 reads as 50%.
EntryTable FieldTabEntries()
{
    return kFieldTab;
}

// The closure cycle shows only in Edge mode. The two Segments cycles share a label but have
// different ids, defaults and member lists, one guarded by EDGE_SEGMENTS_RETURN and the other by
// NOT_EDGE_SEGMENTS_RETURN. Seed, Randomize and Colorize share a three-column row.
EntryTable SplineTabEntries()
{
    return kSplineTab;
}

// Builds the three entries of selection row k: a link box carrying label, a Create button and an X
// button, all shown always. The label pointer goes into the first entry unchanged. The array is
// returned by value, so each call makes fresh entries.
std::array<DescriptionEntry, 3> SelectionRowEntries(SelectionRows rows, Int32 k, const char* label)
{
    // Only SelectionRows::EDGE chooses the edge ids and group; any other value takes the polygon
    // ones.
    const Bool edge = rows == SelectionRows::EDGE;
    // Edge rows go into WIRELOOM_GROUP_SELECTION_SUB, the Edge-mode three-column group of the head
    // table; polygon rows go into the three-column WIRELOOM_GROUP_POLYGON_SELECTION_ROWS. Three
    // columns match the three entries of one row.
    const Int32 parent = edge ? WIRELOOM_GROUP_SELECTION_SUB : WIRELOOM_GROUP_POLYGON_SELECTION_ROWS;
    // Each id comes from the row-id helper of the chosen kind. For k = 2 in Edge mode the ids are
    // EdgeRowLinkId(2), EdgeRowCreateId(2) and EdgeRowClearId(2), in the order link, Create, X.
    return {{
        {edge ? EdgeRowLinkId(k) : PolygonRowLinkId(k),
         Kind::LINK,
         parent,
         When::ALWAYS,
         label,
         {I32(DESC_CUSTOMGUI, CUSTOMGUI_LINKBOX)}},
        {edge ? EdgeRowCreateId(k) : PolygonRowCreateId(k),
         Kind::PUSH_BUTTON,
         parent,
         When::ALWAYS,
         "Create",
         {kPushButton}},
        {edge ? EdgeRowClearId(k) : PolygonRowClearId(k),
         Kind::PUSH_BUTTON,
         parent,
         When::ALWAYS,
         "X",
         {kPushButton}},
    }};
}

} // namespace wireloom
