// GetDDescription: the single-id filter, the failure exits, the flags and result, labels with
// trailing spaces, and states whose entries are the same.
#include "description_support.h"

#include <string>
#include <vector>

using namespace wireloom;
using testsupport::StoredValues;

namespace
{

// Its EntriesOf helper is reused by DescriptionSameEntriesTest below.
class DescriptionBuildTest : public testsupport::DescriptionTest
{
protected:
    // The listing with settings but with no stored values, to compare entries and not values.
    std::string EntriesOf(const StoredValues& values)
    {
        // Values are stored before the build, because each build reads the generator's stored
        // values.
        Store(values);
        Description description;
        Describe(description);
        host::ListingOptions options;
        options.settings = true;
        // An empty value container prints every value as an empty one. Two states whose stored
        // values differ therefore compare equal when their entries and settings match.
        return host::ListDescription(description, BaseContainer(), nullptr, options);
    }
};

struct SingleIdCase
{
    // Used as the generated test name, so it must be unique and made only of letters, digits and
    // underscores.
    const char* name;
    StoredValues values;
    // The id passed as the single-id filter. Only its first level decides what is added, as
    // IdWithASecondLevel shows.
    DescID requested;
    // Ids in the order the filtered build records them; empty means the request adds nothing.
    std::vector<Int32> expected;
};

// Values that switch on every optional group in Edge mode, so a request for the main group shows
// each group that tests it.
const StoredValues kEverythingInEdge = {{WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS},
                                        {WIRELOOM_POINT_CAP_EXCEEDED, 1},
                                        {WIRELOOM_FACING_SOURCE, FACING_CAMERA},
                                        {WIRELOOM_RESTRICT, RESTRICT_SELECTION},
                                        {WIRELOOM_OFFSET_FIELDS, 1}};

// A filtered build adds an entry only when its test id matches the request. The main group brings
// in the groups that test it, and the footer brings its Point Cap row. A group that tests another
// id adds nothing when asked for by its own id. The selection subgroup tests its own id in Polygon
// mode but the main group in Edge mode, so the Edge request comes back empty.
const SingleIdCase kSingleIdCases[] = {
    {"ValueTestsItsOwnId", {}, DescID(WIRELOOM_ANGLE_THRESHOLD), {WIRELOOM_ANGLE_THRESHOLD}},
    {"GroupTestingTheMainGroupAddsNothing", {}, DescID(WIRELOOM_GROUP_THRESHOLD_OPTIONS), {}},
    {"MainGroupAddsGroupsThatTestIt",
     kEverythingInEdge,
     DescID(WIRELOOM_GROUP_MAIN),
     {WIRELOOM_GROUP_MAIN, WIRELOOM_GROUP_SOURCE_BUTTONS, WIRELOOM_GROUP_POINT_CAP_WARNING,
      WIRELOOM_GROUP_THRESHOLD_OPTIONS, WIRELOOM_GROUP_OFFSET_EDGE, WIRELOOM_GROUP_CAMERA,
      WIRELOOM_GROUP_ANGLE_PRESETS, WIRELOOM_GROUP_VISIBILITY, WIRELOOM_GROUP_SELECTION_SUB}},
    {"MainGroupInPolygonMode",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_RESTRICT, RESTRICT_FIELDS}},
     DescID(WIRELOOM_GROUP_MAIN),
     {WIRELOOM_GROUP_MAIN, WIRELOOM_GROUP_THRESHOLD_OPTIONS, WIRELOOM_GROUP_OFFSET_GROW,
      WIRELOOM_GROUP_VISIBILITY, WIRELOOM_GROUP_RESTRICT, WIRELOOM_GROUP_FACE_SELECTIONS}},
    {"MainGroupInOutlineMode",
     {{WIRELOOM_MODE, MODE_OUTLINE}, {WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     DescID(WIRELOOM_GROUP_MAIN),
     {WIRELOOM_GROUP_MAIN, WIRELOOM_GROUP_OFFSET_GROW, WIRELOOM_GROUP_OUTLINE, WIRELOOM_GROUP_CAMERA,
      WIRELOOM_GROUP_RESTRICT, WIRELOOM_GROUP_POLYGON_SELECTION_ROWS}},
    {"FooterAddsThePointCapRow",
     {},
     DescID(WIRELOOM_GROUP_FOOTER),
     {WIRELOOM_GROUP_FOOTER, WIRELOOM_GROUP_POINT_CAP}},
    {"PointCapRowAlone", {}, DescID(WIRELOOM_GROUP_POINT_CAP), {}},
    {"FieldTabAddsItsInnerGroup",
     {{WIRELOOM_OFFSET_FIELDS, 1}},
     DescID(WIRELOOM_GROUP_FIELD_TAB),
     {WIRELOOM_GROUP_FIELD_TAB, WIRELOOM_GROUP_FIELD}},
    {"SplineGroupAddsTheColorizeRow",
     {},
     DescID(WIRELOOM_GROUP_SPLINE),
     {WIRELOOM_GROUP_SPLINE, WIRELOOM_GROUP_COLORIZE}},
    {"VisibilityGridTestsItsOwnId",
     {{WIRELOOM_MODE, MODE_POLYGON}},
     DescID(WIRELOOM_GROUP_VISIBILITY_GRID),
     {WIRELOOM_GROUP_VISIBILITY_GRID}},
    {"PolygonSelectionGroupTestsItsOwnId",
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     DescID(WIRELOOM_GROUP_SELECTION_SUB),
     {WIRELOOM_GROUP_SELECTION_SUB}},
    {"EdgeSelectionGroupTestsTheMainGroup",
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     DescID(WIRELOOM_GROUP_SELECTION_SUB),
     {}},
    {"SelectionRowLink",
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     DescID(EdgeRowLinkId(1)),
     {EdgeRowLinkId(1)}},
    {"IdWithASecondLevel",
     {},
     DescID(DescLevel(WIRELOOM_ANGLE_THRESHOLD), DescLevel(1)),
     {WIRELOOM_ANGLE_THRESHOLD}},
    {"EntryNotShown", {}, DescID(WIRELOOM_LENGTH_ABSOLUTE), {}},
    {"PluginIdIsNoEntry", {}, DescID(WIRELOOM_PLUGIN_ID), {}},
};

// Runs each SingleIdCase through the DescriptionTest fixture.
class DescriptionSingleIdTest : public testsupport::DescriptionTest,
                                public ::testing::WithParamInterface<SingleIdCase>
{
};

struct LabelCase
{
    StoredValues values;
    Int32 id;
    const char* text;
    // The number of spaces appended to text to form the expected label.
    int trailingSpaces;
};

// Each overrides only the mode; everything else keeps its Init default.
const StoredValues kPolygon = {{WIRELOOM_MODE, MODE_POLYGON}};
const StoredValues kOutline = {{WIRELOOM_MODE, MODE_OUTLINE}};

// The labels whose trailing spaces are easy to lose, counted one by one.
const LabelCase kLabelCases[] = {
    {{}, WIRELOOM_SOURCE_MODE, "Source Geo", 0},
    {kOutline, WIRELOOM_SOURCE_MODE, "Source Geo", 1},
    {{{WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS}}, WIRELOOM_SOURCE_MODE, "Source Geo", 1},
    {{}, WIRELOOM_OFFSET, "Offset", 10},
    {kPolygon, WIRELOOM_OFFSET, "Offset", 10},
    {{}, WIRELOOM_OFFSET_FIELDS, "Fields", 0},
    {kPolygon, WIRELOOM_OFFSET_FIELDS, "Fields", 3},
    {{{WIRELOOM_FACING_SOURCE, FACING_CAMERA}}, WIRELOOM_CAMERA_LINK, "Camera", 9},
    {kOutline, WIRELOOM_CAMERA_LINK, "Lock View", 4},
    {{}, WIRELOOM_ERASE_NGONS, "Erase Ngons", 1},
    {kPolygon, WIRELOOM_ERASE_NGONS, "Erase Ngons", 0},
    {{}, WIRELOOM_VISIBLE_ONLY, "Visible Only", 2},
    {{}, WIRELOOM_RESTRICT, "Restrict", 9},
    {kOutline, WIRELOOM_OUTLINE_METHOD, "Outline", 8},
    {kPolygon, WIRELOOM_GROW_PERCENT, "Grow", 10},
    {{{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_GROW_ABSOLUTE, 1}}, WIRELOOM_GROW_DISTANCE, "Grow", 10},
    {{}, WIRELOOM_POINT_CAP, "Point Cap", 5},
    {{}, WIRELOOM_INPUT_POINTS_TEXT, "Input Points", 5},
    {{}, WIRELOOM_USED_POINTS_TEXT, "Used", 5},
    {{}, WIRELOOM_SPLINE_CLOSURE, "Spline", 2},
    {{}, WIRELOOM_SEGMENTS, "Segments", 16},
    {{{WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED}}, WIRELOOM_EDGE_SEGMENTS_RETURN, "Segments", 16},
    {{}, WIRELOOM_COLORIZE, "Colorize", 19},
};

// The same id can carry different padding in different states. The Fields label has none by
// default and three in Polygon mode. The camera link reads "Camera" plus nine spaces when facing
// the camera, but "Lock View" plus four in Outline mode.
class DescriptionLabelTest : public testsupport::DescriptionTest,
                             public ::testing::WithParamInterface<LabelCase>
{
};

// Pairs of states that must give the same entries (their stored values differ only where the
// description does not look, or where a value outside a cycle falls back like another).
struct SameEntriesCase
{
    const char* name;
    // Each side is stored over the Init defaults, never over the other side.
    StoredValues first;
    StoredValues second;
};

// Flags checked for exactly 1 treat 2 as off. A facing value of 5 lists like FACING_VIEW. A
// self-reference count of 2 lists like none, unlike the 3 the golden states use.
const SameEntriesCase kSameEntriesCases[] = {
    {"PointCapFlagMustBeExactlyOne", {}, {{WIRELOOM_POINT_CAP_EXCEEDED, 2}}},
    {"LengthIgnoredWhileEdgeToSpline", {}, {{WIRELOOM_LENGTH_MODE, LENGTH_ABSOLUTE}}},
    {"FacingValueOutsideTheCycleActsAsView",
     {{WIRELOOM_FACING_SOURCE, FACING_VIEW}},
     {{WIRELOOM_FACING_SOURCE, 5}}},
    {"SelfReferenceBelowThree",
     {{WIRELOOM_OFFSET_FIELDS, 1}},
     {{WIRELOOM_OFFSET_FIELDS, 1}, {WIRELOOM_SELF_REFERENCE_COUNT, 2}}},
    {"SelfReferenceOutsideTheFieldTab", {}, {{WIRELOOM_SELF_REFERENCE_COUNT, 5}}},
    {"OffsetFieldsMustBeExactlyOne", {}, {{WIRELOOM_OFFSET_FIELDS, 2}}},
    {"RowFlagMustBeExactlyOne",
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}, {EdgeRowEnabledId(4), 2}}},
    {"PolygonRowsUnusedInEdgeMode",
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}},
     {{WIRELOOM_RESTRICT, RESTRICT_SELECTION}, {PolygonRowEnabledId(5), 1}}},
    {"OutlineShowsTheCameraRowWhateverFacing",
     kOutline,
     {{WIRELOOM_MODE, MODE_OUTLINE}, {WIRELOOM_FACING_SOURCE, 2}}},
    {"GrowAbsoluteMustBeExactlyOne", kPolygon, {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_GROW_ABSOLUTE, 2}}},
    {"ClosureIgnoredOutsideEdgeMode",
     kPolygon,
     {{WIRELOOM_MODE, MODE_POLYGON}, {WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED}}},
};

