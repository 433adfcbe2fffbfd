// Description rows of the Polygon and Outline body. The two modes share one sequence; the rows
// that belong to one mode only say so in their condition. The facing block of the Edge body is
// built between the two tables in Polygon mode.
#include "Wireloom/description/WireloomDescriptionCycles.h"

namespace wireloom
{

namespace
{

using Kind = EntryKind;
using When = ShownWhen;

// Parent of the top-level rows, and the trailing value of each group entry. Each entry reads: id,
// kind, parent, visibility condition, name (nullptr for unnamed separators, groups and fillers),
// settings, and cycle members where the kind has them.
constexpr Int32 MAIN = kMainGroup;

// clang-format off
constexpr DescriptionEntry kPolygonOutline[] = {
    {WIRELOOM_ANGLE_THRESHOLD, Kind::REAL_SLIDER, MAIN, When::MODE_POLYGON, "Threshold",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, kHalfTurn), F64(DESC_DEFAULT, 0.0), kCollapseParent}},
    {WIRELOOM_GROUP_THRESHOLD_OPTIONS, Kind::GROUP, MAIN, When::MODE_POLYGON, nullptr,
     {Columns(2), kOpen, kScale, I32(DESC_PARENT_COLLAPSE, WIRELOOM_ANGLE_THRESHOLD)}, {}, MAIN},
    {WIRELOOM_THRESHOLD_INVERT, Kind::CHECK_BOX, WIRELOOM_GROUP_THRESHOLD_OPTIONS, When::MODE_POLYGON, "Invert",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_AFTER_THRESHOLD, Kind::SEPARATOR, MAIN, When::MODE_POLYGON, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_OFFSET_GROW, Kind::GROUP, MAIN, When::ALWAYS, nullptr,
     {Columns(2), kOpen, kNoScale}, {}, MAIN},
    {WIRELOOM_OFFSET, Kind::REAL_FIELD, WIRELOOM_GROUP_OFFSET_GROW, When::ALWAYS, "Offset          ",
     {I32(DESC_UNIT, DESC_UNIT_METER), I32(DESC_STEP, 1), I32(DESC_DEFAULT, 0)}},
    {WIRELOOM_OFFSET_FIELDS, Kind::CHECK_BOX, WIRELOOM_GROUP_OFFSET_GROW, When::ALWAYS, "Fields   ",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_BEFORE_OUTLINE, Kind::SEPARATOR, MAIN, When::MODE_OUTLINE, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_OUTLINE, Kind::GROUP, MAIN, When::MODE_OUTLINE, nullptr,
     {Columns(1), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_OUTLINE_METHOD, Kind::CYCLE_DROPDOWN, WIRELOOM_GROUP_OUTLINE, When::MODE_OUTLINE, "Outline        ",
     {I32(DESC_DEFAULT, OUTLINE_FACING_ANGLE)}, kOutlineMembers},
    {WIRELOOM_GROW_DISTANCE, Kind::REAL_FIELD, WIRELOOM_GROUP_OFFSET_GROW, When::GROW_DISTANCE, "Grow          ",
     {I32(DESC_UNIT, DESC_UNIT_METER), I32(DESC_STEP, 1), I32(DESC_DEFAULT, 0)}},
    {WIRELOOM_GROW_PERCENT, Kind::REAL_FIELD, WIRELOOM_GROUP_OFFSET_GROW, When::GROW_PERCENT, "Grow          ",
     {I32(DESC_UNIT, DESC_UNIT_PERCENT), F64(DESC_STEP, 0.01), F64(DESC_DEFAULT, 1.0)}},
    {WIRELOOM_GROW_ABSOLUTE, Kind::CHECK_BOX, WIRELOOM_GROUP_OFFSET_GROW, When::MODE_POLYGON, "Absolute",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_BEFORE_CAMERA, Kind::SEPARATOR, MAIN, When::MODE_OUTLINE, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_CAMERA, Kind::GROUP, MAIN, When::MODE_OUTLINE, nullptr,
     {Columns(2), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_CAMERA_LINK, Kind::LINK, WIRELOOM_GROUP_CAMERA, When::MODE_OUTLINE, "Lock View    ",
     {Accept(kAcceptCamera), kScale}},
    {WIRELOOM_CAMERA_CREATE, Kind::PUSH_BUTTON, WIRELOOM_GROUP_CAMERA, When::MODE_OUTLINE, "Create",
     {kPushButton}},
    {WIRELOOM_SEP_FACING_A, Kind::SEPARATOR, MAIN, When::MODE_POLYGON, "Facing Angle",
     {kGap}},
    {WIRELOOM_FACING_SOURCE, Kind::CYCLE_DROPDOWN, MAIN, When::MODE_POLYGON, "Facing Angle",
     {I32(DESC_DEFAULT, FACING_NONE)}, kFacingMembers},
};
// clang-format on

// The visibility group stays empty in these modes: its grid hangs in the main group instead.
// clang-format off
constexpr DescriptionEntry kPolygonOutlineTail[] = {
    {WIRELOOM_SEP_FACING_B, Kind::SEPARATOR, MAIN, When::MODE_POLYGON, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_VISIBILITY, Kind::GROUP, MAIN, When::MODE_POLYGON, nullptr,
     {Columns(1), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_GROUP_VISIBILITY_GRID, Kind::GROUP, MAIN, When::MODE_POLYGON, nullptr,
     {Columns(3), kOpen, kNoScale}},
    {WIRELOOM_ERASE_NGONS, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, "Erase Ngons",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_GRID_SPACER_1, Kind::GRID_FILLER, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, nullptr,
     {kScale, I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_GRID_SPACER_2, Kind::GRID_FILLER, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, nullptr,
     {kScale, I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_TRACE_OUTLINE, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, "Trace Outline",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_GRID_SPACER_3, Kind::GRID_FILLER, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, nullptr,
     {kScale, I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_GRID_SPACER_4, Kind::GRID_FILLER, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, nullptr,
     {kScale, I32(DESC_CUSTOMGUI, CUSTOMGUI_STATICTEXT)}},
    {WIRELOOM_VISIBLE_ONLY, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, "Visible Only  ",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_VISIBILITY_SAMPLE, Kind::CYCLE_PLAIN, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, "Sample",
     {I32(DESC_DEFAULT, SAMPLE_CENTER)}, kSampleMembers},
    {WIRELOOM_VISIBILITY_INVERT, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY_GRID, When::MODE_POLYGON, "Invert",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_GROUP_RESTRICT, Kind::GROUP, MAIN, When::ALWAYS, nullptr,
     {Columns(1), kOpen, kNoScale}, {}, MAIN},
    {WIRELOOM_SEP_BEFORE_RESTRICT, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_RESTRICT, Kind::CYCLE_DROPDOWN, MAIN, When::ALWAYS, "Restrict         ",
     {I32(DESC_DEFAULT, RESTRICT_NONE)}, kRestrictMembers},
    {WIRELOOM_GROUP_FACE_SELECTIONS, Kind::GROUP, MAIN, When::RESTRICT_FIELDS, nullptr,
     {Columns(1), kOpen, kNoScale}, {}, MAIN},
    {WIRELOOM_SELECTIONS_CAPTION, Kind::SEPARATOR, WIRELOOM_GROUP_FACE_SELECTIONS, When::RESTRICT_FIELDS, "Face Selections",
     {kGap}},
};
// clang-format on

} // namespace

// The first part of the Polygon/Outline body, in table order: Threshold with its options group,
// Offset and Grow, the Outline method, the Lock View camera row and the Facing Angle dropdown.
// Threshold is a degree slider from 0 to kHalfTurn in kOneDegree steps. Its kCollapseParent pairs
// with the options group's DESC_PARENT_COLLAPSE, which names the Threshold id, so Invert folds
// under the slider. The three Grow rows share the Offset group: Distance and Percent each show on
// their own condition, and Absolute shows in Polygon mode only.
EntryTable PolygonOutlineEntries()
{
    // The table is a constexpr array at namespace scope, so it lives for the whole program.
    return kPolygonOutline;
}

// Rows that follow the facing block: the visibility grid, Restrict and the Face Selections
// caption. The grid has three columns and nine entries, filled row by row: Erase Ngons and two
// fillers, then Trace Outline and two fillers, then Visible Only, Sample and Invert. Removing a
// filler shifts every later cell one place. Restrict and its separator show in every mode, while
// the Face Selections group and caption show only under RESTRICT_FIELDS.
EntryTable PolygonOutlineTailEntries()
{
    // Labels keep their trailing spaces as part of the name string, here and in the first table,
    // so trimming them changes the text shown.
    return kPolygonOutlineTail;
}

} // namespace wireloom
