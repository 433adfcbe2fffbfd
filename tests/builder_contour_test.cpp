// The contour builder: one spline of the runs of every clone, in the source walk, with the
// closure split, the tag rule that leaves untagged sources out, and the counters.
#include "build_test_support.h"

#include <vector>

using namespace wireloom;

namespace
{

using Names = std::vector<std::string>;

// Each build frees the previous contour, because BuildContour hands ownership to the caller.
// TearDown frees the last contour before the base fixture frees the document.
class BuilderContourTest : public testsupport::StubBuildTest
{
protected:
    void SetUp() override
    {
        StubBuildTest::SetUp();
        // Polygon mode is the default here; the tests that need edges set the mode themselves.
        Set(WIRELOOM_MODE, MODE_POLYGON);
    }
    void TearDown() override
    {
        BaseObject::Free(contour);
        StubBuildTest::TearDown();
    }
    SplineObject* Build()
    {
        BaseObject::Free(contour);
        contour = BuildContour();
        return contour;
    }
    // The names of the objects the extraction calls got, in call order.
    Names Extracted()
    {
        Names names;
        // A call with no objects is recorded as an empty name, so the list stays aligned with the
        // calls.
        for (const auto& call : Stub().calls)
            names.push_back(call.objects.empty() ? "" : call.objects[0]);
        return names;
    }
    // Runs of two points at x = first, first + 1, ... with the given closed flags.
    static testsupport::ScriptedRuns Runs(Float first, std::initializer_list<UChar> closed)
    {
        // For example, Runs(10, {1, 0}) gives a closed run at x = 10 and an open run at x = 11,
        // each from y = 0 to y = 1; SplineRunsX then reads back {10, 11}.
        testsupport::ScriptedRuns runs;
        for (UChar flag : closed)
        {
            runs.runs.push_back({Vector(first, 0.0, 0.0), Vector(first, 1.0, 0.0)});
            runs.closed.push_back(flag);
            first += 1.0;
        }
        return runs;
    }
    // First x of each run handed to the spline assembly.
    std::vector<Float> SplineRunsX()
    {
        std::vector<Float> xs;
        // Only the first spline assembly call is read, and an empty run shows as -1. An empty
        // vector means no assembly happened.
        if (!Stub().splineCalls.empty())
            for (const auto& run : Stub().splineCalls[0].runs)
                xs.push_back(run.empty() ? -1.0 : run[0].x);
        return xs;
    }

    SplineObject* contour = nullptr;
};

} // namespace

TEST_F(BuilderContourTest, OneSplineOfEveryClonesRunsInTheSourceWalk)
{
    // The pieces source contributes two clones, so there are four extractions in all. Reverse
    // flips the order of the sources but keeps A's pieces in their own order.
    AddPieces("A", 2);
    AddQuad("B");
    AddQuad("C");
    for (Int32 reverse : {0, 1})
    {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        Set(WIRELOOM_REVERSE, reverse);
        ASSERT_NE(Build(), nullptr);
        EXPECT_EQ(Extracted(), reverse ? (Names{"C", "B", "piece 0", "piece 1"})
                                       : (Names{"piece 0", "piece 1", "B", "C"}));
        ASSERT_EQ(Stub().splineCalls.size(), 1u);
        EXPECT_EQ(SplineRunsX(), (std::vector<Float>{0, 1, 2, 3})) << "clone after clone, as extracted";
        EXPECT_EQ(contour->GetUp(), nullptr) << "neither named nor inserted";
        EXPECT_EQ(contour->GetName().GetStdString(), "");
    }
}

// Red is set on the generator with use-colour always, green on the source without it. Every
// Colorize value gives the spline the generator's red, so neither the source's colour nor the
// random mode reaches the contour.
TEST_F(BuilderContourTest, TheGeneratorsColourWhateverColorizeSays)
{
    PolygonObject* source = AddQuad("A");
    ObjectColorProperties red;
    red.usecolor = ID_BASEOBJECT_USECOLOR_ALWAYS;
    red.color = Vector(1, 0, 0);
    ObjectColorProperties green;
    green.color = Vector(0, 1, 0);
    op->SetColorProperties(&red);
    source->SetColorProperties(&green);
    for (Int32 colorize : {COLORIZE_NONE, COLORIZE_AS_INPUT, COLORIZE_RANDOM})
    {
        Set(WIRELOOM_COLORIZE, colorize);
        Build();
        ASSERT_EQ(Stub().splineCalls.size(), 1u);
        EXPECT_EQ(Stub().splineCalls[0].colour.usecolor, ID_BASEOBJECT_USECOLOR_ALWAYS)
            << "Colorize " << colorize;
        EXPECT_EQ(Stub().splineCalls[0].colour.color, Vector(1, 0, 0)) << "Colorize " << colorize;
    }
}