// Derives from DescriptionBuildTest to reuse EntriesOf.
class DescriptionSameEntriesTest : public DescriptionBuildTest,
                                   public ::testing::WithParamInterface<SameEntriesCase>
{
};

} // namespace

TEST_P(DescriptionSingleIdTest, AddsOnlyEntriesWhoseTestIdLeadsTheRequest)
{
    const SingleIdCase& test = GetParam();
    Description description;
    // A filtered build returns the same flags value, 6, that a full build returns.
    EXPECT_EQ(Int32(DescribeWith(test.values, description, &test.requested)), 6)
        << "a filtered build still ends normally";
    // EntryIds keeps recording order, so the order is checked as well as membership.
    EXPECT_EQ(EntryIds(description), test.expected);
}

INSTANTIATE_TEST_SUITE_P(Requests, DescriptionSingleIdTest, ::testing::ValuesIn(kSingleIdCases),
                         [](const ::testing::TestParamInfo<SingleIdCase>& info) { return info.param.name; });

TEST_P(DescriptionLabelTest, KeepsTrailingSpaces)
{
    const LabelCase& test = GetParam();
    Store(test.values);
    Description description;
    Describe(description);
    const Description::Entry* entry = description.FindEntry(test.id);
    // The case stops here on a null entry, because the next line dereferences it.
    ASSERT_NE(entry, nullptr) << test.id;
    // The expected label is the text followed by exactly trailingSpaces spaces, for example
    // "Offset" followed by 10.
    EXPECT_EQ(entry->settings.GetString(DESC_NAME).GetStdString(),
              std::string(test.text) + std::string(std::size_t(test.trailingSpaces), ' '))
        << test.id;
}

