// Description rows of the head (every mode) and of the Edge body.
#include "Wireloom/description/WireloomDescriptionCycles.h"

namespace wireloom
{

namespace
{

using Kind = EntryKind;
using When = ShownWhen;

// kCheckedIcon and kUncheckedIcon are the on and off images of the Objects list's first flag
// column, and the eyeball pair are those of its second. The list declares two flag columns.
constexpr Int32 kCheckedIcon = 300000131;
constexpr Int32 kUncheckedIcon = 300000130;
constexpr Int32 kEyeballIcon = 1057900;
constexpr Int32 kEyeballOffIcon = 1057901;

// Short aliases for the two parents that the rows name most often.
constexpr Int32 PLUGIN = kPluginParent;
constexpr Int32 MAIN = kMainGroup;

// The Source Geo cycle comes in three forms: the label gains a trailing space in Outline mode or
// with an Objects list, and the list makes it a collapse parent.
// clang-format off
constexpr DescriptionEntry kHead[] = {
    {MAIN, Kind::GROUP, PLUGIN, When::ALWAYS, "Wireloom",
     {Columns(1), kOpen, kScale}},
    {WIRELOOM_SOURCE_MODE, Kind::CYCLE_DROPDOWN, MAIN, When::SOURCE_PLAIN_LABEL, "Source Geo",
     {B(DESC_GUIOPEN, true), I32(DESC_DEFAULT, SOURCE_GEO_CHILDREN)}, kSourceMembers},
    {WIRELOOM_SOURCE_MODE, Kind::CYCLE_DROPDOWN, MAIN, When::SOURCE_OUTLINE_LABEL, "Source Geo ",
     {B(DESC_GUIOPEN, true), I32(DESC_DEFAULT, SOURCE_GEO_CHILDREN)}, kSourceMembers},
    {WIRELOOM_SOURCE_MODE, Kind::CYCLE_DROPDOWN, MAIN, When::SOURCE_OBJECTS, "Source Geo ",
     {B(DESC_GUIOPEN, true), I32(DESC_DEFAULT, SOURCE_GEO_CHILDREN), kCollapseParent}, kSourceMembers},
    {WIRELOOM_SOURCE_OBJECTS, Kind::INEXCLUDE_LIST, MAIN, When::SOURCE_OBJECTS, "Objects",
     {Accept(kAcceptCamera), B(IN_EXCLUDE_FLAG_SEND_SELCHANGE_MSG, true), I32(IN_EXCLUDE_FLAG_INIT_STATE, 3),
      I32(IN_EXCLUDE_FLAG_NUM_FLAGS, 2), I32(IN_EXCLUDE_FLAG_IMAGE_01_ON, kCheckedIcon),
      I32(IN_EXCLUDE_FLAG_IMAGE_01_OFF, kUncheckedIcon), I32(IN_EXCLUDE_FLAG_IMAGE_02_ON, kEyeballIcon),
      I32(IN_EXCLUDE_FLAG_IMAGE_02_OFF, kEyeballOffIcon), CollapseUnder(WIRELOOM_SOURCE_MODE, DTYPE_LONG),
      I32(IN_EXCLUDE_FLAG_BIG_MODE_SIZE, 150)}},
    {WIRELOOM_GROUP_SOURCE_BUTTONS, Kind::GROUP, MAIN, When::SOURCE_OBJECTS, nullptr,
     {Columns(3), kOpen, kScale, CollapseUnder(WIRELOOM_SOURCE_MODE, DTYPE_LONG)}, {}, MAIN},
    {WIRELOOM_HIDE_SOURCES, Kind::PUSH_BUTTON, WIRELOOM_GROUP_SOURCE_BUTTONS, When::SOURCE_OBJECTS, "Hide Sources",
     {kPushButton}},
    {WIRELOOM_SEP_POINT_CAP_WARNING, Kind::SEPARATOR, MAIN, When::POINT_CAP_EXCEEDED, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_POINT_CAP_WARNING, Kind::GROUP, MAIN, When::POINT_CAP_EXCEEDED, nullptr,
     {Columns(2), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_POINT_CAP_WARNING_ICON, Kind::BITMAP_BUTTON, WIRELOOM_GROUP_POINT_CAP_WARNING, When::POINT_CAP_EXCEEDED, "",
     {kBitmapButton, B(BITMAPBUTTON_BUTTON, true)}},
    {WIRELOOM_OVERRIDE_POINT_CAP, Kind::PUSH_BUTTON, WIRELOOM_GROUP_POINT_CAP_WARNING, When::POINT_CAP_EXCEEDED, "Override",
     {kPushButton}},
    {WIRELOOM_SEP_BEFORE_MODE, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_MODE, Kind::CYCLE_DROPDOWN, MAIN, When::ALWAYS, "Mode",
     {I32(DESC_DEFAULT, MODE_EDGE)}, kModeMembers},
    {WIRELOOM_SEP_AFTER_MODE, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
};
// clang-format on

// clang-format off
constexpr DescriptionEntry kEdgeBody[] = {
    {WIRELOOM_ANGLE_THRESHOLD, Kind::REAL_SLIDER, MAIN, When::ALWAYS, "Threshold",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, kHalfTurn), F64(DESC_DEFAULT, 0.0), kCollapseParent}},
    {WIRELOOM_GROUP_THRESHOLD_OPTIONS, Kind::GROUP, MAIN, When::ALWAYS, nullptr,
     {Columns(2), kOpen, kScale, I32(DESC_PARENT_COLLAPSE, WIRELOOM_ANGLE_THRESHOLD)}, {}, MAIN},
    {WIRELOOM_THRESHOLD_INVERT, Kind::CHECK_BOX, WIRELOOM_GROUP_THRESHOLD_OPTIONS, When::ALWAYS, "Invert",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_DRAW_OPEN_EDGES, Kind::CHECK_BOX, WIRELOOM_GROUP_THRESHOLD_OPTIONS, When::ALWAYS, "Draw Open Edges",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_AFTER_THRESHOLD, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_OFFSET_EDGE, Kind::GROUP, MAIN, When::ALWAYS, nullptr,
     {Columns(2), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_OFFSET, Kind::REAL_FIELD, WIRELOOM_GROUP_OFFSET_EDGE, When::ALWAYS, "Offset          ",
     {I32(DESC_UNIT, DESC_UNIT_METER), I32(DESC_STEP, 1), I32(DESC_MINSLIDER, 0), I32(DESC_DEFAULT, 0)}},
    {WIRELOOM_OFFSET_FIELDS, Kind::CHECK_BOX, WIRELOOM_GROUP_OFFSET_EDGE, When::ALWAYS, "Fields",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_AFTER_OFFSET, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_CONNECT, Kind::CYCLE_DROPDOWN, MAIN, When::ALWAYS, "Connect",
     {I32(DESC_DEFAULT, CONNECT_EDGE_TO_SPLINE)}, kConnectMembers},
    {WIRELOOM_SEP_AFTER_CONNECT, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_LENGTH_MODE, Kind::CYCLE_DROPDOWN, MAIN, When::CONNECT_EXPLODED, "Length",
     {I32(DESC_DEFAULT, LENGTH_FULL)}, kLengthMembers},
    {WIRELOOM_LENGTH_PERCENT, Kind::REAL_SLIDER, MAIN, When::LENGTH_PERCENTAGE, "Percentage",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_PERCENT), F64(DESC_STEP, 0.01), F64(DESC_DEFAULT, 1.0),
      F64(DESC_MIN, 0.0), F64(DESC_MINSLIDER, 0.0), F64(DESC_MAXSLIDER, 1.0)}},
    {WIRELOOM_LENGTH_ABSOLUTE, Kind::REAL_SLIDER, MAIN, When::LENGTH_ABSOLUTE, "Absolute",
     {I32(DESC_UNIT, DESC_UNIT_METER), kSlider, I32(DESC_STEP, 1), I32(DESC_MINSLIDER, 0),
      I32(DESC_MAXSLIDER, 50), I32(DESC_MIN, 0), I32(DESC_DEFAULT, 2)}},
    {WIRELOOM_LENGTH_PIVOT, Kind::REAL_SLIDER, MAIN, When::LENGTH_NOT_FULL, "Pivot",
     {I32(DESC_UNIT, DESC_UNIT_PERCENT), kSlider, F64(DESC_STEP, 0.01), F64(DESC_DEFAULT, 0.5),
      F64(DESC_MAXSLIDER, 1.0), F64(DESC_MINSLIDER, 0.0), F64(DESC_MIN, 0.0), F64(DESC_MAX, 1.0)}},
    {WIRELOOM_SEP_FACING_B, Kind::SEPARATOR, MAIN, When::ALWAYS, "Facing Angle",
     {kGap}},
    {WIRELOOM_FACING_SOURCE, Kind::CYCLE_DROPDOWN, MAIN, When::ALWAYS, "Facing Angle",
     {I32(DESC_DEFAULT, FACING_NONE)}, kFacingMembers},
};
// clang-format on

// Built in Edge mode, and in Polygon mode after its own Facing Angle cycle.
// clang-format off
constexpr DescriptionEntry kFacing[] = {
    {WIRELOOM_SEP_BEFORE_CAMERA, Kind::SEPARATOR, MAIN, When::FACING_CAMERA, nullptr,
     {kGap}},
    {WIRELOOM_GROUP_CAMERA, Kind::GROUP, MAIN, When::FACING_CAMERA, nullptr,
     {Columns(2), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_CAMERA_LINK, Kind::LINK, WIRELOOM_GROUP_CAMERA, When::FACING_CAMERA, "Camera         ",
     {Accept(kAcceptCamera), kScale}},
    {WIRELOOM_CAMERA_CREATE, Kind::PUSH_BUTTON, WIRELOOM_GROUP_CAMERA, When::FACING_CAMERA, "Create",
     {kPushButton}},
    {WIRELOOM_SEP_AFTER_CAMERA, Kind::SEPARATOR, MAIN, When::FACING_CAMERA, nullptr,
     {kLine}},
    {WIRELOOM_SEP_AFTER_CAMERA, Kind::SEPARATOR, MAIN, When::FACING_NOT_CAMERA, nullptr,
     {kGap}},
    {WIRELOOM_ANGLE_MODE, Kind::CYCLE_DROPDOWN, MAIN, When::FACING_ON, "Angle Mode",
     {I32(DESC_DEFAULT, ANGLE_MIN_MAX)}, kAngleModeMembers},
    {WIRELOOM_ANGLE_MIN, Kind::REAL_SLIDER, MAIN, When::ANGLE_MIN_MAX, "Angle Min",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, kHalfTurn), F64(DESC_DEFAULT, 0.0)}},
    {WIRELOOM_ANGLE_MAX, Kind::REAL_SLIDER, MAIN, When::ANGLE_MIN_MAX, "Angle Max",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, kHalfTurn), F64(DESC_DEFAULT, kNinetyDegrees)}},
    {WIRELOOM_ANGLE_RANGE, Kind::REAL_SLIDER, MAIN, When::ANGLE_RANGE, "Range",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, kHalfTurn), F64(DESC_DEFAULT, kFiveDegrees)}},
    {WIRELOOM_ANGLE_CENTER, Kind::REAL_SLIDER, MAIN, When::ANGLE_RANGE, "Angle",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MIN, 0.0),
      F64(DESC_MAX, kHalfTurn), F64(DESC_DEFAULT, kNinetyDegrees)}},
    {WIRELOOM_ANGLE_RATE, Kind::REAL_SLIDER, MAIN, When::ANGLE_RANGE, "Angle Rate",
     {kSlider, I32(DESC_UNIT, DESC_UNIT_DEGREE), F64(DESC_STEP, kOneDegree), F64(DESC_MINSLIDER, 0.0),
      F64(DESC_MAXSLIDER, kHalfTurn), F64(DESC_DEFAULT, 0.0)}},
    {WIRELOOM_GROUP_ANGLE_PRESETS, Kind::GROUP, MAIN, When::FACING_ON, nullptr,
     {Columns(6), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_PRESET_ALL, Kind::PUSH_BUTTON, WIRELOOM_GROUP_ANGLE_PRESETS, When::FACING_ON, "All",
     {kPushButton}},
    {WIRELOOM_PRESET_FRONT, Kind::PUSH_BUTTON, WIRELOOM_GROUP_ANGLE_PRESETS, When::FACING_ON, "Front",
     {kPushButton}},
    {WIRELOOM_PRESET_BACK, Kind::PUSH_BUTTON, WIRELOOM_GROUP_ANGLE_PRESETS, When::FACING_ON, "Back",
     {kPushButton}},
    {WIRELOOM_PRESET_OUTLINE, Kind::PUSH_BUTTON, WIRELOOM_GROUP_ANGLE_PRESETS, When::FACING_ON, "Outline",
     {kPushButton}},
    {WIRELOOM_LOCK_VIEW, Kind::PUSH_BUTTON, WIRELOOM_GROUP_ANGLE_PRESETS, When::FACING_ON, "Lock View",
     {kPushButton}},
};
// clang-format on

