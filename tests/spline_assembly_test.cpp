// Spline assembly: points and segments from runs, reverse, closed rule, spline settings, colours
// from the generator's random sequence, the copied tag; and the selection tags of the rows.
#include "test_support.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace wireloom;

namespace
{

// Deleter that hands the object to BaseObject::Free instead of calling delete, so the unique_ptr
// below releases the generator's splines the way the host frees its objects.
struct FreeObject
{
    void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
using OwnedSpline = std::unique_ptr<SplineObject, FreeObject>;

// The sequence from seed 12345 (state 13845 at the start of a build), worked out by hand.
constexpr Int64 kSeedStates[] = {2584417368LL, 1974603711LL, 2993085946LL, 4119058681LL, 1826959852LL};

// Every Build call in one test shares randomState and colour, so successive builds go on with the
// same random sequence unless a test resets randomState.
class SplineAssemblyTest : public testsupport::GeneratorTest
{
protected:
    // Hands the generator this fixture's data container, op, random state and colour record; state
    // defaults to SEGMENT_STATE_NONE, and the returned spline, which may be null, becomes owned.
    OwnedSpline Build(const RunList& runs, SegmentState state = SEGMENT_STATE_NONE)
    {
        return OwnedSpline(Generator().BuildSplineFromRuns(&Data(), &runs, op, &randomState, state, &colour));
    }
    // Runs({3, 2}) gives a first run (0,0,0), (0,1,0), (0,2,0) and a second run (1,0,0), (1,1,0),
    // so each point's coordinates show which run and place it came from.
    static RunList Runs(std::initializer_list<Int32> sizes)
    {
        // Run r, point p lies at (r, p, 0).
        RunList runs;
        Int32 r = 0;
        for (Int32 size : sizes)
        {
            runs.StartRun();
            for (Int32 p = 0; p < size; ++p)
                runs.AppendPoint(Vector(Float(r), Float(p), 0.0));
            ++r;
        }
        return runs;
    }
    // Copies the spline's point array so that whole point lists can be compared with EXPECT_EQ.
    static std::vector<Vector> Points(const SplineObject& spline)
    {
        return std::vector<Vector>(spline.GetPointR(), spline.GetPointR() + spline.GetPointCount());
    }
    // Pairs each segment's point count with its closed flag, in segment order.
    static std::vector<std::pair<Int32, Bool>> Segments(const SplineObject& spline)
    {
        std::vector<std::pair<Int32, Bool>> segments;
        for (Int32 i = 0; i < spline.GetSegmentCount(); ++i)
            segments.emplace_back(spline.GetSegmentR()[i].cnt, spline.GetSegmentR()[i].closed);
        return segments;
    }

    // 13845 is the state at the start of a build, as the comment on kSeedStates says; tests that
    // need the sequence from its start again set it back to this.
    Int64 randomState = 13845;
    // The caller's colour record; in the cases that make no draw, the spline is expected to carry
    // these three values unchanged.
    ObjectColorProperties colour{ID_BASEOBJECT_USECOLOR_AUTOMATIC, Vector(0.25, 0.5, 0.75), true};
};

Vector P(Float r, Float p)
{
    return Vector(r, p, 0.0);
}

} // namespace

// With reverse off, the runs are joined in order, giving segments {3, 2}; with reverse on, the
// whole point array is reversed, so the segment counts come out reversed too, {2, 3}.
TEST_F(SplineAssemblyTest, RunsBecomeSegmentsInOrderOrExactlyReversed)
{
    const struct
    {
        Int32 reverse;
        std::vector<Vector> points;
        std::vector<std::pair<Int32, Bool>> segments;
    } cases[] = {
        {0, {P(0, 0), P(0, 1), P(0, 2), P(1, 0), P(1, 1)}, {{3, true}, {2, true}}},
        {1, {P(1, 1), P(1, 0), P(0, 2), P(0, 1), P(0, 0)}, {{2, true}, {3, true}}},
    };
    for (const auto& c : cases)
    {
        // The setting stays in the container after the loop, so the builds below still have
        // reverse set to 1.
        Data().SetInt32(WIRELOOM_REVERSE, c.reverse);
        OwnedSpline spline = Build(Runs({3, 2}));
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(Points(*spline), c.points) << "reverse " << c.reverse;
        EXPECT_EQ(Segments(*spline), c.segments) << "reverse " << c.reverse;
        EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::LINEAR);
        // Five tangents match the five points: the assembly leaves the tangents the spline was
        // allocated with.
        EXPECT_EQ(spline->GetTangentCount(), 5) << "tangents stay as the host made them";
    }