INSTANTIATE_TEST_SUITE_P(Labels, DescriptionLabelTest, ::testing::ValuesIn(kLabelCases));

TEST_P(DescriptionSameEntriesTest, StatesGiveTheSameEntries)
{
    // The defaults are saved before the first Store. Restoring them below makes the second state
    // build from the Init defaults, not on top of the first state's values.
    const BaseContainer defaults = Data();
    const std::string first = EntriesOf(GetParam().first);
    op->SetData(defaults);
    EXPECT_EQ(EntriesOf(GetParam().second), first);
}

INSTANTIATE_TEST_SUITE_P(Pairs, DescriptionSameEntriesTest, ::testing::ValuesIn(kSameEntriesCases),
                         [](const ::testing::TestParamInfo<SameEntriesCase>& info)
                         { return info.param.name; });

TEST_F(DescriptionBuildTest, NormalBuildSetsFlagsAndReturnsTheBaseResult)
{
    Description description;
    // Flags start with RESOURCE set, so the test sees that bit kept alongside the bits the build
    // adds.
    DESCFLAGS_DESC flags = DESCFLAGS_DESC::RESOURCE;
    // The stand-in's base GetDDescription reports success.
    EXPECT_TRUE(Describe(description, nullptr, DESCFLAGS_DESC::RESOURCE, &flags));
    EXPECT_EQ(Int32(flags), 7) << "LOADED and RECURSIONLOCK added, RESOURCE kept";
    EXPECT_EQ(description.GetLoadedName().GetStdString(), "OQAVWireloom");
    ASSERT_GT(description.GetCount(), 0);
    // The first recorded entry is the main group, a DTYPE_GROUP whose parent is the plugin id.
    EXPECT_EQ(description.GetEntry(0)->id, DescID(DescLevel(WIRELOOM_GROUP_MAIN, DTYPE_GROUP, 0)));
    EXPECT_EQ(description.GetEntry(0)->id[0].dtype, DTYPE_GROUP);
    EXPECT_EQ(description.GetEntry(0)->parent[0].id, WIRELOOM_PLUGIN_ID);
    const Description::Entry* last = description.GetEntry(description.GetCount() - 1);
    // The last recorded entry is the spline max length real, which shows the build got through
    // every entry.
    EXPECT_EQ(last->id[0].id, WIRELOOM_SPLINE_MAX_LENGTH);
    EXPECT_EQ(last->id[0].dtype, DTYPE_REAL);
}

