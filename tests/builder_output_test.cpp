// The output builder's stages by Segments mode: which splines are made, their names, their order
// under the result null, and the colour record and segment state each one is made with.
#include "build_test_support.h"

#include <vector>

using namespace wireloom;

namespace
{

using Names = std::vector<std::string>;

// Each test adds sources under the generator op, sets parameters through Set and Data, runs
// BuildOutput and then reads two stub records: calls, one per extraction with its objects, tags
// and closed-flag request, and splineCalls, one per spline creation with its runs, segment state
// and colour record.
class BuilderOutputTest : public testsupport::StubBuildTest
{
protected:
    // Polygon mode with Segments As Input is the baseline; a test changes Mode or Segments only
    // for the stage it checks.
    void SetUp() override
    {
        StubBuildTest::SetUp();
        Set(WIRELOOM_MODE, MODE_POLYGON);
        Set(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    }

    // Edge mode with Edge To Spline and Spline Open & Closed: the closure split.
    void SplitClosure(Int32 segmentsReturn)
    {
        // The four settings go together; with them the Open/Closed split runs whatever Segments
        // holds.
        Set(WIRELOOM_MODE, MODE_EDGE);
        Set(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
        Set(WIRELOOM_SPLINE_CLOSURE, CLOSURE_OPEN_AND_CLOSED);
        Set(WIRELOOM_EDGE_SEGMENTS_RETURN, segmentsReturn);
    }

    // First x coordinate of each child's points: the stub's default run of call i starts at x = i.
    static std::vector<Float> FirstX(const BaseObject* parent)
    {
        std::vector<Float> xs;
        for (const BaseObject* child = parent->GetDown(); child; child = child->GetNext())
        {
            const auto* spline = static_cast<const SplineObject*>(child);
            // Children are cast to SplineObject unchecked; a spline with no points reads as -1,
            // which no run built here starts at, so an empty spline is told apart from one at x =
            // 0.
            xs.push_back(spline->GetPointCount() > 0 ? spline->GetPointR()[0].x : -1.0);
        }
        return xs;
    }

    // Two-point runs at x = 0, 1, ... with the given closed flags.
    static testsupport::ScriptedRuns Runs(std::initializer_list<UChar> closed)
    {
        testsupport::ScriptedRuns runs;
        Float x = 0.0;
        for (UChar flag : closed)
        {
            // Run i goes from (i, 0, 0) to (i, 1, 0), so FirstX reads i back from its spline;
            // Runs({1, 0}) gives a closed run at x = 0 and an open one at x = 1.
            runs.runs.push_back({Vector(x, 0.0, 0.0), Vector(x, 1.0, 0.0)});
            runs.closed.push_back(flag);
            x += 1.0;
        }
        return runs;
    }
};

} // namespace

// Three pieces and a quad give four clones in source order; their splines are made at x = 0, 1, 2,
// 3 and each new one lands first under the null, so the null lists Q then the pieces and FirstX
// reads 3, 2, 1, 0.
TEST_F(BuilderOutputTest, AsInputMakesOneSplinePerCloneInReverseOfCreation)
{
    AddPieces("P", 3);
    AddQuad("Q");
    BaseObject* null = BuildOutput();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetType(), Onull);
    EXPECT_EQ(ChildNames(null), (Names{"Q", "P", "P", "P"}));
    EXPECT_EQ(FirstX(null), (std::vector<Float>{3, 2, 1, 0})) << "the last clone's spline comes first";
    ASSERT_EQ(Stub().calls.size(), 4u);
    EXPECT_EQ(Stub().calls[0].objects, Names{"piece 0"}) << "each call gets the clone alone";
    // The fourth call's object pointer is compared with op's second child, a source, and must
    // differ from it.
    EXPECT_NE(Stub().calls[3].objectPointers[0], op->GetDown()->GetNext()) << "a clone, not the source";
}

TEST_F(BuilderOutputTest, AsInputMakesASplineForACloneWithoutRuns)
{
    AddQuad("A");
    // The one scripted call returns no runs; As Input still inserts a spline with zero points,
    // whereas Explode All inserts none for the same script.
    Stub().script = {{}};
    BaseObject* null = BuildOutput();
    ASSERT_EQ(ChildNames(null), Names{"A"});
    EXPECT_EQ(static_cast<SplineObject*>(null->GetDown())->GetPointCount(), 0);
}

TEST_F(BuilderOutputTest, ReverseWalksTheSourcesBackwards)
{
    AddQuad("A");
    AddQuad("B");
    // With Reverse, B is extracted and its spline made first; since each new spline goes first,
    // the null ends as A, B.
    Set(WIRELOOM_REVERSE, 1);
    BaseObject* null = BuildOutput();
    ASSERT_EQ(Stub().calls.size(), 2u);
    EXPECT_EQ(Stub().calls[0].objects, Names{"B"}) << "B is extracted and made first";
    EXPECT_EQ(ChildNames(null), (Names{"A", "B"}));
}

TEST_F(BuilderOutputTest, ExplodeMakesOneSplinePerRun)
{
    AddQuad("A");
    Set(WIRELOOM_SEGMENTS, SEGMENTS_EXPLODE_ALL);
    // One call returning two open runs: Explode All makes a spline per run, both named after
    // source A, and the x = 1 run's spline is made second and so listed first.
    Stub().script = {Runs({0, 0})};
    BaseObject* null = BuildOutput();
    EXPECT_EQ(ChildNames(null), (Names{"A", "A"}));
    EXPECT_EQ(FirstX(null), (std::vector<Float>{1, 0})) << "the second run's spline comes first";
    for (const auto& call : Stub().splineCalls)
        EXPECT_EQ(call.runs.size(), 1u);

    Stub().script = {{}};
    EXPECT_EQ(BuildOutput()->GetDown(), nullptr) << "a clone without runs gives no spline";
}

// Explode All under Edge To Spline with Spline Open or Closed: every run's spline is made with
// the build's segment state, not the plain one.
TEST_F(BuilderOutputTest, ExplodeCarriesTheClosureOfEdgeToSpline)
{
    AddQuad("A");
    Set(WIRELOOM_MODE, MODE_EDGE);
    Set(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
    Set(WIRELOOM_SEGMENTS, SEGMENTS_EXPLODE_ALL);
    // Runs({0, 1}) mixes an open and a closed run, yet both splines take their state from Spline
    // Closure: Open gives SEGMENT_STATE_OPEN, Closed gives SEGMENT_STATE_CLOSED.
    const struct
    {
        Int32 closure;
        SegmentState state;
    } cases[] = {{CLOSURE_OPEN, SEGMENT_STATE_OPEN}, {CLOSURE_CLOSED, SEGMENT_STATE_CLOSED}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.closure);
        Set(WIRELOOM_SPLINE_CLOSURE, c.closure);
        Stub().script = {Runs({0, 1})};
        EXPECT_EQ(ChildNames(BuildOutput()), (Names{"A", "A"}));
        // Two spline calls are asserted on each pass, so splineCalls holds only the latest build.
        ASSERT_EQ(Stub().splineCalls.size(), 2u);
        for (const auto& call : Stub().splineCalls)
            EXPECT_EQ(call.segmentState, c.state);
    }
}

TEST_F(BuilderOutputTest, ClosureSplitByEdgeSegmentsReturn)
{
    struct Case
    {
        const char* what;
        Int32 segmentsReturn;
        testsupport::ScriptedRuns runs;
        Names children;                   // under the null, first to last
        std::vector<size_t> segmentCount; // per spline in creation order
        std::vector<SegmentState> states;
    };
    // pop_back leaves two runs but one closed flag, so flags and runs do not pair.
    testsupport::ScriptedRuns mismatched = Runs({1, 0});
    mismatched.closed.pop_back();
    // For open and closed, Runs({1, 0, 0}) holds one closed run and two open ones: the closed
    // spline is made first with 1 run, the open one second with 2, so the null reads A Open, A
    // Closed. Asking only for closed keeps an empty A Closed spline, while open and closed with
    // only open runs adds no empty closed one; no runs or unpaired flags give nothing, and a
    // return value such as 7 gives one plain spline per run.
    const Case cases[] = {
        {"open and closed",
         RETURN_OPEN_AND_CLOSED,
         Runs({1, 0, 0}),
         {"A Open", "A Closed"},
         {1, 2},
         {SEGMENT_STATE_CLOSED, SEGMENT_STATE_OPEN}},
        {"only closed wanted, none there",
         RETURN_CLOSED,
         Runs({0, 0}),
         {"A Closed"},
         {0},
         {SEGMENT_STATE_CLOSED}},
        {"only open wanted", RETURN_OPEN, Runs({1, 0}), {"A Open"}, {1}, {SEGMENT_STATE_OPEN}},
        {"open and closed, only open runs",
         RETURN_OPEN_AND_CLOSED,
         Runs({0}),
         {"A Open"},
         {1},
         {SEGMENT_STATE_OPEN}},
        {"open and closed, no runs", RETURN_OPEN_AND_CLOSED, Runs({}), {}, {}, {}},
        {"flags that do not pair with the runs", RETURN_OPEN_AND_CLOSED, mismatched, {}, {}, {}},
        {"another return value: one spline per run",
         7,
         Runs({1, 0}),
         {"A", "A"},
         {1, 1},
         {SEGMENT_STATE_NONE, SEGMENT_STATE_NONE}},
    };
    AddQuad("A");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SplitClosure(c.segmentsReturn);
        Stub().script = {c.runs};
        BaseObject* null = BuildOutput();
        EXPECT_EQ(ChildNames(null), c.children);
        std::vector<size_t> counts;
        std::vector<SegmentState> states;
        for (const auto& call : Stub().splineCalls)
        {
            counts.push_back(call.runs.size());
            states.push_back(call.segmentState);
        }
        EXPECT_EQ(counts, c.segmentCount);
        EXPECT_EQ(states, c.states);
        // Whatever the case, the build makes one extraction and asks it for closed flags.
        ASSERT_EQ(Stub().calls.size(), 1u);
        EXPECT_TRUE(Stub().calls[0].hadClosedFlags);
    }
}

