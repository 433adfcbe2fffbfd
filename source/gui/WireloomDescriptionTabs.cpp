// Description rows of the footer of the main group and of the Selection, field and Spline tabs.
#include "WireloomDescriptionCycles.h"

namespace wireloom
{

namespace
{

// These are short names for the parent ids used in the rows below. Each row gives its id, kind,
// parent, a ShownWhen condition, a label and its settings. Some group rows add one more id at the
// end.
constexpr Int32 PLUGIN = kPluginParent;
constexpr Int32 MAIN = kMainGroup;
constexpr Int32 FOOTER = WIRELOOM_GROUP_FOOTER;
// The footer table puts Point Cap (a step of 1, minimum 0, default 50000) and two static texts,
// Input Points and Used, side by side in a three-column group. The Draw Original Points checkbox
// defaults to off; it is the parameter the extraction reads before appending originalPoints.
constexpr Int32 SPLINE = WIRELOOM_GROUP_SPLINE;

// The separator after the point-cap row names a parent group that is never added.
constexpr DescriptionEntry kFooter[] = {
    {FOOTER, EntryKind::GROUP, MAIN, ShownWhen::ALWAYS, nullptr, {Columns(1), kOpen, kNoScale}},
    {WIRELOOM_SEP_BEFORE_POINT_CAP, EntryKind::SEPARATOR, FOOTER, ShownWhen::ALWAYS, nullptr, {kLine}},
    {WIRELOOM_GROUP_POINT_CAP,
     EntryKind::GROUP,
     FOOTER,
     ShownWhen::ALWAYS,
     nullptr,
     {Columns(3), kOpen},
     {},
     FOOTER},
    {WIRELOOM_POINT_CAP,
     EntryKind::INT32_FIELD,
     WIRELOOM_GROUP_POINT_CAP,
     ShownWhen::ALWAYS,
     "Point Cap     ",
     {I32(DESC_STEP, 1), I32(DESC_MIN, 0), I32(DESC_DEFAULT, 50000)}},
    {WIRELOOM_INPUT_POINTS_TEXT,
     EntryKind::STATIC_TEXT,
     WIRELOOM_GROUP_POINT_CAP,
     ShownWhen::ALWAYS,
     "Input Points     ",
     {I32(DESC_ANIMATE, 0), I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_USED_POINTS_TEXT,
     EntryKind::STATIC_TEXT,
     WIRELOOM_GROUP_POINT_CAP,
     ShownWhen::ALWAYS,
     "Used     ",
     {I32(DESC_ANIMATE, 0), I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_SEP_AFTER_POINT_CAP,
     EntryKind::SEPARATOR,
     WIRELOOM_GROUP_UNDEFINED,
     ShownWhen::ALWAYS,
     nullptr,
     {kLine}},
    {WIRELOOM_SEP_BEFORE_DRAW, EntryKind::SEPARATOR, FOOTER, ShownWhen::ALWAYS, nullptr, {kLine}},
    {WIRELOOM_DRAW_ORIGINAL_POINTS,
     EntryKind::CHECK_BOX,
     FOOTER,
     ShownWhen::ALWAYS,
     "Draw Original Points",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_BEFORE_HELP, EntryKind::SEPARATOR, FOOTER, ShownWhen::ALWAYS, nullptr, {kLine}},
    {WIRELOOM_GROUP_HELP,
     EntryKind::GROUP,
     FOOTER,
     ShownWhen::ALWAYS,
     nullptr,
     {Columns(2), kOpen, kNoScale}},
    {WIRELOOM_HELP, EntryKind::PUSH_BUTTON, WIRELOOM_GROUP_HELP, ShownWhen::ALWAYS, "?", {kPushButton}},
    {WIRELOOM_EXAMPLES,
     EntryKind::PUSH_BUTTON,
     WIRELOOM_GROUP_HELP,
     ShownWhen::ALWAYS,
     "Examples",
     {kPushButton}},
};

// The tab itself and, in Edge mode, the head of the edge rows.
constexpr DescriptionEntry kSelectionTabHead[] = {
    {WIRELOOM_GROUP_SELECTION_TAB,
     EntryKind::GROUP,
     PLUGIN,
     ShownWhen::ALWAYS,
     "Selection",
     {Columns(1), kClosed, kScale}},
    {WIRELOOM_GROUP_EDGE_SELECTION_HEAD,
     EntryKind::GROUP,
     WIRELOOM_GROUP_SELECTION_TAB,
     ShownWhen::MODE_EDGE,
     nullptr,
     {Columns(1), kOpen, kNoScale}},
    {WIRELOOM_SELECTIONS_CAPTION,
     EntryKind::SEPARATOR,
     WIRELOOM_GROUP_EDGE_SELECTION_HEAD,
     ShownWhen::MODE_EDGE,
     "Edge Selections",
     {kGap}},
    {WIRELOOM_ADD_SELECTION,
     EntryKind::PUSH_BUTTON,
     WIRELOOM_GROUP_EDGE_SELECTION_HEAD,
     ShownWhen::MODE_EDGE,
     "Add New Selection",
     {kPushButton}},
    {WIRELOOM_GROUP_SELECTION_SUB,
     EntryKind::GROUP,
     WIRELOOM_GROUP_SELECTION_TAB,
     ShownWhen::MODE_EDGE,
     nullptr,
     {Columns(3), kOpen, kNoScale},
     {},
     MAIN},
};

// For modes other than Edge, this table reuses three ids from kSelectionTabHead (the sub group,
// the caption and the add button) under the opposite ShownWhen condition, with a different parent
// and layout. Here the sub group has one column holding the caption and "Add". The rows then go
// into a separate three-column group, whereas in Edge mode the sub group itself has three columns.
constexpr DescriptionEntry kSelectionTabPolygon[] = {
    {WIRELOOM_GROUP_SELECTION_SUB,
     EntryKind::GROUP,
     WIRELOOM_GROUP_SELECTION_TAB,
     ShownWhen::MODE_NOT_EDGE,
     nullptr,
     {Columns(1), kOpen, kNoScale}},
    {WIRELOOM_SELECTIONS_CAPTION,
     EntryKind::SEPARATOR,
     WIRELOOM_GROUP_SELECTION_SUB,
     ShownWhen::MODE_NOT_EDGE,
     "Polygon Selections",
     {kGap}},
    {WIRELOOM_ADD_SELECTION,
     EntryKind::PUSH_BUTTON,
     WIRELOOM_GROUP_SELECTION_SUB,
     ShownWhen::MODE_NOT_EDGE,
     "Add",
     {kPushButton}},
    {WIRELOOM_GROUP_POLYGON_SELECTION_ROWS,
     EntryKind::GROUP,
     WIRELOOM_GROUP_SELECTION_TAB,
     ShownWhen::MODE_NOT_EDGE,
     nullptr,
     {Columns(3), kOpen, kNoScale},
     {},
     MAIN},
};

// The tab's label tells what the field list serves.
constexpr DescriptionEntry kFieldTab[] = {
    {WIRELOOM_GROUP_FIELD_TAB,
     EntryKind::GROUP,
     PLUGIN,
     ShownWhen::RESTRICT_FIELDS,
     "Restrict Field",
     {Columns(1), kClosed, kScale}},
    {WIRELOOM_GROUP_FIELD_TAB,
     EntryKind::GROUP,
     PLUGIN,
     ShownWhen::RESTRICT_NOT_FIELDS,
     "Offset Field",
     {Columns(1), kClosed, kScale}},
    {WIRELOOM_GROUP_FIELD,
     EntryKind::GROUP,
     WIRELOOM_GROUP_FIELD_TAB,
     ShownWhen::ALWAYS,
     nullptr,
     {Columns(1), kOpen, kScale},
     {},
     WIRELOOM_GROUP_FIELD_TAB},
    {WIRELOOM_SELF_REFERENCE_WARNING_ICON,
     EntryKind::BITMAP_BUTTON,
     WIRELOOM_GROUP_FIELD,
     ShownWhen::SELF_REFERENCE,
     "",
     {kBitmapButton, B(BITMAPBUTTON_BUTTON, false)}},
    {WIRELOOM_FIELD_THRESHOLD,
     EntryKind::REAL_SLIDER,
     WIRELOOM_GROUP_FIELD,
     ShownWhen::RESTRICT_FIELDS,
     "Threshold",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_PERCENT), F64(DESC_STEP, 0.01), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, 1.0), F64(DESC_MINSLIDER, 0.0), F64(DESC_MAXSLIDER, 1.0), F64(DESC_DEFAULT, 0.5)}},
    {WIRELOOM_FIELDS,
     EntryKind::FIELD_LIST,
     WIRELOOM_GROUP_FIELD,
     ShownWhen::ALWAYS,
     nullptr,
     {B(DESC_FIELDLIST_NOCOLOR, true), B(DESC_FIELDLIST_NODIRECTION, true),
      B(DESC_FIELDLIST_NOROTATION, true)}},
};

// Maximum Length closes the whole description.
constexpr DescriptionEntry kSplineTab[] = {
    {WIRELOOM_GROUP_SPLINE_TAB,
     EntryKind::GROUP,
     PLUGIN,
     ShownWhen::ALWAYS,
     "Spline",
     {Columns(1), kClosed, kScale}},
    {SPLINE,
     EntryKind::GROUP,
     WIRELOOM_GROUP_SPLINE_TAB,
     ShownWhen::ALWAYS,
     nullptr,
     {Columns(1), kOpen, kScale}},
    {WIRELOOM_REVERSE, EntryKind::CHECK_BOX, SPLINE, ShownWhen::ALWAYS, "Reverse", {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_AFTER_REVERSE, EntryKind::SEPARATOR, SPLINE, ShownWhen::ALWAYS, nullptr, {kLine}},
    {WIRELOOM_SPLINE_CLOSURE,
     EntryKind::CYCLE_PLAIN,
     SPLINE,
     ShownWhen::MODE_EDGE,
     "Spline  ",
     {I32(DESC_DEFAULT, CLOSURE_OPEN)},
     kClosureMembers},
    {WIRELOOM_EDGE_SEGMENTS_RETURN,
     EntryKind::CYCLE_PLAIN,
     SPLINE,
     ShownWhen::EDGE_SEGMENTS_RETURN,
     "Segments                ",
     {I32(DESC_DEFAULT, RETURN_OPEN_AND_CLOSED)},
     kSegmentsReturnMembers},
    {WIRELOOM_SEGMENTS,
     EntryKind::CYCLE_PLAIN,
     SPLINE,
     ShownWhen::NOT_EDGE_SEGMENTS_RETURN,
     "Segments                ",
     {I32(DESC_DEFAULT, SEGMENTS_SINGLE)},
     kSegmentsMembers},
    {WIRELOOM_GROUP_COLORIZE,
     EntryKind::GROUP,
     SPLINE,
     ShownWhen::ALWAYS,
     nullptr,
     {Columns(3), kOpen, kScale},
     {},
     SPLINE},
    {WIRELOOM_COLORIZE,
     EntryKind::CYCLE_PLAIN,
     WIRELOOM_GROUP_COLORIZE,
     ShownWhen::ALWAYS,
     "Colorize                   ",
     {F64(DESC_DEFAULT, COLORIZE_AS_INPUT)},
     kColorizeMembers},
    {WIRELOOM_SEED,
     EntryKind::INT32_FIELD,
     WIRELOOM_GROUP_COLORIZE,
     ShownWhen::ALWAYS,
     "Seed",
     {I32(DESC_UNIT, DESC_UNIT_LONG), I32(DESC_CUSTOMGUI, CUSTOMGUI_LONG), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, 10000000.0), F64(DESC_STEP, 1.0)}},
    {WIRELOOM_RANDOMIZE_SEED,
     EntryKind::BITMAP_BUTTON,
     WIRELOOM_GROUP_COLORIZE,
     ShownWhen::ALWAYS,
     "",
     {kBitmapButton, B(BITMAPBUTTON_BUTTON, false)}},
    {WIRELOOM_TAG_TO_SEGMENTS,
     EntryKind::LINK,
     SPLINE,
     ShownWhen::ALWAYS,
     "Tag to Segments",
     {Accept(kAcceptTag), kScale}},
    {WIRELOOM_SEP_BEFORE_SPLINE_SETTINGS, EntryKind::SEPARATOR, SPLINE, ShownWhen::ALWAYS, nullptr, {kLine}},
    {WIRELOOM_SPLINE_SETTINGS_ENABLE,
     EntryKind::CHECK_BOX,
     SPLINE,
     ShownWhen::ALWAYS,
     "Enable",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SPLINE_TYPE,
     EntryKind::CYCLE_PLAIN,
     SPLINE,
     ShownWhen::ALWAYS,
     "Spline Type",
     {F64(DESC_DEFAULT, SPLINE_BEZIER)},
     kSplineTypeMembers},
    {WIRELOOM_INTERMEDIATE_POINTS,
     EntryKind::CYCLE_PLAIN,
     SPLINE,
     ShownWhen::ALWAYS,
     "Intermediate Points",
     {F64(DESC_DEFAULT, INTERMEDIATE_ADAPTIVE)},
     kIntermediateMembers},
    {WIRELOOM_SPLINE_NUMBER,
     EntryKind::INT32_FIELD,
     SPLINE,
     ShownWhen::ALWAYS,
     "Number",
     {I32(DESC_STEP, 1), I32(DESC_MIN, 0), I32(DESC_DEFAULT, 8)}},
    {WIRELOOM_SPLINE_ANGLE,
     EntryKind::REAL_FIELD,
     SPLINE,
     ShownWhen::ALWAYS,
     "Angle",
     {I32(DESC_CUSTOMGUI, CUSTOMGUI_REAL), I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree),
      F64(DESC_MIN, 0.0), F64(DESC_MAX, kNinetyDegrees), F64(DESC_DEFAULT, kFiveDegrees)}},
    {WIRELOOM_SPLINE_MAX_LENGTH,
     EntryKind::REAL_FIELD,
     SPLINE,
     ShownWhen::ALWAYS,
     "Maximum Length",
     {I32(DESC_STEP, 1), I32(DESC_MIN, 0), F64(DESC_DEFAULT, 5.0), I32(DESC_UNIT, DESC_UNIT_METER)}},
};

} // namespace

