// The Edge pipeline's frame: edge table, point cap, and the restrictions by selections and fields.
#include "edge_test_support.h"

using namespace wireloom;
using testsupport::EdgeRuns;
using testsupport::MeshFromLists;
using testsupport::TwoQuads;
using testsupport::UnitQuadGrid;

namespace
{

class EdgeFrame : public testsupport::EdgeTest
{
};

using Runs = std::vector<std::vector<Vector>>;

// The cube of side 2 (MakeCube): points 0 (1,-1,-1), 1 (1,1,-1), 2 (1,1,1), 3 (1,-1,1), 4 (-1,-1,-1),
// 5 (-1,-1,1), 6 (-1,1,1), 7 (-1,1,-1); faces +X 0 1 2 3, -X 4 5 6 7, +Y 7 6 2 1, -Y 4 0 3 5,
// +Z 5 3 2 6, -Z 4 7 1 0. Its edges by first side: 0-1, 1-2, 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 6-2, 1-7,
// 4-0, 3-5; the exploded runs go from the lower point index to the higher.
const Vector P0(1, -1, -1), P1(1, 1, -1), P2(1, 1, 1), P3(1, -1, 1), P4(-1, -1, -1), P5(-1, -1, 1),
    P6(-1, 1, 1), P7(-1, 1, -1);
const Runs kCubeRuns = {{P0, P1}, {P1, P2}, {P2, P3}, {P0, P3}, {P4, P5}, {P5, P6},
                        {P6, P7}, {P4, P7}, {P2, P6}, {P1, P7}, {P0, P4}, {P3, P5}};

TEST_F(EdgeFrame, CubeGivesTwelveRunsInEdgeOrderLowerPointFirst)
{
    Exploded();
    const EdgeRuns result = Extract(Own(testsupport::MakeCube(2.0)));
    EXPECT_EQ(result.runs, kCubeRuns);
    EXPECT_EQ(result.used, 12);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 8);
}

TEST_F(EdgeFrame, PointCapOfTenKeepsEdgesZeroToFourAndRaisesTheFlag)
{
    // Edge mode takes half the Point Cap: edges 0..4 while fewer than 5 are used; all 12 count.
    PolygonObject* cube = testsupport::InsertLast(doc, testsupport::MakeCube(2.0), op, "Cube");
    (void)cube;
    Exploded();
    SetInt(WIRELOOM_SEGMENTS, SEGMENTS_AS_INPUT);
    SetInt(WIRELOOM_POINT_CAP, 10);
    BaseObject* result = Generator().BuildOutputObject(&Data(), op);
    ASSERT_NE(result, nullptr);
    const auto* spline = static_cast<const SplineObject*>(result->GetDown());
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->GetSegmentCount(), 5);
    for (Int32 s = 0; s < 5; ++s)
    {
        EXPECT_EQ(spline->GetPointR()[2 * s], kCubeRuns[size_t(s)][0]) << s;
        EXPECT_EQ(spline->GetPointR()[2 * s + 1], kCubeRuns[size_t(s)][1]) << s;
    }
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINTS_REQUIRED), 12);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_POINT_CAP_EXCEEDED), 1);
    BaseObject::Free(result);
}

TEST_F(EdgeFrame, RestrictNoneCountsEveryEdgeIndexPastTheCap)
{
    Exploded();
    PolygonObject* quad = Own(UnitQuadGrid(1, 1));
    const EdgeRuns capped = Extract(quad, 2, {}, {}, 0);
    EXPECT_EQ(capped.runs, (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}, {Vector(1, 0, 0), Vector(1, 1, 0)}}));
    EXPECT_EQ(capped.used, 4);
    // The count goes on from what the build used before.
    const EdgeRuns later = Extract(quad, 2, {}, {}, 1);
    EXPECT_EQ(later.runs.size(), 1u);
    EXPECT_EQ(later.used, 5);
}