TEST_F(DescriptionBuildTest, EveryRequestRebuildsFromTheStoredValues)
{
    Description edge;
    Describe(edge);
    // Polygon mode with Restrict Selection swaps the open-edge option and edge rows for the
    // outline trace and polygon rows.
    Data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    Data().SetInt32(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    Description polygon;
    Describe(polygon);
    EXPECT_EQ(polygon.FindEntry(WIRELOOM_DRAW_OPEN_EDGES), nullptr);
    EXPECT_NE(polygon.FindEntry(WIRELOOM_TRACE_OUTLINE), nullptr);
    EXPECT_NE(polygon.FindEntry(PolygonRowLinkId(1)), nullptr);
    EXPECT_EQ(polygon.FindEntry(EdgeRowLinkId(1)), nullptr);
    Data().SetInt32(WIRELOOM_MODE, MODE_EDGE);
    Data().SetInt32(WIRELOOM_RESTRICT, RESTRICT_NONE);
    Description again;
    Describe(again);
    // Back in Edge mode, the listing must match the first Edge build, so nothing from the Polygon
    // build carries over.
    EXPECT_EQ(host::ListDescription(again, Data(), nullptr, {true}),
              host::ListDescription(edge, Data(), nullptr, {true}));
}

TEST_F(DescriptionBuildTest, BuildWritesNothingIntoTheGenerator)
{
    const BaseContainer before = Data();
    Data().SetInt32(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    const BaseContainer stored = Data();
    Description description;
    Describe(description);
    EXPECT_EQ(Data(), stored);
    // Confirms the Restrict change above took effect, so the equality before it tests the build
    // rather than an untouched container.
    EXPECT_NE(Data(), before);
}

TEST_F(DescriptionBuildTest, WithoutTheDescriptionLibraryTheFirstEntryFails)
{
    // With the description library unavailable, the build still reports true but records nothing.
    sdktest::SetDescriptionLibraryAvailable(false);
    Description description;
    DESCFLAGS_DESC flags = DESCFLAGS_DESC::NONE;
    EXPECT_TRUE(Describe(description, nullptr, DESCFLAGS_DESC::NONE, &flags));
    EXPECT_EQ(description.GetCount(), 0);
    EXPECT_EQ(Int32(flags), 0) << "flags unchanged on an early exit";
    // No loaded name is set on this exit either.
    EXPECT_TRUE(description.GetLoadedName().GetStdString().empty());
}

TEST_F(DescriptionBuildTest, RefusedEntryStopsTheBuildAndKeepsEarlierEntries)
{
    // Each limit is how many entries are accepted before one is refused, and the count must equal
    // it. The full build therefore must have at least 40 entries for the last case to hold.
    for (const Int32 limit : {0, 1, 5, 40})
    {
        sdktest::SetDescriptionEntryLimit(limit);
        Description description;
        DESCFLAGS_DESC flags = DESCFLAGS_DESC::NONE;
        EXPECT_TRUE(Describe(description, nullptr, DESCFLAGS_DESC::NONE, &flags)) << limit;
        EXPECT_EQ(description.GetCount(), limit);
        // A refused entry ends the build before any flag is set.
        EXPECT_EQ(Int32(flags), 0) << limit;
    }
    // The build named full follows the limit -1. The five-entry build must equal its first five
    // ids, so a refusal stops the build in recording order rather than skipping the refused entry.
    sdktest::SetDescriptionEntryLimit(-1);
    Description full;
    Describe(full);
    sdktest::SetDescriptionEntryLimit(5);
    Description partial;
    Describe(partial);
    const std::vector<Int32> fullIds = EntryIds(full);
    EXPECT_EQ(EntryIds(partial), std::vector<Int32>(fullIds.begin(), fullIds.begin() + 5));
}

TEST_F(DescriptionBuildTest, RefusesNodesWithoutContainerAndMissingArguments)
{
    Description description;
    DESCFLAGS_DESC flags = DESCFLAGS_DESC::NONE;
    GeListHead head(doc, nullptr); // a list node without a parameter container
    // Each bad argument is refused before anything is recorded or any flag is set.
    EXPECT_FALSE(Generator().GetDDescription(&head, &description, flags));
    EXPECT_FALSE(Generator().GetDDescription(nullptr, &description, flags));
    EXPECT_FALSE(Generator().GetDDescription(op, nullptr, flags));
    EXPECT_EQ(description.GetCount(), 0);
    EXPECT_EQ(Int32(flags), 0);
}