    // One run: no segment entries; reversed in place.
    OwnedSpline one = Build(Runs({3}));
    // Reverse is still 1 from the loop's last case, so the single run comes out as (0,2), (0,1),
    // (0,0).
    EXPECT_EQ(Points(*one), (std::vector<Vector>{P(0, 2), P(0, 1), P(0, 0)}));
    EXPECT_EQ(one->GetSegmentCount(), 0);

    // No runs (or no list at all): an empty spline that still gets its settings and closed state.
    Data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    const RunList none;
    for (const RunList* runs : {static_cast<const RunList*>(nullptr), &none})
    {
        OwnedSpline empty(
            Generator().BuildSplineFromRuns(&Data(), runs, op, &randomState, SEGMENT_STATE_NONE, &colour));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->GetPointCount(), 0);
        EXPECT_EQ(empty->GetSegmentCount(), 0);
        EXPECT_TRUE(empty->IsClosed());
    }
    // Without a data container no spline is made, whatever the runs.
    EXPECT_EQ(
        Generator().BuildSplineFromRuns(nullptr, nullptr, op, &randomState, SEGMENT_STATE_NONE, &colour),
        nullptr);
}

// Polygon and Outline close by default, Edge stays open unless edge-closed is set or the segment
// state is CLOSED; OPEN opens even Polygon, OPEN_AND_CLOSED gives open, and an unknown mode (7)
// gives open.
TEST_F(SplineAssemblyTest, ClosedStateByModeThenSegmentState)
{
    const struct
    {
        Int32 mode;
        Int32 edgeClosed;
        SegmentState state;
        Bool closed;
    } cases[] = {
        {MODE_POLYGON, 0, SEGMENT_STATE_NONE, true},
        {MODE_OUTLINE, 0, SEGMENT_STATE_NONE, true},
        {MODE_EDGE, 0, SEGMENT_STATE_NONE, false},
        {MODE_EDGE, 0, SEGMENT_STATE_CLOSED, true},
        {MODE_EDGE, 0, SEGMENT_STATE_OPEN_AND_CLOSED, false},
        {MODE_POLYGON, 0, SEGMENT_STATE_OPEN, false},
        {MODE_EDGE, 1, SEGMENT_STATE_NONE, true},
        {7, 0, SEGMENT_STATE_NONE, false},
    };
    for (const auto& c : cases)
    {
        Data().SetInt32(WIRELOOM_MODE, c.mode);
        Data().SetInt32(WIRELOOM_EDGE_CLOSED, c.edgeClosed);
        OwnedSpline spline = Build(Runs({2}), c.state);
        // The loop sets both mode and edge-closed on each pass, so no case inherits the previous
        // case's values.
        EXPECT_EQ(spline->IsClosed(), c.closed) << "mode " << c.mode << ", state " << Int32(c.state);
    }
}

