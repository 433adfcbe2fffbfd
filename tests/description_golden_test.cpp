// The whole description for a table of generator states, as the attribute panel lists it, held
// against golden files in tests/data/description (WIRELOOM_UPDATE_GOLDEN=1 rewrites them).
#include "description_support.h"

using namespace wireloom;
using testsupport::StoredValues;

namespace
{

// One row of kStates; name and summary tie each golden file to the state it shows.
struct DescriptionState
{
    const char* name;    // golden file name without extension
    const char* summary; // first line of the golden file
    StoredValues values; // written over the Init defaults
    Bool settings;       // list every entry's settings too
};

// The states cover each mode, out-of-range mode and angle-mode values, and each setting that adds
// or swaps entries. Restrict Selection in Edge mode also sets a row flag to 2, to show how a value
// other than 1 lists. Each name is both the golden file name and the generated test name, so it
// must stay unique and made of letters, digits and underscores.
const DescriptionState kStates[] = {
    {"edge_default", "a new generator: Edge mode, every default", {}, false},
    {"polygon_default", "Mode Polygon", {{WIRELOOM_MODE, MODE_POLYGON}}, false},
    {"outline_default", "Mode Outline", {{WIRELOOM_MODE, MODE_OUTLINE}}, false},
    {"mode_out_of_range", "Mode 7: head, footer and tabs only", {{WIRELOOM_MODE, 7}}, false},
    {"source_objects_edge",
     "Source Geo Objects in Edge mode",
     {{WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS}},
     false},
    {"source_objects_outline",
     "Source Geo Objects in Outline mode",
     {{WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS}, {WIRELOOM_MODE, MODE_OUTLINE}},
     false},
    {"point_cap_exceeded",
     "the last build exceeded the point cap",
     {{WIRELOOM_POINT_CAP_EXCEEDED, 1}},
     false},
    {"connect_exploded", "Connect Exploded, Length Full", {{WIRELOOM_CONNECT, CONNECT_EXPLODED}}, false},
    {"length_percentage",
     "Connect Exploded, Length Percentage",
     {{WIRELOOM_CONNECT, CONNECT_EXPLODED}, {WIRELOOM_LENGTH_MODE, LENGTH_PERCENTAGE}},
     false},
    {"length_absolute",
     "Connect Exploded, Length Absolute",
     {{WIRELOOM_CONNECT, CONNECT_EXPLODED}, {WIRELOOM_LENGTH_MODE, LENGTH_ABSOLUTE}},
     false},
    {"facing_view", "Facing Angle View, Angle Mode Min/Max", {{WIRELOOM_FACING_SOURCE, FACING_VIEW}}, false},
    {"facing_camera", "Facing Angle Camera", {{WIRELOOM_FACING_SOURCE, FACING_CAMERA}}, false},
    {"facing_view_range",
     "Facing Angle View, Angle Mode Range",
     {{WIRELOOM_FACING_SOURCE, FACING_VIEW}, {WIRELOOM_ANGLE_MODE, ANGLE_RANGE}},
     false},
    {"angle_mode_out_of_range",
     "Facing Angle View, Angle Mode 3: neither the Min/Max pair nor the Range trio",
     {{WIRELOOM_FACING_SOURCE, FACING_VIEW}, {WIRELOOM_ANGLE_MODE, 3}},
     false},
    {"restrict_selection_edge",
     "Restrict Selection in Edge mode; edge rows 1 and 3 on, row 2 holds 2",
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}, {EdgeRowEnabledId(3), 1}, {EdgeRowEnabledId(2), 2}},
     false},
    {"restrict_selection_polygon",
     "Restrict Selection in Polygon mode; polygon rows 1 and 10 on",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_RESTRICT, RESTRICT_SELECTION}, {PolygonRowEnabledId(10), 1}},
     false},
    {"restrict_selection_outline",
     "Restrict Selection in Outline mode; polygon row 1 off, row 2 on",
     {{WIRELOOM_MODE, MODE_OUTLINE},
      {WIRELOOM_RESTRICT, RESTRICT_SELECTION},
      {PolygonRowEnabledId(1), 0},
      {PolygonRowEnabledId(2), 1}},
     false},
    {"restrict_fields_edge", "Restrict Fields in Edge mode", {{WIRELOOM_RESTRICT, RESTRICT_FIELDS}}, false},
    {"restrict_fields_polygon",
     "Restrict Fields in Polygon mode",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_RESTRICT, RESTRICT_FIELDS}},
     false},
    {"offset_fields", "Offset Fields on, Restrict None", {{WIRELOOM_OFFSET_FIELDS, 1}}, false},
    {"self_reference",
     "Offset Fields on and the self-reference counter at 3",
     {{WIRELOOM_OFFSET_FIELDS, 1}, {WIRELOOM_SELF_REFERENCE_COUNT, 3}},
     false},
    {"spline_open_and_closed",
     "Connect Edge To Spline, Spline Open & Closed: the return-kind Segments cycle",
     {{WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED}},
     false},
    {"spline_open_and_closed_exploded",
     "Connect Exploded, Spline Open & Closed: the Segments mode cycle",
     {{WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED}, {WIRELOOM_CONNECT, CONNECT_EXPLODED}},
     false},
    {"polygon_grow_absolute",
     "Mode Polygon, Absolute on: the Grow distance",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_GROW_ABSOLUTE, 1}},
     false},
    {"polygon_facing_camera",
     "Mode Polygon, Facing Angle Camera",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_FACING_SOURCE, FACING_CAMERA}},
     false},
    {"polygon_facing_view_range",
     "Mode Polygon, Facing Angle View, Angle Mode Range",
     {{WIRELOOM_MODE, MODE_POLYGON},
      {WIRELOOM_FACING_SOURCE, FACING_VIEW},
      {WIRELOOM_ANGLE_MODE, ANGLE_RANGE}},
     false},
    // Every entry's settings, over states that together show every entry.
    {"settings_edge_a",
     "settings; Edge: Source Geo Objects, point cap exceeded, Exploded Percentage, Facing Camera, "
     "Restrict Selection, Offset Fields on, self-reference counter 3",
     {{WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS},
      {WIRELOOM_POINT_CAP_EXCEEDED, 1},
      {WIRELOOM_CONNECT, CONNECT_EXPLODED},
      {WIRELOOM_LENGTH_MODE, LENGTH_PERCENTAGE},
      {WIRELOOM_FACING_SOURCE, FACING_CAMERA},
      {WIRELOOM_RESTRICT, RESTRICT_SELECTION},
      {WIRELOOM_OFFSET_FIELDS, 1},
      {WIRELOOM_SELF_REFERENCE_COUNT, 3}},
     true},
    {"settings_edge_b",
     "settings; Edge: Spline Open & Closed, Facing View with Angle Mode Range, Restrict Fields",
     {{WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED},
      {WIRELOOM_FACING_SOURCE, FACING_VIEW},
      {WIRELOOM_ANGLE_MODE, ANGLE_RANGE},
      {WIRELOOM_RESTRICT, RESTRICT_FIELDS}},
     true},
    {"settings_edge_c",
     "settings; Edge: Exploded Absolute, Facing View with Angle Mode Min/Max",
     {{WIRELOOM_CONNECT, CONNECT_EXPLODED},
      {WIRELOOM_LENGTH_MODE, LENGTH_ABSOLUTE},
      {WIRELOOM_FACING_SOURCE, FACING_VIEW}},
     true},
    {"settings_polygon_a",
     "settings; Polygon: Absolute on, Facing Camera, Restrict Fields",
     {{WIRELOOM_MODE, MODE_POLYGON},
      {WIRELOOM_GROW_ABSOLUTE, 1},
      {WIRELOOM_FACING_SOURCE, FACING_CAMERA},
      {WIRELOOM_RESTRICT, RESTRICT_FIELDS}},
     true},
    {"settings_polygon_b",
     "settings; Polygon: Absolute off, Restrict Selection",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     true},
    {"settings_outline",
     "settings; Outline: Source Geo Objects",
     {{WIRELOOM_MODE, MODE_OUTLINE}, {WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS}},
     true},
};

