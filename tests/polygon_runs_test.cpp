// Polygon and Outline extraction: the choice of object, restriction and the point cap, corner
// placement in generator space, and the run-building strategies.
#include "polygon_test_support.h"

using namespace testsupport;
using namespace wireloom;

namespace
{

using Indices = std::vector<std::vector<Int32>>;

class PolygonRunsTest : public PolygonExtractionTest
{
protected:
    // A selection tag on mesh selecting polygons.
    BaseTag* SelectPolygons(PolygonObject* mesh, std::initializer_list<Int32> polygons)
    {
        auto* tag = static_cast<SelectionTag*>(mesh->MakeTag(Tpolygonselection));
        for (Int32 p : polygons)
            tag->GetBaseSelect()->Select(p);
        return tag;
    }

    // A square fan of four triangles around point 4 (one n-gon, polygons 0 to 3) and two loose
    // quads beside it (polygons 4 and 5).
    PolygonObject* FanAndTwoQuads()
    {
        PolygonObject* mesh =
            Mesh({{0, 0, 0},
                  {2, 0, 0},
                  {2, 2, 0},
                  {0, 2, 0},
                  {1, 1, 0},
                  {5, 0, 0},
                  {6, 0, 0},
                  {6, 1, 0},
                  {5, 1, 0},
                  {8, 0, 0},
                  {9, 0, 0},
                  {9, 1, 0},
                  {8, 1, 0}},
                 {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}, {5, 6, 7, 8}, {9, 10, 11, 12}});
        const Int32 fan[] = {0, 1, 2, 3};
        EXPECT_TRUE(mesh->AddNgon(fan, 4));
        return mesh;
    }
};

TEST_F(PolygonRunsTest, ObjectIsTheFirstEntryWithPolygonsAndEveryEntryCountsItsPoints)
{
    PolygonObject* noPolygons = Keep(PolygonObject::Alloc(5, 0));
    PolygonObject* grid = Grid(1, 1);
    PolygonObject* after = Grid(2, 2);
    BaseArray<BaseObject*> objects;
    objects.Append(nullptr);
    objects.Append(noPolygons);
    objects.Append(grid);
    objects.Append(after);
    Data().SetInt32(WIRELOOM_INPUT_POINT_COUNT, 3);
    EXPECT_EQ(RunIndices(grid, ExtractObjects(objects)), (Indices{{0, 1, 3, 2}}));
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 3 + 5 + 4);
    EXPECT_EQ(used, 1);

    BaseArray<BaseObject*> none;
    none.Append(noPolygons);
    EXPECT_TRUE(ExtractObjects(none).empty());
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 3 + 5 + 4 + 5);
}

