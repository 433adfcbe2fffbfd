// The frame of a build: counters and the point cap, the mode icon, the early exits, the colour
// seed, the gathering of sources, the selection tags and the weight lists by clone position.
#include "build_test_support.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace wireloom;

namespace
{

using Names = std::vector<std::string>;

// Polygon mode, with Segments as input; the cases change the mode as they need.
class BuilderFrameTest : public testsupport::StubBuildTest
{
protected:
    void SetUp() override
    {
        StubBuildTest::SetUp();
        Set(WIRELOOM_MODE, MODE_POLYGON);
        Set(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    }
};

} // namespace

TEST_F(BuilderFrameTest, CountersAndPointCapByMode)
{
    struct Case
    {
        Int32 mode;
        Int32 pointCap;
        Int32 usedPerClone;
        Int32 threshold;
        const char* usedText;
        Int32 exceeded;
    };
    // The threshold is the cap halved in edge mode and quartered in polygon and outline mode, by
    // integer division: 50001 gives 25000 and 12500. The used text is the total times 2 in edge
    // mode and times 4 otherwise, so two clones of 7 give 28 and 56. In outline, 6250 per clone
    // totals 12500, equal to the threshold and not exceeded, while 6251 totals 12502 and is
    // exceeded. A cap of 0 has threshold 0, which a total of 2 exceeds, but a total of 0 never
    // does.
    const Case cases[] = {
        {MODE_EDGE, 50001, 7, 25000, "28", 0},
        {MODE_POLYGON, 50001, 7, 12500, "56", 0},
        {MODE_OUTLINE, 50000, 6250, 12500, "50000", 0},
        {MODE_OUTLINE, 50000, 6251, 12500, "50008", 1},
        {MODE_EDGE, 0, 1, 0, "4", 1},
        {MODE_POLYGON, 3, 0, 0, "0", 0},
    };
    AddQuad("A");
    AddQuad("B");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "Mode " << c.mode << ", Point Cap " << c.pointCap << ", used " << c.usedPerClone);
        Set(WIRELOOM_MODE, c.mode);
        Set(WIRELOOM_POINT_CAP, c.pointCap);
        // Stale values are written before each build, so each case shows that the build overwrote
        // them.
        Set(WIRELOOM_POINTS_REQUIRED, 999);
        Set(WIRELOOM_POINT_CAP_EXCEEDED, 1);
        Stub().usedPerCall = c.usedPerClone;
        BuildOutput();
        ASSERT_EQ(Stub().calls.size(), 2u);
        EXPECT_EQ(Stub().calls[0].capThreshold, c.threshold);
        // The second call sees the first clone's used count, so the count is carried from call to
        // call over the whole build.
        EXPECT_EQ(Stub().calls[1].usedBefore, c.usedPerClone) << "the used count runs over the whole build";
        EXPECT_EQ(Data().GetInt32(WIRELOOM_POINTS_REQUIRED), 2 * c.usedPerClone);
        EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), c.exceeded);
        EXPECT_EQ(Data().GetString(WIRELOOM_USED_POINTS_TEXT).GetStdString(), c.usedText);
        EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 8) << "two quads of 4 points";
        EXPECT_EQ(Data().GetString(WIRELOOM_INPUT_POINTS_TEXT).GetStdString(), "8");
    }
}

TEST_F(BuilderFrameTest, UsedCountTextWrapsInThirtyTwoBits)
{
    AddQuad("A");
    Set(WIRELOOM_MODE, MODE_POLYGON);
    Stub().usedPerCall = 0x40000001; // times 4 wraps to 4
    BuildOutput();
    EXPECT_EQ(Data().GetString(WIRELOOM_USED_POINTS_TEXT).GetStdString(), "4");
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 1);
}

