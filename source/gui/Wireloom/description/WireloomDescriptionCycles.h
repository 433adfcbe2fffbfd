// The members of the description's cycles, in display order, and the node types its links accept.
#pragma once

#include "Wireloom/description/WireloomDescriptionTable.h"

namespace wireloom
{

// Accept() makes this the only key of an accept container. The Objects list and the Camera link
// both use it.
inline constexpr Int32 kAcceptCamera = 5155; // camera objects
inline constexpr Int32 kAcceptTag = 5694;    // tags

// Each member pairs the stored value with its label. TableView takes the count from the array
// length, so adding a member needs only a longer list.
inline constexpr CycleMember kSourceMembers[] = {{SOURCE_GEO_CHILDREN, "Children"},
                                                 {SOURCE_GEO_OBJECTS, "Objects"}};
// IsShown compares WIRELOOM_MODE against these values. Outline also switches the Source Geo label
// to its trailing-space form.
inline constexpr CycleMember kModeMembers[] = {
    {MODE_EDGE, "Edge"}, {MODE_POLYGON, "Polygon"}, {MODE_OUTLINE, "Outline"}};
// Exploded is the value that reveals the Length rows in the Edge body.
inline constexpr CycleMember kConnectMembers[] = {{CONNECT_EDGE_TO_SPLINE, "Edge To Spline"},
                                                  {CONNECT_EXPLODED, "Exploded"}};
// Percentage and Absolute each show their own slider, and any value other than Full shows Pivot.
inline constexpr CycleMember kLengthMembers[] = {
    {LENGTH_FULL, "Full"}, {LENGTH_PERCENTAGE, "Percentage"}, {LENGTH_ABSOLUTE, "Absolute"}};
// None hides the facing rows, Camera shows the camera link, and View gets the separator without a
// line.
inline constexpr CycleMember kFacingMembers[] = {
    {FACING_NONE, "None"}, {FACING_VIEW, "View"}, {FACING_CAMERA, "Camera"}};
inline constexpr CycleMember kAngleModeMembers[] = {{ANGLE_MIN_MAX, "Min/Max"}, {ANGLE_RANGE, "Range"}};
inline constexpr CycleMember kSampleMembers[] = {
    {SAMPLE_CENTER, "Center"}, {SAMPLE_ALL_POINTS, "All Points"}, {SAMPLE_ANY_POINT, "Any Point"}};
// Selection brings in the selection tab and its rows, and Fields brings in the field tab.
inline constexpr CycleMember kRestrictMembers[] = {
    {RESTRICT_NONE, "None"}, {RESTRICT_SELECTION, "Selection"}, {RESTRICT_FIELDS, "Fields"}};
inline constexpr CycleMember kOutlineMembers[] = {{OUTLINE_FACING_ANGLE, "Facing Angle"},
                                                  {OUTLINE_VISIBLE_POLYGONS, "Visible Polygons"}};
// Open & Closed, together with Edge mode and Edge To Spline, is the case that EDGE_SEGMENTS_RETURN
// tests.
inline constexpr CycleMember kClosureMembers[] = {
    {CLOSURE_OPEN, "Open"}, {CLOSURE_CLOSED, "Closed"}, {CLOSURE_OPEN_AND_CLOSED, "Open & Closed"}};
inline constexpr CycleMember kSegmentsReturnMembers[] = {{RETURN_OPEN_AND_CLOSED, "Return Open & Closed"},
                                                         {RETURN_OPEN, "Return Open"},
                                                         {RETURN_CLOSED, "Return Closed"}};
inline constexpr CycleMember kSegmentsMembers[] = {{SEGMENTS_SINGLE, "Single"},
                                                   {SEGMENTS_AS_INPUT, "As Input"},
                                                   {SEGMENTS_EXPLODE_ALL, "Explode All"},
                                                   {SEGMENTS_AS_TAGS, "As Tags"}};
inline constexpr CycleMember kColorizeMembers[] = {{COLORIZE_NONE, "None"},
                                                   {COLORIZE_AS_INPUT, "As Input"},
                                                   {COLORIZE_RANDOM, "Random"},
                                                   {COLORIZE_GREYSCALE, "Greyscale"}};
inline constexpr CycleMember kSplineTypeMembers[] = {{SPLINE_LINEAR, "Linear"},
                                                     {SPLINE_CUBIC, "Cubic"},
                                                     {SPLINE_AKIMA, "Akima"},
                                                     {SPLINE_B_SPLINE, "B-Spline"},
                                                     {SPLINE_BEZIER, "Bezier"}};
inline constexpr CycleMember kIntermediateMembers[] = {{INTERMEDIATE_NONE, "None"},
                                                       {INTERMEDIATE_NATURAL, "Natural"},
                                                       {INTERMEDIATE_UNIFORM, "Uniform"},
                                                       {INTERMEDIATE_ADAPTIVE, "Adaptive"},
                                                       {INTERMEDIATE_SUBDIVIDED, "Subdivided"}};

// Parents that many rows name.
inline constexpr Int32 kPluginParent = WIRELOOM_PLUGIN_ID;
// The head's first row creates the group with this id under kPluginParent, and most head rows name
// it as their parent.
inline constexpr Int32 kMainGroup = WIRELOOM_GROUP_MAIN;

} // namespace wireloom
