// The enabling rules, the picture buttons' values, and Randomize.
#include "test_support.h"

#include <utility>
#include <vector>

using namespace wireloom;

namespace
{

// Fixture whose two helpers drive the generator's description hooks against the fixture's op and
// its container, which each test edits through Data().
class EnablingTest : public testsupport::GeneratorTest
{
protected:
    // Asks GetDEnabling about a two-level id with the parameter first and a fixed second level,
    // passing an empty value and no flags, so across the table only the parameter and the
    // container's settings vary between calls.
    Bool Enabled(Int32 parameter)
    {
        return Generator().GetDEnabling(op, DescID(DescLevel(parameter), DescLevel(7)), GeData(),
                                        DESCFLAGS_ENABLE::NONE, nullptr);
    }
    // Presses the Randomize button by setting WIRELOOM_RANDOMIZE_SEED to 1 through SetDParameter
    // on the given node, which may be detached from the document or null; the result is the
    // generator's return value, and the flags it writes are dropped.
    Bool PressRandomize(BaseList2D* node)
    {
        DESCFLAGS_SET flags = DESCFLAGS_SET::NONE;
        return Generator().SetDParameter(node, DescID(WIRELOOM_RANDOMIZE_SEED), GeData(Int32(1)), flags);
    }
};

using Settings = std::vector<std::pair<Int32, Int32>>;

} // namespace