TEST_F(PolygonRunsTest, DrawnPointsInGeneratorSpace)
{
    op->SetMg(MatrixMove(Vector(10, 0, 0)));
    PolygonObject* grid = Grid(1, 1);
    Extract(grid);
    EXPECT_TRUE(Generator().originalPoints.IsEmpty());
    Set(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    Extract(grid);
    ASSERT_EQ(Generator().originalPoints.GetCount(), 4);
    EXPECT_EQ(Generator().originalPoints[2], Vector(-10, 1, 0));
}

TEST_F(PolygonRunsTest, SinglePolygonsInPolygonOrder)
{
    PolygonObject* strip = Grid(2, 1);
    EXPECT_EQ(ExtractIndices(strip), (Indices{{0, 1, 4, 3}, {1, 2, 5, 4}}));
    // Only Trace Outline 1 means regions; another non-zero value keeps single polygons.
    Set(WIRELOOM_TRACE_OUTLINE, 2);
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
    EXPECT_EQ(ExtractIndices(strip), (Indices{{0, 1, 4, 3}, {1, 2, 5, 4}}));
    // A threshold that is not a number is not above 0.
    Set(WIRELOOM_TRACE_OUTLINE, 0);
    SetFloat(WIRELOOM_ANGLE_THRESHOLD, std::nan(""));
    EXPECT_EQ(ExtractIndices(strip), (Indices{{0, 1, 4, 3}, {1, 2, 5, 4}}));
}

TEST_F(PolygonRunsTest, CubeThresholdJoinsNothingOrEverything)
{
    PolygonObject* cube = Keep(MakeCube(2.0));
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
    const Runs apart = Extract(cube);
    ASSERT_EQ(apart.size(), 6u);
    for (Int32 p = 0; p < 6; ++p)
        EXPECT_EQ(RunIndices(cube, {apart[p]})[0], Corners(cube, p)) << p;
    // Inverted, every face joins its four neighbours at 90 degrees: one closed region, no run.
    Set(WIRELOOM_THRESHOLD_INVERT, 1);
    EXPECT_TRUE(Extract(cube).empty());
}

TEST_F(PolygonRunsTest, CubeThresholdEqualToTheAngleJoins)
{
    // The threshold is set to exactly the angle the join test measures between two of the cube's
    // perpendicular unit normals (90 degrees up to rounding): "at most" and "at least" both hold,
    // so with or without invert every face joins and the closed cube gives no run.
    PolygonObject* cube = Keep(MakeCube(2.0));
    const Float angle = PolygonOutlinePolyQyClass::VertexAngle(Vector(), Vector(1, 0, 0), Vector(0, 1, 0));
    ASSERT_NEAR(angle, 90.0, 1e-12);
    const Float radians = angle / DEGREES_PER_RADIAN;
    ASSERT_EQ(radians * DEGREES_PER_RADIAN, angle);
    SetFloat(WIRELOOM_ANGLE_THRESHOLD, radians);
    EXPECT_TRUE(Extract(cube).empty());
    Set(WIRELOOM_THRESHOLD_INVERT, 1);
    EXPECT_TRUE(Extract(cube).empty());
}

TEST_F(PolygonRunsTest, EraseNgonsTracesTheNgonAndKeepsLooseQuads)
{
    PolygonObject* mesh = FanAndTwoQuads();
    Set(WIRELOOM_ERASE_NGONS, 1);
    EXPECT_EQ(RunIndices(mesh, Extract(mesh), 1e-12), (Indices{{1, 2, 3, 0}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
    // Without Erase Ngons and threshold, every triangle is a run of its own.
    Set(WIRELOOM_ERASE_NGONS, 0);
    EXPECT_EQ(Extract(mesh).size(), 6u);
}

TEST_F(PolygonRunsTest, OneMarkedTriangleTracesItsWholeNgon)
{
    PolygonObject* mesh = FanAndTwoQuads();
    Set(WIRELOOM_ERASE_NGONS, 1);
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    BaseArray<BaseTag*> tags;
    tags.Append(SelectPolygons(mesh, {2}));
    EXPECT_EQ(RunIndices(mesh, Extract(mesh, tags), 1e-12), (Indices{{1, 2, 3, 0}}));
    EXPECT_EQ(used, 1);
}

TEST_F(PolygonRunsTest, NgonJoinNeverTakesAPolygonOutlinedBefore)
{
    // Polygons 0 and 1 lie flat and join at 10 degrees; polygon 2 stands up from 1's far edge.
    // 1 and 2 form one n-gon. The region of 0 takes 1; the n-gon of seed 2 then only adds 2, so
    // polygon 1 is outlined once.
    PolygonObject* mesh =
        Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}},
             {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 6, 7, 5}});
    const Int32 ngon[] = {1, 2};
    ASSERT_TRUE(mesh->AddNgon(ngon, 2));
    Set(WIRELOOM_ERASE_NGONS, 1);
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
    EXPECT_EQ(RunIndices(mesh, Extract(mesh), 1e-12), (Indices{{1, 2, 5, 4, 3, 0}, {6, 7, 5, 2}}));
}