// Each table function returns a constexpr array with static storage, so the entries stay valid for
// the life of the program.
EntryTable FooterEntries()
{
    return kFooter;
}

// The Selection tab starts closed. Its Edge head, caption and "Add New Selection" button carry the
// MODE_EDGE condition.
EntryTable SelectionTabHeadEntries()
{
    return kSelectionTabHead;
}

EntryTable SelectionTabPolygonEntries()
{
    return kSelectionTabPolygon;
}

// Two rows share the tab id and differ only in their condition and label: "Restrict Field" under
// RESTRICT_FIELDS, "Offset Field" under RESTRICT_NOT_FIELDS. This matches the extraction, which
// weights offsets only when the fields do not restrict. The Threshold slider (0 to 1, shown as a
// percent, default 0.5) carries the RESTRICT_FIELDS condition. The field list takes the ALWAYS
// condition and turns off color, direction and rotation.
EntryTable FieldTabEntries()
{
    return kFieldTab;
}

// Two different ids both carry the label "Segments", under opposite conditions
// (EDGE_SEGMENTS_RETURN and NOT_EDGE_SEGMENTS_RETURN). The Angle row is stored in radians and
// shown in degrees: one-degree steps, a range of 0 to ninety degrees, and a default of five.
EntryTable SplineTabEntries()
{
    return kSplineTab;
}