TEST_F(EnablingTest, RulesTable)
{
    struct Case
    {
        Settings settings; // written over the Init defaults; value -1 removes the id
        Int32 parameter;
        Bool enabled;
    };
    // Marker for a removed id: the row {Segments, ABSENT} shows that a missing Segments enables
    // Seed, so a removed value is not read as the Single default that an empty row gets from Init.
    const Int32 ABSENT = -1;
    // An empty settings list reads the Init defaults, which these rows show as Segments Single,
    // Spline Settings not enabled, Connect not Exploded, Restrict not Fields, Trace Outline off
    // and a Length mode that enables neither length field; Segments 9 and Intermediate Points 7
    // are values outside their cycles and land in the enabled branch.
    const Case cases[] = {
        // Segments = Single greys the colour and tag settings; any other Segments value enables them.
        {{}, WIRELOOM_COLORIZE, false},
        {{}, WIRELOOM_SEED, false},
        {{}, WIRELOOM_RANDOMIZE_SEED, false},
        {{}, WIRELOOM_TAG_TO_SEGMENTS, false},
        {{{WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT}}, WIRELOOM_COLORIZE, true},
        {{{WIRELOOM_SEGMENTS, SEGMENTS_EXPLODE_ALL}}, WIRELOOM_SEED, true},
        {{{WIRELOOM_SEGMENTS, SEGMENTS_AS_TAGS}}, WIRELOOM_RANDOMIZE_SEED, true},
        {{{WIRELOOM_SEGMENTS, 9}}, WIRELOOM_TAG_TO_SEGMENTS, true},
        // Spline settings: intermediate points first, then the Enable switch.
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_UNIFORM}},
         WIRELOOM_SPLINE_NUMBER,
         true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_UNIFORM}},
         WIRELOOM_SPLINE_ANGLE,
         false},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_UNIFORM}},
         WIRELOOM_SPLINE_MAX_LENGTH,
         false},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_SUBDIVIDED}},
         WIRELOOM_SPLINE_NUMBER,
         false},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_SUBDIVIDED}},
         WIRELOOM_SPLINE_ANGLE,
         true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_SUBDIVIDED}},
         WIRELOOM_SPLINE_MAX_LENGTH,
         true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_ADAPTIVE}},
         WIRELOOM_SPLINE_ANGLE,
         true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_ADAPTIVE}},
         WIRELOOM_SPLINE_NUMBER,
         false},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_ADAPTIVE}},
         WIRELOOM_SPLINE_MAX_LENGTH,
         false},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_NATURAL}},
         WIRELOOM_SPLINE_NUMBER,
         true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_NONE}},
         WIRELOOM_SPLINE_NUMBER,
         false},
        // A value outside the cycle is in none of the greyed sets.
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}, {WIRELOOM_INTERMEDIATE_POINTS, 7}},
         WIRELOOM_SPLINE_MAX_LENGTH,
         true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}}, WIRELOOM_SPLINE_TYPE, true},
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 1}}, WIRELOOM_INTERMEDIATE_POINTS, true},
        {{{WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_SUBDIVIDED}}, WIRELOOM_SPLINE_ANGLE, false},
        {{{WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_UNIFORM}}, WIRELOOM_SPLINE_NUMBER, false},
        {{{WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_SUBDIVIDED}}, WIRELOOM_SPLINE_MAX_LENGTH, false},
        {{}, WIRELOOM_SPLINE_TYPE, false},
        {{}, WIRELOOM_INTERMEDIATE_POINTS, false},
        // Closure follows Connect; Offset Fields follows Restrict (Fields is 2, not 1).
        {{}, WIRELOOM_SPLINE_CLOSURE, true},
        {{{WIRELOOM_CONNECT, CONNECT_EXPLODED}}, WIRELOOM_SPLINE_CLOSURE, false},
        {{}, WIRELOOM_OFFSET_FIELDS, true},
        {{{WIRELOOM_RESTRICT, RESTRICT_FIELDS}}, WIRELOOM_OFFSET_FIELDS, false},
        {{{WIRELOOM_RESTRICT, 1}}, WIRELOOM_OFFSET_FIELDS, true},
        // Visible Only is absent in a new generator and reads 0.
        {{}, WIRELOOM_VISIBILITY_INVERT, false},
        {{}, WIRELOOM_VISIBILITY_SAMPLE, false},
        {{{WIRELOOM_VISIBLE_ONLY, 1}}, WIRELOOM_VISIBILITY_INVERT, true},
        {{{WIRELOOM_VISIBLE_ONLY, 1}}, WIRELOOM_VISIBILITY_SAMPLE, true},
        // Trace Outline greys the grow settings.
        {{}, WIRELOOM_GROW_PERCENT, true},
        {{{WIRELOOM_TRACE_OUTLINE, 1}}, WIRELOOM_GROW_ABSOLUTE, false},
        {{{WIRELOOM_TRACE_OUTLINE, 1}}, WIRELOOM_GROW_PERCENT, false},
        {{{WIRELOOM_TRACE_OUTLINE, 1}}, WIRELOOM_GROW_DISTANCE, false},
        // Length settings follow Length mode.
        {{}, WIRELOOM_LENGTH_PERCENT, false},
        {{}, WIRELOOM_LENGTH_ABSOLUTE, false},
        {{{WIRELOOM_LENGTH_MODE, LENGTH_PERCENTAGE}}, WIRELOOM_LENGTH_PERCENT, true},
        {{{WIRELOOM_LENGTH_MODE, LENGTH_PERCENTAGE}}, WIRELOOM_LENGTH_ABSOLUTE, false},
        {{{WIRELOOM_LENGTH_MODE, LENGTH_ABSOLUTE}}, WIRELOOM_LENGTH_ABSOLUTE, true},
        {{{WIRELOOM_SEGMENTS, ABSENT}}, WIRELOOM_SEED, true},
        // Parameters that no rule names are always enabled.
        {{{WIRELOOM_SPLINE_SETTINGS_ENABLE, 0}, {WIRELOOM_RESTRICT, RESTRICT_FIELDS}}, WIRELOOM_MODE, true},
        {{{WIRELOOM_CONNECT, CONNECT_EXPLODED}}, WIRELOOM_CONNECT, true},
        {{}, WIRELOOM_FIELDS, true},
    };
    // Each row starts over: the container is flushed and Init refills the defaults, so settings
    // from the previous row cannot leak into this one.
    for (const Case& c : cases)
    {
        Data().FlushAll();
        // ASSERT rather than EXPECT, because after a failed Init every later row would read an
        // empty container.
        ASSERT_TRUE(Generator().Init(op));
        // The trace reads as the parameter id, then each id=value written, e.g. a row setting id 3
        // to 1 for parameter 5 traces as "5 with 3=1"; SCOPED_TRACE attaches it to any failure in
        // this iteration.
        std::string trace = std::to_string(c.parameter) + " with";
        for (const auto& [id, value] : c.settings)
        {
            // ABSENT is tested before the write, so -1 is never stored and no row can set a
            // literal -1.
            if (value == ABSENT)
                Data().RemoveData(id);
            else
                Data().SetInt32(id, value);
            trace += " " + std::to_string(id) + "=" + std::to_string(value);
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(Enabled(c.parameter), c.enabled);
    }
}