TEST_F(BuilderFrameTest, ModeIconAndAModeOutsideTheCycle)
{
    AddQuad("A");
    // Each mode has its own icon id, and the build writes it into the stub.
    const std::pair<Int32, Int32> icons[] = {
        {MODE_POLYGON, 1057869}, {MODE_EDGE, 1057868}, {MODE_OUTLINE, 1057870}};
    for (const auto& [mode, icon] : icons)
    {
        Set(WIRELOOM_MODE, mode);
        BuildOutput();
        EXPECT_EQ(Stub().modeIconId, icon) << "Mode " << mode;
    }

    // Mode 5 matches no icon. The build neither extracts, nor sets the icon, nor touches the used
    // text, but it still resets the input text and the exceeded flag.
    Set(WIRELOOM_MODE, 5);
    Data().SetString(WIRELOOM_USED_POINTS_TEXT, "old");
    Stub().modeIconId = 42;
    BaseObject* null = BuildOutput();
    EXPECT_EQ(Stub().modeIconId, 42);
    EXPECT_TRUE(Stub().calls.empty()) << "no extraction for another Mode";
    EXPECT_EQ(Data().GetString(WIRELOOM_USED_POINTS_TEXT).GetStdString(), "old");
    EXPECT_EQ(Data().GetString(WIRELOOM_INPUT_POINTS_TEXT).GetStdString(), "0");
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 0);
    EXPECT_EQ(ChildNames(null), Names{"A"}) << "the stage still makes the clone's (empty) spline";
}

TEST_F(BuilderFrameTest, NoPolygonCloneEndsTheBuildAndForgetsTheDrawnPoints)
{
    // The only source is a spline, which has no polygons, so the build stops before any
    // extraction.
    testsupport::InsertLast(doc, testsupport::MakeSpline({{Vector(0.0), Vector(1.0)}}), op, "S");
    Set(WIRELOOM_POINT_CAP_EXCEEDED, 1);
    Set(WIRELOOM_INPUT_POINT_COUNT, 77);
    Set(WIRELOOM_POINTS_REQUIRED, 88);
    Data().SetString(WIRELOOM_USED_POINTS_TEXT, "352");
    Stub().originalPoints.Append(Vector(5.0));
    // -1 marks the record, so the last check proves the build rewrote it.
    Stub().lastBuildDirty = -1;

    BaseObject* null = BuildOutput();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetDown(), nullptr);
    EXPECT_TRUE(Stub().calls.empty());
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 0);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 77) << "the counters keep the last build's values";
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINTS_REQUIRED), 88);
    EXPECT_EQ(Data().GetString(WIRELOOM_USED_POINTS_TEXT).GetStdString(), "352");
    EXPECT_TRUE(Stub().originalPoints.IsEmpty()) << "removed geometry is no longer drawn";
    EXPECT_EQ(Stub().lastBuildDirty, GetDirtyCount(op, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA));
}