TEST_F(PolygonRunsTest, RestrictNoneMarksUpToTheCapAndCountsEverything)
{
    PolygonObject* strip = Grid(5, 1);
    cap = 3;
    EXPECT_EQ(Extract(strip).size(), 3u);
    EXPECT_EQ(used, 5);
    // An unknown Restrict value marks nothing.
    Set(WIRELOOM_RESTRICT, 3);
    used = 0;
    EXPECT_TRUE(Extract(strip).empty());
    EXPECT_EQ(used, 0);
}

TEST_F(PolygonRunsTest, RestrictSelectionCountsElementsOnceBelowTheCap)
{
    PolygonObject* strip = Grid(5, 1);
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    BaseArray<BaseTag*> tags;
    tags.Append(SelectPolygons(strip, {1, 2}));
    tags.Append(SelectPolygons(strip, {2, 3}));
    EXPECT_EQ(RunIndices(strip, Extract(strip, tags)), (Indices{{1, 2, 8, 7}, {2, 3, 9, 8}, {3, 4, 10, 9}}));
    EXPECT_EQ(used, 3);

    // With the cap reached nothing is marked and every selected element of every tag counts.
    used = cap;
    EXPECT_TRUE(Extract(strip, tags).empty());
    EXPECT_EQ(used, cap + 4);

    // Without tags, Restrict Selection falls back to the cap loop.
    used = 0;
    EXPECT_EQ(Extract(strip).size(), 5u);
}

TEST_F(PolygonRunsTest, RestrictFieldsVotesByCorners)
{
    // Threshold 0.5. Polygon 0: a quad 0.6 0.6 0.4 0.4 (2 of 4 reach: marked). Polygon 1: a
    // triangle 0.6 0.4 0.4 (1 of 3: not). Polygon 2: a quad whose c and d lie on one spot, weights
    // 0.6 0.4 0.4 0.6 (only 3 corners judged, 1 of 3: not). Polygon 3: the same weights on a true
    // quad (2 of 4: marked).
    PolygonObject* mesh = Mesh({{0, 0, 0},
                                {1, 0, 0},
                                {1, 1, 0},
                                {0, 1, 0},
                                {3, 0, 0},
                                {4, 0, 0},
                                {3, 1, 0},
                                {6, 0, 0},
                                {7, 0, 0},
                                {7, 1, 0},
                                {7, 1, 0},
                                {9, 0, 0},
                                {10, 0, 0},
                                {10, 1, 0},
                                {9, 1, 0}},
                               {{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}, {11, 12, 13, 14}});
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    cap = 0; // the field vote ignores the cap
    const std::vector<Float> weights = {0.6, 0.6, 0.4, 0.4, 0.6, 0.4, 0.4, 0.6,
                                        0.4, 0.4, 0.6, 0.6, 0.4, 0.4, 0.6};
    EXPECT_EQ(RunIndices(mesh, Extract(mesh, {}, weights)), (Indices{{0, 1, 2, 3}, {11, 12, 13, 14}}));
    EXPECT_EQ(used, 4);

    // Without weights no corner counts: 0 >= 0 marks every polygon that is not in an n-gon.
    EXPECT_EQ(Extract(mesh).size(), 4u);
}