// The five spline settings are stored before the enable flag is set, so the first build shows that
// they are ignored while the flag is off.
TEST_F(SplineAssemblyTest, SplineSettingsAreCopiedOnlyWhenEnabled)
{
    BaseContainer& data = Data();
    data.SetInt32(WIRELOOM_SPLINE_TYPE, SPLINE_AKIMA);
    data.SetInt32(WIRELOOM_INTERMEDIATE_POINTS, INTERMEDIATE_UNIFORM);
    data.SetInt32(WIRELOOM_SPLINE_NUMBER, 13);
    data.SetFloat(WIRELOOM_SPLINE_ANGLE, 0.25);
    data.SetFloat(WIRELOOM_SPLINE_MAX_LENGTH, 42.0);

    OwnedSpline plain = Build(Runs({2}));
    EXPECT_EQ(plain->GetInterpolationType(), SPLINETYPE::LINEAR);
    // The subdivision stays at the new spline's own value (8 here) instead of the 13 stored above.
    EXPECT_EQ(plain->GetDataInstance()->GetInt32(SPLINEOBJECT_SUB), 8);

    data.SetInt32(WIRELOOM_SPLINE_SETTINGS_ENABLE, 1);
    OwnedSpline copied = Build(Runs({2}));
    const BaseContainer* bc = copied->GetDataInstance();
    // Once enabled, each of the generator's five settings lands under the matching SPLINEOBJECT_
    // id of the spline's container.
    EXPECT_EQ(bc->GetInt32(SPLINEOBJECT_TYPE), SPLINE_AKIMA);
    EXPECT_EQ(bc->GetInt32(SPLINEOBJECT_INTERPOLATION), INTERMEDIATE_UNIFORM);
    EXPECT_EQ(bc->GetInt32(SPLINEOBJECT_SUB), 13);
    EXPECT_EQ(bc->GetFloat(SPLINEOBJECT_ANGLE), 0.25);
    EXPECT_EQ(bc->GetFloat(SPLINEOBJECT_MAXIMUMLENGTH), 42.0);
}

TEST_F(SplineAssemblyTest, ColoursFromTheSeedSequence)
{
    // 4294967296 is 2^32; each draw is the new state divided by it, so colour components lie in
    // [0, 1).
    const Float m = 4294967296.0;
    // Exploding every segment with random colours takes three draws per spline, used in order as
    // red, green and blue.
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_EXPLODE_ALL);
    Data().SetInt32(WIRELOOM_COLORIZE, COLORIZE_RANDOM);
    OwnedSpline first = Build(Runs({2}));
    OwnedSpline second = Build(Runs({2}));
    ObjectColorProperties a, b;
    first->GetColorProperties(&a);
    second->GetColorProperties(&b);
    EXPECT_EQ(a.usecolor, ID_BASEOBJECT_USECOLOR_ALWAYS);
    EXPECT_FALSE(a.xray);
    EXPECT_EQ(a.color, Vector(kSeedStates[0] / m, kSeedStates[1] / m, kSeedStates[2] / m));
    // The second spline goes on from the fourth state, after the first spline's three draws.
    EXPECT_EQ(b.color.x, kSeedStates[3] / m) << "the next spline takes the following draws";
    // Two splines of three draws each leave the sixth state of the sequence, one past the table
    // above.
    EXPECT_EQ(randomState, 4127361091LL) << "three draws per spline";

    // Greyscale: one draw per spline.
    randomState = 13845;
    Data().SetInt32(WIRELOOM_COLORIZE, COLORIZE_GREYSCALE);
    OwnedSpline grey = Build(Runs({2}));
    grey->GetColorProperties(&a);
    EXPECT_EQ(a.usecolor, ID_BASEOBJECT_USECOLOR_ALWAYS);
    // The one draw is used for all three components.
    EXPECT_EQ(a.color, Vector(kSeedStates[0] / m));
    EXPECT_EQ(randomState, kSeedStates[0]);

    // The caller's record, and no draw.
    const struct
    {
        Int32 segments;
        Int32 colorize;
    } recordCases[] = {
        {SEGMENTS_EXPLODE_ALL, COLORIZE_NONE},
        {SEGMENTS_AS_INPUT, COLORIZE_AS_INPUT},
        {SEGMENTS_SINGLE, COLORIZE_RANDOM},
        {SEGMENTS_SINGLE, COLORIZE_GREYSCALE},
    };
    // In each of these combinations the spline gets the caller's record as it is, and randomState
    // stays at 13845: Single segments rules out both random and greyscale draws.
    for (const auto& c : recordCases)
    {
        randomState = 13845;
        Data().SetInt32(WIRELOOM_SEGMENTS, c.segments);
        Data().SetInt32(WIRELOOM_COLORIZE, c.colorize);
        OwnedSpline spline = Build(Runs({2}));
        spline->GetColorProperties(&a);
        EXPECT_EQ(a.usecolor, colour.usecolor) << c.segments << "/" << c.colorize;
        EXPECT_EQ(a.color, colour.color);
        EXPECT_EQ(a.xray, colour.xray);
        EXPECT_EQ(randomState, 13845);
    }

    // Another Colorize value leaves the new spline's own colour; the update message still goes out.
    Data().SetInt32(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    // 9 matches no Colorize case, so the spline keeps a default record's usecolor rather than the
    // caller's.
    Data().SetInt32(WIRELOOM_COLORIZE, 9);
    OwnedSpline untouched = Build(Runs({2}));
    untouched->GetColorProperties(&a);
    EXPECT_EQ(a.usecolor, ObjectColorProperties().usecolor);
    // A dirty count of exactly 1 means one DATA change, the update message, and no colour write on
    // top of it.
    EXPECT_EQ(untouched->GetDirty(DIRTYFLAGS::DATA), 1) << "the update message, and nothing else";
}