TEST_F(BuilderOutputTest, ClosureSplitTakesTheExplodeStageWhateverTheSegments)
{
    AddQuad("A");
    SplitClosure(RETURN_OPEN_AND_CLOSED);
    // Even Single, which makes no splines on its own, and As Tags with no tag rows give the same
    // two splines here.
    for (Int32 segments : {SEGMENTS_AS_INPUT, SEGMENTS_SINGLE, SEGMENTS_AS_TAGS})
    {
        Set(WIRELOOM_SEGMENTS, segments);
        Stub().script = {Runs({1, 0})};
        EXPECT_EQ(ChildNames(BuildOutput()), (Names{"A Open", "A Closed"})) << "Segments " << segments;
    }
}

// Single without the closure split yields the null with no children and no extraction call.
TEST_F(BuilderOutputTest, SingleWithoutClosureSplitMakesNoSplines)
{
    AddQuad("A");
    Set(WIRELOOM_SEGMENTS, SEGMENTS_SINGLE);
    BaseObject* null = BuildOutput();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetDown(), nullptr);
    EXPECT_TRUE(Stub().calls.empty());
}

TEST_F(BuilderOutputTest, AsTagsMakesOneSplinePerTagAndClone)
{
    // With A from AddPieces("A", 2), each enabled row yields two calls, giving T1, T1, T2, T2,
    // each passed source A itself rather than a clone; splines are named source, two spaces, tag,
    // and land reversed under the null.
    BaseObject* a = AddPieces("A", 2);
    PolygonObject* b = AddQuad("B");
    BaseTag* t1 = AddTag(a, Tpolygonselection, "T1");
    BaseTag* t2 = AddTag(a, Tpolygonselection, "T2");
    BaseTag* onB = AddTag(b, Tpolygonselection, "TB");
    Set(WIRELOOM_SEGMENTS, SEGMENTS_AS_TAGS);
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    // Row 1 is linked without setting its enabled flag and still gathers; row 3 links B's tag but
    // is off, so B adds nothing.
    Data().SetLink(PolygonRowLinkId(1), t1);
    Data().SetLink(PolygonRowLinkId(2), t2);
    Set(PolygonRowEnabledId(2), 1);
    Data().SetLink(PolygonRowLinkId(3), onB);
    Set(PolygonRowEnabledId(3), 0); // a row that is off gathers nothing

    BaseObject* null = BuildOutput();
    EXPECT_EQ(ChildNames(null), (Names{"A  T2", "A  T2", "A  T1", "A  T1"}));
    ASSERT_EQ(Stub().calls.size(), 4u);
    const Names tagOrder[] = {{"T1"}, {"T1"}, {"T2"}, {"T2"}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Stub().calls[i].objectPointers, std::vector<BaseObject*>{a})
            << "the source itself, call " << i;
        EXPECT_EQ(Stub().calls[i].tags, tagOrder[i]) << "call " << i;
    }

    // With Restrict None the tag rows give no calls, so the null is empty.
    Set(WIRELOOM_RESTRICT, RESTRICT_NONE);
    EXPECT_EQ(BuildOutput()->GetDown(), nullptr) << "no selection tags: nothing";
}