// clang-format off
constexpr DescriptionEntry kEdgeBodyTail[] = {
    {WIRELOOM_SEP_FACING_A, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_GROUP_VISIBILITY, Kind::GROUP, MAIN, When::ALWAYS, nullptr,
     {Columns(1), kOpen, kScale}, {}, MAIN},
    {WIRELOOM_ERASE_NGONS, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY, When::ALWAYS, "Erase Ngons ",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_GROUP_VISIBILITY_GRID, Kind::GROUP, WIRELOOM_GROUP_VISIBILITY, When::ALWAYS, nullptr,
     {Columns(3), kOpen, kNoScale}},
    {WIRELOOM_VISIBLE_ONLY, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY_GRID, When::ALWAYS, "Visible Only  ",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_VISIBILITY_SAMPLE, Kind::CYCLE_PLAIN, WIRELOOM_GROUP_VISIBILITY_GRID, When::ALWAYS, "Sample",
     {I32(DESC_DEFAULT, SAMPLE_CENTER)}, kSampleMembers},
    {WIRELOOM_VISIBILITY_INVERT, Kind::CHECK_BOX, WIRELOOM_GROUP_VISIBILITY_GRID, When::ALWAYS, "Invert",
     {kCheckBox, kCheckOff}},
    {WIRELOOM_SEP_BEFORE_RESTRICT, Kind::SEPARATOR, MAIN, When::ALWAYS, nullptr,
     {kLine}},
    {WIRELOOM_RESTRICT, Kind::CYCLE_DROPDOWN, MAIN, When::ALWAYS, "Restrict         ",
     {I32(DESC_DEFAULT, RESTRICT_NONE)}, kRestrictMembers},
};
// clang-format on

} // namespace