TEST_F(BuilderContourTest, ClosureSplitKeepsTheRunsOfTheReturnedKind)
{
    struct Case
    {
        const char* what;
        Int32 segmentsReturn;
        testsupport::ScriptedRuns a;
        testsupport::ScriptedRuns b;
        Bool made;
        std::vector<Float> runs;
        SegmentState state;
    };
    // unpaired has one run and no closed flags; this mismatch is what the last case expects to
    // stop the build.
    testsupport::ScriptedRuns unpaired = Runs(10, {1});
    unpaired.closed.clear();
    // Closed keeps the runs flagged 1: from A's {0 closed, 1 open} only 0, and from B's {10
    // closed} 10, giving {0, 10}. Open keeps the flag-0 runs {1, 10, 11}. Open and closed keeps
    // all runs, with state none.
    const Case cases[] = {
        {"closed", RETURN_CLOSED, Runs(0, {1, 0}), Runs(10, {1}), true, {0, 10}, SEGMENT_STATE_CLOSED},
        {"open", RETURN_OPEN, Runs(0, {1, 0}), Runs(10, {0, 0}), true, {1, 10, 11}, SEGMENT_STATE_OPEN},
        {"closed, none there", RETURN_CLOSED, Runs(0, {0}), Runs(10, {}), true, {}, SEGMENT_STATE_CLOSED},
        {"open and closed: all runs",
         RETURN_OPEN_AND_CLOSED,
         Runs(0, {1, 0}),
         Runs(10, {1}),
         true,
         {0, 1, 10},
         SEGMENT_STATE_NONE},
        {"flags that do not pair with the runs",
         RETURN_CLOSED,
         Runs(0, {1}),
         unpaired,
         false,
         {},
         SEGMENT_STATE_NONE},
    };
    AddQuad("A");
    AddQuad("B");
    Set(WIRELOOM_MODE, MODE_EDGE);
    Set(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
    // Closure stays open and closed for the whole test; only the edge segments return value
    // varies, and it decides which kind of run is kept.
    Set(WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(WIRELOOM_EDGE_SEGMENTS_RETURN, c.segmentsReturn);
        // There is one script entry per source, A then B, so each extraction call returns its own
        // runs.
        Stub().script = {c.a, c.b};
        Build();
        // A flag list that does not pair with its runs gives no contour at all, and no spline
        // assembly call.
        EXPECT_EQ(contour != nullptr, c.made);
        if (!c.made)
        {
            EXPECT_TRUE(Stub().splineCalls.empty());
            continue;
        }
        ASSERT_EQ(Stub().splineCalls.size(), 1u);
        EXPECT_EQ(SplineRunsX(), c.runs);
        EXPECT_EQ(Stub().splineCalls[0].segmentState, c.state);
    }
}

TEST_F(BuilderContourTest, RestrictSelectionLeavesUntaggedSourcesOut)
{
    UseLinearFieldAlongX();
    AddQuad("B");
    PolygonObject* a = AddQuad("A");
    a->SetMg(MatrixMove(Vector(30.0, 0.0, 0.0)));
    // Only A's tag T fills the first polygon row, so with Restrict Selection only A is extracted.
    // A sits at x = 30 so the test can check that its weights follow its own position.
    Data().SetLink(PolygonRowLinkId(1), AddTag(a, Tpolygonselection, "T"));
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    // Offset fields 1 with a non-zero offset makes the build sample the fields, which gives
    // weights to check.
    Set(WIRELOOM_OFFSET_FIELDS, 1);
    Data().SetFloat(WIRELOOM_OFFSET, 2.0);
    for (Int32 reverse : {0, 1})
    {
        Set(WIRELOOM_REVERSE, reverse);
        Build();
        ASSERT_EQ(Extracted(), Names{"A"}) << "B carries no collected tag";
        EXPECT_EQ(Stub().calls[0].tags, Names{"T"});
        // At x = 30 the weights are (0.8, 0.81, 0.81, 0.8): 30 / 100 + 0.5 and 31 / 100 + 0.5.
        EXPECT_EQ(Stub().calls[0].weights, QuadWeights(30.0)) << "A keeps the weights of its own position";
    }

    // Clearing the row link drops the tag rule, and B comes first because it was added first.
    Data().SetLink(PolygonRowLinkId(1), nullptr);
    Set(WIRELOOM_REVERSE, 0);
    Build();
    EXPECT_EQ(Extracted(), (Names{"B", "A"})) << "without collected tags every clone is extracted";
}

TEST_F(BuilderContourTest, CountersAndDrawnPoints)
{
    AddQuad("A");
    AddQuad("B");
    Set(WIRELOOM_POINT_CAP, 20); // threshold 5
    Set(WIRELOOM_POINTS_REQUIRED, 40);
    Set(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    Stub().originalPoints.Append(Vector(9.0));
    Stub().modeIconId = 42;
    Stub().usedPerCall = 3;
    Build();
    // Two clones at 3 used points each give 6, which is above the threshold of 5, so the cap is
    // marked exceeded.
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINTS_REQUIRED), 6);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 1);
    // The used text is 24, four times the 6 counted in polygon mode; the input text counts the 8
    // points of the two quads.
    EXPECT_EQ(Data().GetString(WIRELOOM_USED_POINTS_TEXT).GetStdString(), "24");
    EXPECT_EQ(Data().GetString(WIRELOOM_INPUT_POINTS_TEXT).GetStdString(), "8");
    EXPECT_EQ(Stub().originalPoints.GetCount(), 8) << "emptied, then the points of both quads";
    EXPECT_EQ(Stub().modeIconId, 42) << "the contour leaves the mode icon alone";
    EXPECT_EQ(Stub().lastBuildDirty, GetDirtyCount(op, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA));
}

TEST_F(BuilderContourTest, NoSourcesGiveAnEmptySpline)
{
    // Stale counters are set first, so the test shows that a build with no sources resets all of
    // them to 0.
    Set(WIRELOOM_POINT_CAP_EXCEEDED, 1);
    Set(WIRELOOM_INPUT_POINT_COUNT, 12);
    Set(WIRELOOM_POINTS_REQUIRED, 34);
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(contour->GetPointCount(), 0);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 0);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINTS_REQUIRED), 0);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 0);
}