// Builds the three entries of selection row k: a link box with the given label, a "Create" button
// and an "X" button. Each takes its own id from the Edge or Polygon id functions for k. The array
// is returned by value and made per row, unlike the fixed tables above.
std::array<DescriptionEntry, 3> SelectionRowEntries(SelectionRows rows, Int32 k, const char* label)
{
    const Bool edge = rows == SelectionRows::EDGE;
    // Each parent is the three-column group of its mode, so one row of three entries fills exactly
    // one line of that group.
    const Int32 parent = edge ? WIRELOOM_GROUP_SELECTION_SUB : WIRELOOM_GROUP_POLYGON_SELECTION_ROWS;
    return {{
        {edge ? EdgeRowLinkId(k) : PolygonRowLinkId(k),
         EntryKind::LINK,
         parent,
         ShownWhen::ALWAYS,
         label,
         {I32(DESC_CUSTOMGUI, CUSTOMGUI_LINKBOX)}},
        {edge ? EdgeRowCreateId(k) : PolygonRowCreateId(k),
         EntryKind::PUSH_BUTTON,
         parent,
         ShownWhen::ALWAYS,
         "Create",
         {kPushButton}},
        {edge ? EdgeRowClearId(k) : PolygonRowClearId(k),
         EntryKind::PUSH_BUTTON,
         parent,
         ShownWhen::ALWAYS,
         "X",
         {kPushButton}},
    }};
}

} // namespace wireloom