// kHead is built in every mode. Its three Source Geo rows share one id, and their conditions pick
// exactly one: not Objects and not Outline, not Objects and Outline, or Objects. Only the Objects
// form is a collapse parent. The Objects list and the source-button group fold under it through
// CollapseUnder with DTYPE_LONG, the type a drop-down's id gets. The button group's last field
// makes the single-id filter test it as the main group. The point-cap separator, group, icon and
// Override button appear only while the cap flag is 1.
EntryTable HeadEntries()
{
    // TableView's array constructor gives a pointer to this namespace-scope array and its length,
    // and both stay valid for the life of the program.
    return kHead;
}

// The kEdgeBody block is built only in Edge mode, so every row condition here also needs Mode
// Edge. The Threshold slider is a collapse parent, and its options group names it under
// DESC_PARENT_COLLAPSE. Angles are stored in radians, with step kOneDegree and a range of 0 to
// kHalfTurn. Example: with Connect Exploded and Length Absolute, the Length cycle, the Absolute
// slider and Pivot show, while Percentage stays hidden. With Connect Edge To Spline, none of the
// four show.
EntryTable EdgeBodyEntries()
{
    // The table ends with a separator labelled Facing Angle and then the Facing Angle cycle. The
    // facing block built right after reads that cycle's value.
    return kEdgeBody;
}

// kFacing serves two blocks: after the Edge body in Edge mode, and after the Polygon/Outline
// entries in Polygon mode. Two rows share WIRELOOM_SEP_AFTER_CAMERA: a line when Facing Angle is
// Camera, a gap for any value other than Camera or None, and neither for None. The Min/Max and
// Range rows exclude each other. Example: Facing View with Angle Mode Range builds the gap, Angle
// Mode, Range, Angle, Angle Rate and the preset group with its five buttons.
EntryTable FacingEntries()
{
    // Both facing blocks get this same table, so a change here shows in Edge and Polygon mode
    // alike.
    return kFacing;
}

// kEdgeBodyTail closes the Edge body with a one-column visibility group. The group holds Erase
// Ngons and a three-column grid that does not scale horizontally, containing Visible Only, the
// plain Sample cycle and Invert. It ends with the Restrict cycle, whose value gates the selection
// tab and its rows, and, together with Offset Fields, the field tab.
EntryTable EdgeBodyTailEntries()
{
    return kEdgeBodyTail;
}

} // namespace wireloom