TEST_F(PolygonRunsTest, RestrictFieldsJudgesAnNgonAsAWhole)
{
    // An n-gon of three triangles (12 corner slots, the repeated corners counted twice) and a
    // loose quad. 6 of 12 slots reach: the whole n-gon is marked; 5 of 12: none of it.
    PolygonObject* mesh = Mesh({{0, 0, 0},
                                {1, 0, 0},
                                {1, 1, 0},
                                {0, 1, 0},
                                {0.5, 1.5, 0},
                                {3, 0, 0},
                                {4, 0, 0},
                                {4, 1, 0},
                                {3, 1, 0}},
                               {{0, 1, 2}, {0, 2, 4}, {0, 4, 3}, {5, 6, 7, 8}});
    const Int32 ngon[] = {0, 1, 2};
    ASSERT_TRUE(mesh->AddNgon(ngon, 3));
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    // Slots: (0 1 2 2) (0 2 4 4) (0 4 3 3): point 0 three times, 2 three times, 4 three times.
    std::vector<Float> weights(9, 0.0);
    weights[0] = 1.0;                                 // 3 slots
    weights[2] = 1.0;                                 // 3 slots
    EXPECT_EQ(Extract(mesh, {}, weights).size(), 3u); // the three triangles
    EXPECT_EQ(used, 2); // one n-gon, one quad (the quad has no reached corner: 0 of 4 < 2)
    weights[2] = 0.0;
    weights[1] = 1.0; // 1 slot: 4 of 12
    used = 0;
    EXPECT_TRUE(Extract(mesh, {}, weights).empty());
    EXPECT_EQ(used, 2);
    // Without weights the n-gon has 12 slots and none reached, the loose quad 0 of 0.
    EXPECT_EQ(Extract(mesh).size(), 1u);
}

TEST_F(PolygonRunsTest, RestrictFieldsCountsFourSlotsPerNgonTriangle)
{
    // The unit square as an n-gon of the triangles 0 1 2 and 0 2 3: slots (0 1 2 2) (0 2 3 3), 8
    // in all. Counting each triangle's three real corners instead would turn both results round.
    PolygonObject* mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    const Int32 ngon[] = {0, 1};
    ASSERT_TRUE(mesh->AddNgon(ngon, 2));
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    const struct
    {
        const char* name;
        std::vector<Float> weights;
        size_t runs;
    } cases[] = {
        // 3 of 8 slots (3 of 6 real corners would pass).
        {"points 0 and 1 reached", {1, 1, 0, 0}, 0},
        // 5 of 8 slots, the repeated corners counted twice (3 of 8 if counted once).
        {"points 2 and 3 reached", {0, 0, 1, 1}, 2},
    };
    for (const auto& c : cases)
    {
        used = 0;
        EXPECT_EQ(Extract(mesh, {}, c.weights).size(), c.runs) << c.name;
        EXPECT_EQ(used, 1) << c.name;
    }
}

TEST_F(PolygonRunsTest, FieldRestrictionNeedsTheGeneratorsDocument)
{
    PolygonObject* grid = Grid(1, 1);
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    op->Remove();
    EXPECT_TRUE(Extract(grid).empty());
    EXPECT_EQ(used, 0);
    doc->InsertObject(op, nullptr);
}

TEST_F(PolygonRunsTest, CornerOutsideThePointsGivesNoRunsAndReadsNothingOutside)
{
    PolygonObject* mesh =
        Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {0, 1, 2, 9}, {-4, 1, 2, 3}});
    const std::vector<Float> weights = {1, 1, 1, 1};
    Set(WIRELOOM_OFFSET_FIELDS, 1);
    EXPECT_TRUE(Extract(mesh, {}, weights).empty());
    EXPECT_EQ(used, 3);
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    Set(WIRELOOM_TRACE_OUTLINE, 1);
    EXPECT_TRUE(Extract(mesh, {}, weights).empty());
    EXPECT_EQ(used, 6);
}

TEST_F(PolygonRunsTest, AnyCornerOutsideThePointsStopsEveryStrategy)
{
    // The adjacency cannot be built when any corner, in any slot, lies outside the points: no
    // strategy gives runs then, single polygons included, although they need no adjacency.
    const std::vector<Int32> bad[] = {{4, 1, 2, 3}, {0, 4, 2, 3},  {0, 1, 4, 3}, {0, 1, 2, 4},
                                      {0, 1, 4},    {-1, 1, 2, 3}, {0, 1, 2, -1}};
    const std::vector<Vector> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const std::vector<Int32>& polygon : bad)
    {
        PolygonObject* mesh = Mesh(square, {{0, 1, 2, 3}, polygon});
        const std::string what = "corners " + ::testing::PrintToString(polygon);
        Set(WIRELOOM_TRACE_OUTLINE, 0);
        SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 0.0);
        EXPECT_TRUE(Extract(mesh).empty()) << what << ", single polygons";
        Set(WIRELOOM_TRACE_OUTLINE, 1);
        EXPECT_TRUE(Extract(mesh).empty()) << what << ", connected regions";
        Set(WIRELOOM_TRACE_OUTLINE, 0);
        SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
        EXPECT_TRUE(Extract(mesh).empty()) << what << ", joined regions";
    }
}