TEST_F(BuilderOutputTest, ColourRecordByStageAndColorize)
{
    PolygonObject* source = AddQuad("A");
    ObjectColorProperties red;
    red.usecolor = ID_BASEOBJECT_USECOLOR_ALWAYS;
    red.color = Vector(1, 0, 0);
    ObjectColorProperties green;
    green.usecolor = ID_BASEOBJECT_USECOLOR_AUTOMATIC;
    green.color = Vector(0, 1, 0);
    green.xray = true;
    // Only colour is set to zero; use-colour and xray stay as constructed.
    ObjectColorProperties zero;
    zero.color = Vector(0.0);
    AddTag(source, Tpolygonselection, "T");
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    Data().SetLink(PolygonRowLinkId(1), source->GetFirstTag());

    enum Expect
    {
        GENERATOR,
        SOURCE,
        ZERO
    };
    struct Case
    {
        Int32 segments;
        Int32 colorize;
        Int32 generatorUseColour;
        Expect expected;
    };
    // Colorize None keeps the generator's record and As Input takes the source's green, except
    // under As Tags with generator use-colour 2, which keeps the generator's; Random and Greyscale
    // keep the generator's under As Input but give the zero record under Explode All and As Tags.
    const Case cases[] = {
        {SEGMENTS_AS_INPUT, COLORIZE_NONE, 2, GENERATOR},
        {SEGMENTS_AS_INPUT, COLORIZE_AS_INPUT, 2, SOURCE},
        {SEGMENTS_AS_INPUT, COLORIZE_RANDOM, 2, GENERATOR},
        {SEGMENTS_AS_INPUT, COLORIZE_GREYSCALE, 2, GENERATOR},
        {SEGMENTS_EXPLODE_ALL, COLORIZE_NONE, 2, GENERATOR},
        {SEGMENTS_EXPLODE_ALL, COLORIZE_AS_INPUT, 2, SOURCE},
        {SEGMENTS_EXPLODE_ALL, COLORIZE_RANDOM, 2, ZERO},
        {SEGMENTS_EXPLODE_ALL, COLORIZE_GREYSCALE, 2, ZERO},
        {SEGMENTS_AS_TAGS, COLORIZE_NONE, 1, GENERATOR},
        {SEGMENTS_AS_TAGS, COLORIZE_AS_INPUT, 2, GENERATOR},
        {SEGMENTS_AS_TAGS, COLORIZE_AS_INPUT, 1, SOURCE},
        {SEGMENTS_AS_TAGS, COLORIZE_RANDOM, 2, ZERO},
        {SEGMENTS_AS_TAGS, COLORIZE_GREYSCALE, 2, ZERO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Segments " << c.segments << ", Colorize " << c.colorize
                                        << ", generator use-colour " << c.generatorUseColour);
        // Both records are reset on each pass, the generator's from red with the case's
        // use-colour, so no pass sees the previous one's colours.
        ObjectColorProperties generatorColour = red;
        generatorColour.usecolor = c.generatorUseColour;
        op->SetColorProperties(&generatorColour);
        source->SetColorProperties(&green);
        Set(WIRELOOM_SEGMENTS, c.segments);
        Set(WIRELOOM_COLORIZE, c.colorize);
        BuildOutput();
        ASSERT_EQ(Stub().splineCalls.size(), 1u);
        const ObjectColorProperties& got = Stub().splineCalls[0].colour;
        const ObjectColorProperties& want =
            c.expected == GENERATOR ? generatorColour : (c.expected == SOURCE ? green : zero);
        EXPECT_EQ(got.usecolor, want.usecolor);
        EXPECT_EQ(got.color, want.color);
        EXPECT_EQ(got.xray, want.xray);
    }
}

TEST_F(BuilderOutputTest, ASplineThatCannotBeMadeIsSkipped)
{
    AddQuad("A");
    AddQuad("B");
    // Both spline creations are tried and fail; the null is still returned, with no child in their
    // place.
    Stub().failSplines = true;
    BaseObject* null = BuildOutput();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetDown(), nullptr) << "no empty child in place of a spline";
    EXPECT_EQ(Stub().splineCalls.size(), 2u);
}