// With a null node there are no settings to read, and GetDEnabling answers true.
TEST_F(EnablingTest, WithoutAContainerEverythingIsEnabled)
{
    EXPECT_TRUE(
        Generator().GetDEnabling(nullptr, DescID(WIRELOOM_SEED), GeData(), DESCFLAGS_ENABLE::NONE, nullptr));
}

// Each of the three picture-button ids answers GetDParameter with a bitmap-button value describing
// the request.
TEST_F(EnablingTest, PictureButtonsGetTheirValue)
{
    for (const Int32 parameter :
         {WIRELOOM_RANDOMIZE_SEED, WIRELOOM_POINT_CAP_WARNING_ICON, WIRELOOM_SELF_REFERENCE_WARNING_ICON})
    {
        SCOPED_TRACE(parameter);
        // The second level 2 gives the id a depth beyond the parameter, so the check on button->id
        // shows every level is copied.
        const DescID id(DescLevel(parameter), DescLevel(2));
        GeData value;
        DESCFLAGS_GET flags = DESCFLAGS_GET::NONE;
        ASSERT_TRUE(Generator().GetDParameter(op, id, value, flags));
        // PARAM_GET tells the host the generator supplied the value itself.
        EXPECT_EQ(flags, DESCFLAGS_GET::PARAM_GET);
        auto* button = static_cast<BitmapButtonStruct*>(value.GetCustomDataType(CUSTOMDATATYPE_BITMAPBUTTON));
        // GetCustomDataType gives null when the value holds no bitmap button; the ASSERT stops the
        // iteration before button is dereferenced.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->op, op);
        EXPECT_EQ(button->id, id) << "a copy of the requested id, all levels";
        EXPECT_EQ(button->ddirty, 0);
    }
}

// For an ordinary parameter both hooks return true but leave the value and the flags as given,
// which is how the generator hands the read and the write back to the host.
TEST_F(EnablingTest, OtherParametersAreLeftToTheHost)
{
    GeData value(Int32(77));
    DESCFLAGS_GET flags = DESCFLAGS_GET::NONE;
    EXPECT_TRUE(Generator().GetDParameter(op, DescID(WIRELOOM_SEED), value, flags));
    EXPECT_EQ(value, GeData(Int32(77)));
    EXPECT_EQ(flags, DESCFLAGS_GET::NONE);

    DESCFLAGS_SET setFlags = DESCFLAGS_SET::NONE;
    EXPECT_TRUE(Generator().SetDParameter(op, DescID(WIRELOOM_SEED), GeData(Int32(5)), setFlags));
    EXPECT_EQ(setFlags, DESCFLAGS_SET::NONE);
    // 12345 is the seed after Init; the generator did not store the 5, and the undo count shows it
    // opened no undo group either.
    EXPECT_EQ(Data().GetInt32(WIRELOOM_SEED), 12345) << "the host stores the value itself";
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
}