struct PlacementCase
{
    const char* name;
    Int32 absolute; // WIRELOOM_GROW_ABSOLUTE: any value but 0 grows by distance
    Float grow;     // distance or percent
    Float offset;
    std::vector<Vector> expected; // for the unit square (0,0)-(1,1), corners in order
};

TEST_F(PolygonRunsTest, CornerPlacementOfAQuad)
{
    const Float d = std::sqrt(0.5);
    const PlacementCase cases[] = {
        {"no grow", false, 1.0, 0.0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"percent 0.5",
         false,
         0.5,
         0.0,
         {{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}}},
        {"percent 0 collapses",
         false,
         0.0,
         0.0,
         {{0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}}},
        {"absolute 1 outwards",
         true,
         1.0,
         0.0,
         {{-d, -d, 0}, {1 + d, -d, 0}, {1 + d, 1 + d, 0}, {-d, 1 + d, 0}}},
        {"absolute -1 past the centre",
         true,
         -1.0,
         0.0,
         {{d, d, 0}, {1 - d, d, 0}, {1 - d, 1 - d, 0}, {d, 1 - d, 0}}},
        {"absolute 0 with offset", true, 0.0, 2.0, {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}},
        {"absolute 2 grows by distance too",
         2,
         1.0,
         0.0,
         {{-d, -d, 0}, {1 + d, -d, 0}, {1 + d, 1 + d, 0}, {-d, 1 + d, 0}}},
    };
    PolygonObject* quad = Grid(1, 1);
    for (const PlacementCase& c : cases)
    {
        Set(WIRELOOM_GROW_ABSOLUTE, c.absolute);
        SetFloat(c.absolute ? WIRELOOM_GROW_DISTANCE : WIRELOOM_GROW_PERCENT, c.grow);
        SetFloat(WIRELOOM_OFFSET, c.offset);
        const Runs runs = Extract(quad);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        // The unit square's points 2 and 3 are (0,1) and (1,1): its corners run 0, 1, 3, 2.
        ExpectRunNear(runs[0], c.expected, c.name, 1e-12);
    }
}