TEST_F(BuilderFrameTest, DrawnPointsAreRefilledByEachBuild)
{
    AddQuad("A");
    Set(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    BuildOutput();
    EXPECT_EQ(Stub().originalPoints.GetCount(), 4);
    BuildOutput();
    EXPECT_EQ(Stub().originalPoints.GetCount(), 4) << "emptied before the extraction fills it again";
}

TEST_F(BuilderFrameTest, OutsideADocumentBothBuildersGiveAnEmptySpline)
{
    // This generator object is never inserted into a document, and both builders fall back to an
    // empty Bezier spline.
    BaseObject* loose = BaseObject::Alloc(testsupport::StubGenerator::ID);
    ASSERT_NE(loose, nullptr);
    auto& generator = *static_cast<testsupport::StubGenerator*>(loose->GetNodeData());
    BaseContainer& data = *loose->GetDataInstance();
    data.SetInt32(WIRELOOM_POINT_CAP_EXCEEDED, 1);
    data.SetInt32(WIRELOOM_POINTS_REQUIRED, 5);
    // Marking the data dirty makes the dirty count non-zero, so the last checks can tell a
    // recorded count from 0.
    loose->SetDirty(DIRTYFLAGS::DATA);

    // The contour builder is called with a null document.
    BaseObject* results[] = {generator.BuildOutputObject(&data, loose),
                             generator.BuildContourSpline(&data, loose, nullptr)};
    for (BaseObject*& spline : results)
    {
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(spline->GetType(), Ospline);
        EXPECT_EQ(static_cast<SplineObject*>(spline)->GetPointCount(), 0);
        EXPECT_EQ(static_cast<SplineObject*>(spline)->GetInterpolationType(), SPLINETYPE::BEZIER);
        BaseObject::Free(spline);
    }
    EXPECT_EQ(data.GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 0);
    EXPECT_EQ(data.GetInt32(WIRELOOM_POINTS_REQUIRED), 5) << "nothing else changes";
    EXPECT_EQ(generator.lastBuildDirty, GetDirtyCount(loose, DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA));
    EXPECT_NE(generator.lastBuildDirty, 0);
    BaseObject::Free(loose);
}

TEST_F(BuilderFrameTest, ColourStateStartsAtTheSeedPlus1500AndWraps)
{
    AddQuad("A");
    const std::pair<Int32, Int64> seeds[] = {
        {12345, 13845}, {-1500, 0}, {std::numeric_limits<Int32>::max(), -2147482149LL}};
    for (const auto& [seed, state] : seeds)
    {
        Set(WIRELOOM_SEED, seed);
        BuildOutput();
        ASSERT_EQ(Stub().splineCalls.size(), 1u);
        EXPECT_EQ(Stub().splineCalls[0].randomState, state) << "seed " << seed;
        // The contour builder is checked for the same starting state.
        SplineObject* contour = BuildContour();
        ASSERT_EQ(Stub().splineCalls.size(), 1u);
        EXPECT_EQ(Stub().splineCalls[0].randomState, state) << "contour, seed " << seed;
        BaseObject::Free(contour);
    }
}

TEST_F(BuilderFrameTest, AFieldObjectFirstMakesTheFirstGeometryTheFirstChild)
{
    struct Case
    {
        const char* what;
        // Children of the generator: "F" a field object, "P" a quad, "N" a null holding quad "Q".
        const char* children;
        Names before;
        Names after;
    };
    // A field object in first place moves behind the first geometry, so FPF becomes P2, F1, F3. In
    // FN, the geometry is the null's quad Q, which becomes the generator's first child ahead of
    // F1. Fields alone, or a field in second place, keep their order.
    const Case cases[] = {
        {"field, polygon, field", "FPF", {"F1", "P2", "F3"}, {"P2", "F1", "F3"}},
        {"fields only", "FF", {"F1", "F2"}, {"F1", "F2"}},
        {"field, then a null holding a polygon", "FN", {"F1", "N2"}, {"Q", "F1", "N2"}},
        {"field second only", "PF", {"P1", "F2"}, {"P1", "F2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All children are freed before each case, so each case starts from an empty generator.
        while (op->GetDown())
        {
            BaseObject* child = op->GetDown();
            BaseObject::Free(child);
        }
        Int32 n = 0;
        for (const char* k = c.children; *k; ++k)
        {
            // Names carry a running number: for example, FPF gives F1, P2 and F3.
            const String name = String(std::string(1, *k)) + String::IntToString(++n);
            if (*k == 'F')
                AddObject(Fconstant, op, name);
            else if (*k == 'P')
                AddQuad(name);
            else
                AddQuad("Q", AddObject(Onull, op, name));
        }
        EXPECT_EQ(ChildNames(op), c.before);
        BuildOutput();
        EXPECT_EQ(ChildNames(op), c.after);
    }
}

// The field-object types are a range with both ends included: an object of either end type in
// front gives its place to the geometry after it; a type just outside the range is geometry.
TEST_F(BuilderFrameTest, FieldObjectTypesIncludeBothEndsOfTheirRange)
{
    // TypeOnly lets an object plugin be registered under any type id, so objects exactly at or
    // just past the ends of the range can be placed.
    struct TypeOnly final : public ObjectData
    {
        static NodeData* Alloc() { return new TypeOnly(); }
    };
    const struct
    {
        Int32 type;
        bool field;
    } cases[] = {{FIELD_OBJECT_TYPE_FIRST, true},
                 {FIELD_OBJECT_TYPE_LAST, true},
                 {FIELD_OBJECT_TYPE_FIRST - 1, false},
                 {FIELD_OBJECT_TYPE_LAST + 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(RegisterObjectPlugin(c.type, "Type", 0, TypeOnly::Alloc, "Otype", nullptr, 0));
        while (BaseObject* child = op->GetDown())
            BaseObject::Free(child);
        ASSERT_NE(AddObject(c.type, op, "X"), nullptr);
        AddQuad("P");
        BuildOutput();
        EXPECT_EQ(ChildNames(op), c.field ? Names({"P", "X"}) : Names({"X", "P"}));
    }
}

TEST_F(BuilderFrameTest, SelectionTagsOfTheModesRowsGoToTheirSourcesClones)
{
    PolygonObject* a = AddQuad("A");
    AddQuad("B");
    // A gets two polygon tags and one edge tag. Polygon rows 1 and 2 take T1 and T2, with row 2
    // enabled by hand, and edge row 1 takes E1.
    BaseTag* t1 = AddTag(a, Tpolygonselection, "T1");
    BaseTag* t2 = AddTag(a, Tpolygonselection, "T2");
    BaseTag* edges = AddTag(a, Tedgeselection, "E1");
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    Data().SetLink(PolygonRowLinkId(1), t1);
    Data().SetLink(PolygonRowLinkId(2), t2);
    Set(PolygonRowEnabledId(2), 1);
    Data().SetLink(EdgeRowLinkId(1), edges);

    struct Case
    {
        Int32 mode;
        Int32 restrict;
        Names tagsOfA;
    };
    // Polygon and outline modes collect tags from the polygon rows, edge mode from the edge rows.
    // In these cases, Restrict none or fields collects no tags.
    const Case cases[] = {
        {MODE_POLYGON, RESTRICT_SELECTION, {"T1", "T2"}},
        {MODE_OUTLINE, RESTRICT_SELECTION, {"T1", "T2"}},
        {MODE_EDGE, RESTRICT_SELECTION, {"E1"}},
        {MODE_POLYGON, RESTRICT_NONE, {}},
        {MODE_EDGE, RESTRICT_FIELDS, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Mode " << c.mode << ", Restrict " << c.restrict);
        Set(WIRELOOM_MODE, c.mode);
        Set(WIRELOOM_RESTRICT, c.restrict);
        BuildOutput();
        ASSERT_EQ(Stub().calls.size(), 2u);
        EXPECT_EQ(Stub().calls[0].tags, c.tagsOfA);
        EXPECT_TRUE(Stub().calls[1].tags.empty()) << "B carries no collected tag";
    }
}

TEST_F(BuilderFrameTest, EachCloneUsesTheWeightsOfItsOwnPosition)
{
    UseLinearFieldAlongX();
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    AddPieces("A", 2);
    AddPieces("B", 3)->SetMg(MatrixMove(Vector(10.0, 0.0, 0.0)));
    // Per clone in gathering order: the first corner's global x.
    const std::vector<std::pair<std::string, Float>> clones = {
        {"piece 0", 0.0}, {"piece 1", 1.0}, {"piece 0", 10.0}, {"piece 1", 11.0}, {"piece 2", 12.0}};
    for (Int32 reverse : {0, 1})
    {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        Set(WIRELOOM_REVERSE, reverse);
        BuildOutput();
        ASSERT_EQ(Stub().calls.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
        {
            // Reverse walks B's clones first, each source's clones still in their order.
            const size_t position = reverse ? (i < 3 ? i + 2 : i - 3) : i;
            EXPECT_EQ(Stub().calls[i].objects, Names{clones[position].first}) << "call " << i;
            const std::vector<Float> expected = QuadWeights(clones[position].second);
            ASSERT_EQ(Stub().calls[i].weights.size(), expected.size()) << "call " << i;
            for (size_t j = 0; j < expected.size(); ++j)
                EXPECT_NEAR(Stub().calls[i].weights[j], expected[j], 1e-12) << "call " << i << " point " << j;
        }
    }
}

TEST_F(BuilderFrameTest, ACloneWithoutPolygonsKeepsItsPlaceAmongTheWeights)
{
    UseLinearFieldAlongX();
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    AddQuad("A");
    // E has three points and no polygons. It still gets its own extraction call, with no weights,
    // and B after it keeps the weights of its own position.
    testsupport::InsertLast(doc, PolygonObject::Alloc(3, 0), op, "E");
    AddQuad("B")->SetMg(MatrixMove(Vector(20.0, 0.0, 0.0)));
    BuildOutput();
    ASSERT_EQ(Stub().calls.size(), 3u);
    EXPECT_EQ(Stub().calls[0].weights, QuadWeights(0.0));
    EXPECT_TRUE(Stub().calls[1].weights.empty());
    ASSERT_EQ(Stub().calls[2].weights.size(), 4u);
    // Corner 1 of B lies at x = 21, so its weight is 21 / 100 + 0.5 = 0.71.
    EXPECT_NEAR(Stub().calls[2].weights[1], QuadWeights(20.0)[1], 1e-12);
}

TEST_F(BuilderFrameTest, FieldsAreSampledOnlyWhenRestrictOrTheOffsetUsesThem)
{
    UseLinearFieldAlongX();
    AddQuad("A");
    struct Case
    {
        Int32 restrict;
        Int32 offsetFields;
        Float offset;
        Bool sampled;
    };
    // Fields are sampled with Restrict Fields, or with Offset Fields 1 and a non-zero offset; NaN
    // counts as non-zero. Offset Fields 0, or 2 with Restrict Selection, leaves them unsampled.
    const Case cases[] = {
        {RESTRICT_NONE, 1, 0.0, false},         {RESTRICT_NONE, 1, 5.0, true},
        {RESTRICT_NONE, 1, std::nan(""), true}, {RESTRICT_NONE, 0, 5.0, false},
        {RESTRICT_SELECTION, 2, 5.0, false},    {RESTRICT_FIELDS, 0, 0.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Restrict " << c.restrict << ", Offset Fields " << c.offsetFields
                                        << ", Offset " << c.offset);
        Set(WIRELOOM_RESTRICT, c.restrict);
        Set(WIRELOOM_OFFSET_FIELDS, c.offsetFields);
        Data().SetFloat(WIRELOOM_OFFSET, c.offset);
        // 7 is a marker: a sampling build rewrites the self-reference count (to 2 here), while a
        // build without sampling leaves it at 7.
        Set(WIRELOOM_SELF_REFERENCE_COUNT, 7);
        BuildOutput();
        ASSERT_EQ(Stub().calls.size(), 1u);
        EXPECT_EQ(Stub().calls[0].weights.size(), c.sampled ? 4u : 0u);
        EXPECT_EQ(Data().GetInt32(WIRELOOM_SELF_REFERENCE_COUNT), c.sampled ? 2 : 7);
    }
}

TEST_F(BuilderFrameTest, ListedSourcesCountOnceAtTheirFirstPlace)
{
    // Q lies under a null outside the generator. N holds A, B and off, which are also listed
    // themselves. off has its deform mode turned off, and the generator lists itself.
    PolygonObject* q = AddQuad("Q", AddObject(Onull, nullptr, "top"));
    BaseObject* n = AddObject(Onull, nullptr, "N");
    PolygonObject* a = AddQuad("A", n);
    PolygonObject* b = AddQuad("B", n);
    PolygonObject* off = AddQuad("off", n);
    off->SetDeformMode(false);
    Set(WIRELOOM_SOURCE_MODE, SOURCE_GEO_OBJECTS);
    Data().SetData(WIRELOOM_SOURCE_OBJECTS,
                   testsupport::ObjectsList({{q, 1}, {n, 0}, {a, 1}, {b, 3}, {off, 1}, {op, 1}}));
    BaseObject* null = BuildOutput();
    std::vector<std::string> extracted;
    for (const auto& call : Stub().calls)
        extracted.push_back(call.objects[0]);
    // off, whose deform mode is off, and the generator's own entry add nothing to the extraction.
    EXPECT_EQ(extracted, (Names{"Q", "A", "B"})) << "A through N, not again through its own entry";
    EXPECT_EQ(ChildNames(null), (Names{"B", "A", "Q"}));
}