// Parameterized over kStates with the DescriptionTest fixture.
class DescriptionGoldenTest : public testsupport::DescriptionTest,
                              public ::testing::WithParamInterface<DescriptionState>
{
};

} // namespace

TEST_P(DescriptionGoldenTest, ListingMatchesGoldenFile)
{
    const DescriptionState& state = GetParam();
    Description description;
    // The flags are checked before the listing, so a build that exits early shows here rather than
    // only as a golden mismatch.
    EXPECT_EQ(Int32(DescribeWith(state.values, description)), 6)
        << "a full build sets LOADED and RECURSIONLOCK";
    host::ListingOptions options;
    // Only the settings states list every entry's settings; the others list labels and values
    // only.
    options.settings = state.settings;
    // The summary goes first as a "# " line, so each golden file names its own state. Values are
    // read from Data(), which holds the values just stored.
    const std::string text = std::string("# ") + state.summary + "\n" +
                             host::ListDescription(description, Data(), nullptr, options);
    // The path is relative to the golden data folder and takes a .txt extension.
    testsupport::ExpectMatchesGolden(std::string("description/") + state.name + ".txt", text);
}

// Test names come from the state names.
INSTANTIATE_TEST_SUITE_P(States, DescriptionGoldenTest, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<DescriptionState>& info)
                         { return info.param.name; });