TEST_F(EnablingTest, RandomizeDrawsFromSeedAndTimer)
{
    // Expected Seeds worked out by hand from the classic generator: s = trunc(Seed + timer),
    // state = ((s mod 2^32 + 1) * 69069) mod 2^31, Seed' = trunc(state / 2^31 * 100000).
    struct Case
    {
        Int32 seed;
        Float timer;
        Int32 expected;
    };
    // Tracing the first row: s = 12345 + 1000 = 13345, state = 13346 × 69069 = 921794874, already
    // below 2^31, and 921794874 / 2^31 × 100000 = 42924.4, cut to 42924. Row {-5, 3}: s = -2 wraps
    // to 4294967294, plus 1 is 2^32 - 1, which is -1 mod 2^31, so state = 2^31 - 69069 and the
    // Seed is 99996.
    const Case cases[] = {
        {12345, 1000.0, 42924},
        {12345, 1000.75, 42924},                      // the fraction is cut off
        {12345, 2147483648.0 + 5000.0, 55789},        // past 2^31: a negative 32-bit seed
        {0, 4294967296.0 + 7.0, 25},                  // past 2^32: the low 32 bits count
        {0, 7.0, 25},                                 //   ... the same as here
        {-5, 3.0, 99996},                             // a negative sum
        {10000000, 4294967295.0 - 10000000 + 0.5, 0}, // the largest 32-bit pattern
        {99, 1e300, 3},                               // a timer far beyond any integer
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.seed) + " + " + std::to_string(c.timer));
        Data().SetInt32(WIRELOOM_SEED, c.seed);
        // The override fixes the timer value the press reads, which makes the expected Seeds
        // reproducible.
        sdktest::SetTimerOverride(c.timer);
        ASSERT_TRUE(PressRandomize(op));
        EXPECT_EQ(Data().GetInt32(WIRELOOM_SEED), c.expected);
    }
}

TEST_F(EnablingTest, RandomizeIsOneUndoStep)
{
    sdktest::SetTimerOverride(1000.0);
    DESCFLAGS_SET flags = DESCFLAGS_SET::NONE;
    const GeData pressed(Int32(1));
    // First press from the Init seed 12345 at timer 1000 gives 42924, the same as the first
    // Randomize row.
    ASSERT_TRUE(Generator().SetDParameter(op, DescID(WIRELOOM_RANDOMIZE_SEED), pressed, flags));
    EXPECT_EQ(flags, DESCFLAGS_SET::NONE) << "the host stores the button's value as usual";
    EXPECT_EQ(Data().GetInt32(WIRELOOM_SEED), 42924);
    // The second press starts from 42924 at timer 2000; only the range is checked, since state
    // stays below 2^31 and so trunc(state / 2^31 × 100000) lies from 0 to 99999.
    sdktest::SetTimerOverride(2000.0);
    ASSERT_TRUE(PressRandomize(op));
    const Int32 second = Data().GetInt32(WIRELOOM_SEED);
    EXPECT_GE(second, 0);
    EXPECT_LE(second, 99999);

    // One undo group per press, each holding a single small-change entry as checked for the group
    // at index 1.
    ASSERT_EQ(doc->GetUndoGroupCount(), 2);
    const UndoBuffer& undo = doc->GetUndoBuffer();
    EXPECT_EQ(undo.GetEntryCount(1), 1);
    EXPECT_EQ(undo.GetEntryType(1, 0), UNDOTYPE_CHANGE_SMALL);
    // Undoing in turn restores 42924 and then 12345, so each group saved the Seed from before its
    // own press.
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(Data().GetInt32(WIRELOOM_SEED), 42924);
    ASSERT_TRUE(doc->DoUndo());
    EXPECT_EQ(Data().GetInt32(WIRELOOM_SEED), 12345);
}

TEST_F(EnablingTest, RandomizeNeedsADocument)
{
    // Detached from the document, a press still returns true but leaves the Seed at its Init
    // value; a null node also returns true.
    op->Remove();
    sdktest::SetTimerOverride(1000.0);
    EXPECT_TRUE(PressRandomize(op));
    EXPECT_EQ(Data().GetInt32(WIRELOOM_SEED), 12345);
    EXPECT_TRUE(PressRandomize(nullptr));
    // op goes back into the document, and the undo count is still 0, so neither detached press
    // recorded an undo group.
    doc->InsertObject(op, nullptr);
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
}