// Each call replaces *state with the next state and returns it divided by 2^32, as the loop checks
// against kSeedStates.
TEST_F(SplineAssemblyTest, NextRandomWrapsAndStaysInRange)
{
    PolygonOutlinePolyQyClass& generator = Generator();
    Int64 state = 13845;
    for (const Int64 expected : kSeedStates)
    {
        const Float value = generator.NextRandom(&state);
        EXPECT_EQ(state, expected);
        EXPECT_EQ(value, Float(expected) / 4294967296.0);
    }

    // A negative seed: the product plus increment is negative, and the modulus is added once.
    state = -1000;
    generator.NextRandom(&state);
    EXPECT_EQ(state, 3644347519LL);

    // The smallest and largest Int64 and a value just above the Int32 minimum must still give a
    // state in [0, 2^32) and a value in [0, 1).
    for (const Int64 extreme : {std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max(),
                                Int64(std::numeric_limits<Int32>::min()) + 1500})
    {
        state = extreme;
        const Float value = generator.NextRandom(&state);
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
        EXPECT_GE(state, 0);
        EXPECT_LT(state, 4294967296LL);
    }
    // With no state to advance, a null pointer gives 0.0.
    EXPECT_EQ(generator.NextRandom(nullptr), 0.0);
}

TEST_F(SplineAssemblyTest, TagToSegmentsIsCopiedOutsideSingle)
{
    // The tag gets a name and selected index 3 so that a copy can be told from the original by
    // address but matched by content.
    PolygonObject* cube = testsupport::InsertLast(doc, testsupport::MakeCube(), nullptr, "cube");
    auto* tag = static_cast<SelectionTag*>(cube->MakeTag(Tpolygonselection));
    tag->SetName("marked");
    tag->GetBaseSelect()->Select(3);
    Data().SetLink(WIRELOOM_TAG_TO_SEGMENTS, tag);

    const struct
    {
        Int32 segments;
        BaseList2D* link;
        Bool copied;
    } cases[] = {
        {SEGMENTS_AS_INPUT, tag, true},   {SEGMENTS_EXPLODE_ALL, tag, true},   {SEGMENTS_SINGLE, tag, false},
        {SEGMENTS_AS_INPUT, cube, false}, {SEGMENTS_AS_INPUT, nullptr, false},
    };
    // Only a link to a selection tag copies, and only outside Single: the cube (not a tag) and an
    // empty link give nothing.
    for (const auto& c : cases)
    {
        Data().SetInt32(WIRELOOM_SEGMENTS, c.segments);
        Data().SetLink(WIRELOOM_TAG_TO_SEGMENTS, c.link);
        OwnedSpline spline = Build(Runs({2, 2}));
        auto* copy = static_cast<SelectionTag*>(spline->GetTag(Tpolygonselection));
        EXPECT_EQ(copy != nullptr, c.copied) << "segments " << c.segments;
        if (copy)
        {
            // A new tag on the spline, not the linked one moved over.
            EXPECT_NE(copy, tag);
            EXPECT_EQ(copy->GetName().GetStdString(), "marked");
            EXPECT_TRUE(copy->GetBaseSelect()->IsSelected(3));
            EXPECT_EQ(copy->GetNext(), nullptr) << "one copy";
        }
        // No other tag is added, and none at all when nothing is copied.
        EXPECT_EQ(spline->GetFirstTag() == nullptr, !c.copied);
    }
}