TEST_F(PolygonRunsTest, TriangleCentreLeansTowardsItsFarthestCorner)
{
    SetFloat(WIRELOOM_GROW_PERCENT, 0.0);
    // Farthest corner B: the centre is (A + B + C + B) / 4.
    PolygonObject* scalene = Mesh({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const Runs runs = Extract(scalene);
    ASSERT_EQ(runs.size(), 1u);
    ExpectRunNear(runs[0], {{1, 0.25, 0}, {1, 0.25, 0}, {1, 0.25, 0}}, "scalene");
    // Farthest corner C: (A + B + C + C) / 4.
    PolygonObject* tall = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
    ExpectNear(Extract(tall)[0][0], Vector(0.25, 1.5, 0), "tall");
    // A and B equally far, C nearer: the first of the two, A, is the farthest corner.
    PolygonObject* isosceles = Mesh({{-2, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ExpectRunNear(Extract(isosceles)[0], {{-0.5, 0.25, 0}, {-0.5, 0.25, 0}, {-0.5, 0.25, 0}}, "isosceles");
    // All three at the same distance: the centroid.
    const Float h = std::sqrt(3.0);
    PolygonObject* equilateral = Mesh({{0, 0, 0}, {2, 0, 0}, {1, h, 0}}, {{0, 1, 2}});
    ExpectNear(Extract(equilateral)[0][0], Vector(1, h / 3.0, 0), "equilateral", 1e-12);
}

TEST_F(PolygonRunsTest, OffsetScaledByCornerWeights)
{
    PolygonObject* quad = Grid(1, 1);
    SetFloat(WIRELOOM_OFFSET, 2.0);
    Set(WIRELOOM_OFFSET_FIELDS, 1);
    // A missing weight counts as 1.
    const std::vector<Float> weights = {0.5, 0.25, 0.0};
    ExpectRunNear(Extract(quad, {}, weights)[0], {{0, 0, 1}, {1, 0, 0.5}, {1, 1, 2}, {0, 1, 0}}, "weighted");
    // Under Restrict Fields the offset is not scaled.
    Set(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    ExpectRunNear(Extract(quad, {}, {1, 1, 1, 1})[0], {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}, "fields");
}

// A generator whose corner weights come out one short for every polygon, as after failed growth.
class ShortWeightsGenerator : public PolygonOutlinePolyQyClass
{
public:
    void GatherRunWeights(const IndexRuns& runs, CornerWeights& out, const WeightList& weights) override
    {
        PolygonOutlinePolyQyClass::GatherRunWeights(runs, out, weights);
        for (Int32 p = 0; p < out.GetCount(); ++p)
            out.Set(p, &out(p, 0), out.Count(p) - 1);
    }
};

TEST_F(PolygonRunsTest, WeightListsThatDoNotLineUp)
{
    ShortWeightsGenerator generator;
    PolygonObject* strip = Grid(2, 1);
    SetFloat(WIRELOOM_OFFSET, 1.0);
    Set(WIRELOOM_OFFSET_FIELDS, 1);
    SetFloat(WIRELOOM_GROW_PERCENT, 0.5);
    BaseArray<BaseObject*> objects;
    objects.Append(strip);
    WeightList weights;
    for (Int32 i = 0; i < 6; ++i)
        weights.Append(0.5);
    // Single polygons: the corner stays in place and takes the plain offset.
    Runs runs = ToRuns(generator.ExtractPolygonAndOutlineRuns(op, doc, objects, {}, &cap, &used, &weights));
    ASSERT_EQ(runs.size(), 2u);
    ExpectRunNear(runs[0], {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, "single");
    // Joined regions emit no point for such a corner: nothing at all here.
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
    runs = ToRuns(generator.ExtractPolygonAndOutlineRuns(op, doc, objects, {}, &cap, &used, &weights));
    EXPECT_TRUE(runs.empty());
    // Connected regions use the plain offset.
    Set(WIRELOOM_TRACE_OUTLINE, 1);
    runs = ToRuns(generator.ExtractPolygonAndOutlineRuns(op, doc, objects, {}, &cap, &used, &weights));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][0], Vector(1, 0, 1));
}

TEST_F(PolygonRunsTest, RunsInGeneratorSpaceWithNormalsTurnedNotRescaled)
{
    // The generator sits at x = 10; the mesh is scaled by 2 and turned so that its +Z faces +Y.
    op->SetMg(MatrixMove(Vector(10, 0, 0)));
    PolygonObject* quad = Grid(1, 1);
    quad->SetMg(Matrix(Vector(0, 0, 5), Vector(2, 0, 0), Vector(0, 0, -2), Vector(0, 2, 0)));
    SetFloat(WIRELOOM_OFFSET, 1.0);
    const Runs runs = Extract(quad);
    ASSERT_EQ(runs.size(), 1u);
    // The unit normal (0,0,1) times the rotation and scale: (0,2,0), not scaled back to 1.
    ExpectRunNear(runs[0], {{-10, 2, 5}, {-8, 2, 5}, {-8, 2, 3}, {-10, 2, 3}}, "generator space");
}

} // namespace