TEST_F(EdgeFrame, EdgeTableTakesTheFirstSideWithTwoPoints)
{
    PolygonObject* quads = Own(TwoQuads());
    Neighbor neighbor;
    ASSERT_TRUE(neighbor.Init(6, quads->GetPolygonR(), 2, nullptr));
    const EdgePointTable table = Generator().BuildEdgeTable(neighbor, quads->GetPolygonR(), quads);
    ASSERT_EQ(table.GetCount(), 7);
    // The shared edge as polygon 0's side b-c has it, not as polygon 1's d-a (4-1).
    const Int32 shared = neighbor.EdgeIndex(1, 4);
    EXPECT_EQ(table.First(shared), 1);
    EXPECT_EQ(table.Second(shared), 4);

    // A triangle fills the entries of its sides a-b, b-c and d-a; its c-d side adds nothing.
    PolygonObject* triangle = Own(MeshFromLists({Vector(0.0), {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    ASSERT_TRUE(neighbor.Init(3, triangle->GetPolygonR(), 1, nullptr));
    const EdgePointTable three = Generator().BuildEdgeTable(neighbor, triangle->GetPolygonR(), triangle);
    ASSERT_EQ(three.GetCount(), 3);
    EXPECT_EQ(std::vector<Int32>(three.points.begin(), three.points.end()),
              (std::vector<Int32>{0, 1, 1, 2, 2, 0}));

    // A polygon collapsed to one point has an edge index but no entry; the table ends before it.
    PolygonObject* collapsed =
        Own(MeshFromLists({Vector(0.0), {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 1, 1, 1}}));
    ASSERT_TRUE(neighbor.Init(3, collapsed->GetPolygonR(), 2, nullptr));
    EXPECT_EQ(neighbor.GetEdgeCount(), 4);
    EXPECT_EQ(Generator().BuildEdgeTable(neighbor, collapsed->GetPolygonR(), collapsed).GetCount(), 3);
}

TEST_F(EdgeFrame, ObjectsWithoutPolygonsOnlyAddTheirPoints)
{
    Exploded();
    PolygonObject* empty = Own(PolygonObject::Alloc(5, 0));
    SplineObject* spline = Own(testsupport::MakeSpline({{Vector(0.0), Vector(1.0, 0.0, 0.0)}}));
    EXPECT_TRUE(Extract(empty).runs.empty());
    const EdgeRuns fromSpline = Extract(spline);
    EXPECT_TRUE(fromSpline.runs.empty());
    EXPECT_EQ(fromSpline.used, 0);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 7);
}

TEST_F(EdgeFrame, AFailedAdjacencyOrNgonReadEndsTheCall)
{
    // Three objects: a quad (4 points, 4 edges), two quads forming an n-gon (6 points, 6 edges
    // kept of 7), three quads (8 points, 10 edges). A failure while reading the second ends the
    // call with the first one's runs; the third is not looked at (its points are not counted).
    Exploded();
    SetInt(WIRELOOM_ERASE_NGONS, 1);
    PolygonObject* ngon = Own(UnitQuadGrid(2, 1));
    const Int32 both[] = {0, 1};
    ASSERT_TRUE(ngon->AddNgon(both, 2));
    BaseArray<BaseObject*> objects;
    objects.Append(Own(UnitQuadGrid(1, 1)));
    objects.Append(ngon);
    objects.Append(Own(UnitQuadGrid(3, 1)));
    struct Case
    {
        const char* name;
        Int32 failedInit;       // the Neighbor::Init that fails (1 the first), 0 none
        Int32 failedAllocation; // the core allocation that fails (the n-gon map and lists), 0 none
        size_t runs;
        Int32 points;
    };
    const Case cases[] = {
        {"nothing fails", 0, 0, 4 + 6 + 10, 18},        {"the adjacency of the second", 2, 0, 4, 10},
        {"the n-gon map of the first", 0, 1, 0, 4},     {"the n-gon map of the second", 0, 2, 4, 10},
        {"the n-gon lists of the second", 0, 3, 4, 10},
    };
    for (const Case& c : cases)
    {
        Data().SetInt32(WIRELOOM_INPUT_POINT_COUNT, 0);
        sdktest::FailNeighborInits(c.failedInit > 0 ? 1 : 0, c.failedInit - 1);
        sdktest::FailAllocations(c.failedAllocation > 0 ? 1 : 0, c.failedAllocation - 1);
        const EdgeRuns result = ExtractAll(objects);
        sdktest::FailNeighborInits(0);
        sdktest::FailAllocations(0);
        EXPECT_EQ(result.runs.size(), c.runs) << c.name;
        EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), c.points) << c.name;
    }
}

TEST_F(EdgeFrame, OriginalPointsAreDrawnInGeneratorSpace)
{
    op->SetMg(MatrixMove(Vector(100.0, 0.0, 0.0)));
    SetInt(WIRELOOM_DRAW_ORIGINAL_POINTS, 1);
    Extract(Own(UnitQuadGrid(1, 1)));
    ASSERT_EQ(Generator().originalPoints.GetCount(), 4);
    EXPECT_EQ(Generator().originalPoints[3], Vector(-99.0, 1.0, 0.0));
}

TEST_F(EdgeFrame, RestrictionFollowsTheTagsAndTheRestrictValue)
{
    Exploded();
    PolygonObject* quads = Own(TwoQuads());
    BaseTag* tag = EdgeTag(quads, {0});
    // Selection with no tags: as None, all seven edges.
    SetInt(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    EXPECT_EQ(Extract(quads).runs.size(), 7u);
    EXPECT_EQ(Extract(quads, 100, {tag}).runs.size(), 1u);
    // Fields with no tags and no weights: the field restriction, which marks and counts nothing.
    SetInt(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    const EdgeRuns fields = Extract(quads);
    EXPECT_TRUE(fields.runs.empty());
    EXPECT_EQ(fields.used, 0);
    // Another Restrict value with tags marks nothing; without tags it counts as None.
    SetInt(WIRELOOM_RESTRICT, 3);
    EXPECT_TRUE(Extract(quads, 100, {tag}).runs.empty());
    EXPECT_EQ(Extract(quads).runs.size(), 7u);
}

TEST_F(EdgeFrame, SelectedEdgesAreMarkedOnceAndCountedAgainstTheCap)
{
    Exploded();
    SetInt(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    PolygonObject* quads = Own(TwoQuads());
    const Runs shared = {{Vector(1, 0, 0), Vector(1, 1, 0)}};
    // The shared edge 1-4 is side 1 of polygon 0 and side 3 of polygon 1: one edge, counted once.
    const EdgeRuns both = Extract(quads, 10, {EdgeTag(quads, {1, 7})});
    EXPECT_EQ(both.runs, shared);
    EXPECT_EQ(both.used, 1);
    // Two tags selecting it count it once as well.
    EXPECT_EQ(Extract(quads, 10, {EdgeTag(quads, {1}), EdgeTag(quads, {7})}).used, 1);

    // The cap is "at most": with 0 the first edge is marked (0 <= 0) and counted, then the second
    // distinct edge is counted without a mark.
    const EdgeRuns capped = Extract(quads, 0, {EdgeTag(quads, {0, 1})});
    EXPECT_EQ(capped.runs, (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}}));
    EXPECT_EQ(capped.used, 2);
    // Over the cap, an edge selected on both of its polygons counts at each side.
    const EdgeRuns over = Extract(quads, 0, {EdgeTag(quads, {0, 1, 7})});
    EXPECT_EQ(over.runs.size(), 1u);
    EXPECT_EQ(over.used, 3);
}

TEST_F(EdgeFrame, FieldRestrictionKeepsMeansAboveTheThreshold)
{
    Exploded();
    SetInt(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    SetFloat(WIRELOOM_FIELD_THRESHOLD, 0.5);
    PolygonObject* quads = Own(TwoQuads());
    // Edge 1-4 has the mean (0.4 + 0.6) / 2, exactly the threshold: dropped, yet counted.
    const EdgeRuns result = Extract(quads, 100, {}, {0.9, 0.4, 0.9, 0.9, 0.6, 0.9});
    EXPECT_EQ(result.runs.size(), 6u);
    for (const std::vector<Vector>& run : result.runs)
        EXPECT_NE(run, (std::vector<Vector>{Vector(1, 0, 0), Vector(1, 1, 0)}));
    EXPECT_EQ(result.used, 7);

    // Weights for points 0..2 only: the sides that reach points 3..5 are skipped, not counted.
    const EdgeRuns shortList = Extract(quads, 100, {}, {0.9, 0.9, 0.9});
    EXPECT_EQ(shortList.runs, (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}, {Vector(1, 0, 0), Vector(2, 0, 0)}}));
    EXPECT_EQ(shortList.used, 2);

    // Every judged edge counts once, also past the cap: with 0, the first edge is kept.
    const EdgeRuns capped = Extract(quads, 0, {}, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9});
    EXPECT_EQ(capped.runs.size(), 1u);
    EXPECT_EQ(capped.used, 7);
}

TEST_F(EdgeFrame, FieldRestrictionNeedsTheGeneratorInADocument)
{
    Exploded();
    SetInt(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
    op->Remove();
    const EdgeRuns result = Extract(Own(TwoQuads()), 100, {}, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9});
    doc->InsertObject(op, nullptr);
    EXPECT_TRUE(result.runs.empty());
    EXPECT_EQ(result.used, 0);
}

} // namespace