TEST_F(SplineAssemblyTest, SelectionTagsOfTheModesRows)
{
    PolygonObject* cube = testsupport::InsertLast(doc, testsupport::MakeCube(), nullptr, "cube");
    BaseTag* polygonA = cube->MakeTag(Tpolygonselection);
    BaseTag* polygonB = cube->MakeTag(Tpolygonselection);
    BaseTag* edge = cube->MakeTag(Tedgeselection);
    // The tag on an object of a second document must not be collected for doc.
    BaseDocument* other = BaseDocument::Alloc();
    PolygonObject* elsewhere = testsupport::InsertLast(other, testsupport::MakeCube(), nullptr, "elsewhere");
    BaseTag* foreign = elsewhere->MakeTag(Tpolygonselection);

    BaseContainer& data = Data();
    // Every row is switched off first so that only the rows set below can contribute.
    for (Int32 k = 1; k <= SELECTION_ROW_COUNT; ++k)
    {
        data.SetInt32(PolygonRowEnabledId(k), 0);
        data.SetInt32(EdgeRowEnabledId(k), 0);
    }
    const struct
    {
        Int32 row;
        Int32 flag;
        BaseList2D* link;
    } polygonRows[] = {
        {1, 1, polygonA}, {2, 2, polygonB}, {3, 1, edge},     {4, 1, polygonB},
        {5, 1, nullptr},  {6, 1, foreign},  {7, 0, polygonA}, {10, 1, polygonA},
    };
    // The expected Polygon list {A, B, A} is rows 1, 4 and 10 in row order: a flag of 2 (row 2) or
    // 0 (row 7), an edge tag (row 3), an empty link (row 5) and another document's tag (row 6) are
    // passed over, while a repeated tag is kept.
    for (const auto& row : polygonRows)
    {
        data.SetInt32(PolygonRowEnabledId(row.row), row.flag);
        data.SetLink(PolygonRowLinkId(row.row), row.link);
    }
    // Edge mode reads the edge rows: row 2's edge tag counts, while row 3's polygon tag is of the
    // wrong kind.
    data.SetInt32(EdgeRowEnabledId(2), 1);
    data.SetLink(EdgeRowLinkId(2), edge);
    data.SetInt32(EdgeRowEnabledId(3), 1);
    data.SetLink(EdgeRowLinkId(3), polygonA);

    const struct
    {
        Int32 mode;
        std::vector<BaseTag*> tags;
    } cases[] = {
        {MODE_POLYGON, {polygonA, polygonB, polygonA}},
        {MODE_OUTLINE, {polygonA, polygonB, polygonA}},
        {MODE_EDGE, {edge}},
        {5, {}},
    };
    for (const auto& c : cases)
    {
        data.SetInt32(WIRELOOM_MODE, c.mode);
        const BaseArray<BaseTag*> tags = Generator().CollectSelectionTags(&data, doc);
        EXPECT_EQ(std::vector<BaseTag*>(tags.begin(), tags.end()), c.tags) << "mode " << c.mode;
    }
    // Without a data container the list is empty.
    EXPECT_TRUE(Generator().CollectSelectionTags(nullptr, doc).IsEmpty());
    BaseDocument::Free(other);
}
