// Outline tracing of polygon regions: the connected variant (one point per vertex, offset along
// the mean normal) and the joined variant (grown corners of the region polygons around a vertex),
// on unit-quad grids whose points and polygons are numbered row by row.
#include "polygon_test_support.h"

#include <algorithm>
#include <utility>

using namespace testsupport;
using namespace wireloom;

namespace
{

using Indices = std::vector<std::vector<Int32>>;

class OutlineTracingTest : public PolygonExtractionTest
{
protected:
    // Connected regions through Trace Outline (Polygon mode).
    void UseConnected() { Set(WIRELOOM_TRACE_OUTLINE, 1); }
    // Joined regions: a flat mesh joins everything at a threshold of 10 degrees.
    void UseJoined() { SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0); }
    // Absolute grow by distance.
    void Grow(Float distance)
    {
        Set(WIRELOOM_GROW_ABSOLUTE, 1);
        SetFloat(WIRELOOM_GROW_DISTANCE, distance);
    }

    // The centre of grid polygon (x, y).
    static Vector Centre(Int32 x, Int32 y) { return Vector(x + 0.5, y + 0.5, 0.0); }
    // Point i of a grid nx wide.
    static Vector GridPoint(Int32 nx, Int32 i)
    {
        return Vector(Float(i % (nx + 1)), Float(i / (nx + 1)), 0.0);
    }
};

struct TraceCase
{
    const char* name;
    Int32 nx, ny;
    std::initializer_list<Int32> skip;
    Indices expected;
};

TEST_F(OutlineTracingTest, ConnectedOutlinesOfGrids)
{
    const TraceCase cases[] = {
        {"2x2", 2, 2, {}, {{1, 2, 5, 8, 7, 6, 3, 0}}},
        {"3x3 without its middle", 3, 3, {4}, {{1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0}, {5, 9, 10, 6}}},
        {"2x2 without polygon 3", 2, 2, {3}, {{1, 2, 5, 4, 7, 6, 3, 0}}},
        {"3x1 strip", 3, 1, {}, {{1, 2, 3, 7, 6, 5, 4, 0}}},
    };
    UseConnected();
    for (const TraceCase& c : cases)
    {
        PolygonObject* grid = Grid(c.nx, c.ny, c.skip);
        EXPECT_EQ(ExtractIndices(grid), c.expected) << c.name;
    }
}

TEST_F(OutlineTracingTest, OutlineModeTracesTheSameWayAndIgnoresGrowNgonsAndThreshold)
{
    // Without a view the facing test is skipped and every polygon stays marked.
    Set(WIRELOOM_MODE, MODE_OUTLINE);
    Set(WIRELOOM_ERASE_NGONS, 1);
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
    Grow(0.25);
    PolygonObject* grid = Grid(3, 3, {4});
    EXPECT_EQ(ExtractIndices(grid), (Indices{{1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0}, {5, 9, 10, 6}}));
}

TEST_F(OutlineTracingTest, ConnectedOffsetAlongTheMeanNormal)
{
    UseConnected();
    SetFloat(WIRELOOM_OFFSET, 1.0);
    PolygonObject* grid = Grid(2, 2);
    const Runs runs = Extract(grid);
    ASSERT_EQ(runs.size(), 1u);
    const std::vector<Int32> order = {1, 2, 5, 8, 7, 6, 3, 0};
    std::vector<Vector> expected;
    for (Int32 i : order)
        expected.push_back(GridPoint(2, i) + Vector(0.0, 0.0, 1.0));
    ExpectRunNear(runs[0], expected, "offset 1");
}

TEST_F(OutlineTracingTest, ConnectedMeanNormalOfABentStrip)
{
    // Two quads folded 90 degrees along the edge 1-4: the points of that edge move along the mean
    // of the two normals, scaled to unit length; the others along their own polygon's normal.
    UseConnected();
    SetFloat(WIRELOOM_OFFSET, 2.0);
    PolygonObject* strip = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}},
                                {{0, 1, 4, 3}, {1, 2, 5, 4}});
    const Runs runs = Extract(strip);
    ASSERT_EQ(runs.size(), 1u);
    // Polygon 0 faces +Z, polygon 1 faces -X.
    const Vector n0(0, 0, 1), n1(-1, 0, 0);
    const Vector mean = (n0 + n1) / (n0 + n1).GetLength();
    ExpectRunNear(runs[0],
                  {Vector(1, 0, 0) + mean * 2.0, Vector(1, 0, 1) + n1 * 2.0, Vector(1, 1, 1) + n1 * 2.0,
                   Vector(1, 1, 0) + mean * 2.0, Vector(0, 1, 0) + n0 * 2.0, Vector(0, 0, 0) + n0 * 2.0},
                  "bent strip");
}

TEST_F(OutlineTracingTest, ConnectedIgnoresGrowAndScalesTheOffsetByWeights)
{
    UseConnected();
    Grow(5.0);
    SetFloat(WIRELOOM_OFFSET, 2.0);
    Set(WIRELOOM_OFFSET_FIELDS, 1);
    PolygonObject* grid = Grid(2, 2);
    std::vector<Float> weights;
    for (Int32 i = 0; i < 9; ++i)
        weights.push_back(0.1 * i);
    const Runs runs = Extract(grid, {}, weights);
    ASSERT_EQ(runs.size(), 1u);
    std::vector<Vector> expected;
    for (Int32 i : {1, 2, 5, 8, 7, 6, 3, 0})
        expected.push_back(GridPoint(2, i) + Vector(0.0, 0.0, 2.0 * 0.1 * i));
    ExpectRunNear(runs[0], expected, "weighted offset");
}

TEST_F(OutlineTracingTest, JoinedPlacesTheCornerOfThePolygonWhoseSideEndsThere)
{
    UseJoined();
    PolygonObject* grid = Grid(2, 2);
    // Without grow the corners stay where they are (up to rounding inside the vertex walk).
    EXPECT_EQ(RunIndices(grid, Extract(grid), 1e-12), (Indices{{1, 2, 5, 8, 7, 6, 3, 0}}));

    // Grown away from the centre of the polygon each point comes from.
    Grow(0.1);
    const Runs runs = Extract(grid);
    ASSERT_EQ(runs.size(), 1u);
    const struct
    {
        Int32 point;
        Int32 x, y; // the polygon
    } from[] = {{1, 0, 0}, {2, 1, 0}, {5, 1, 0}, {8, 1, 1}, {7, 1, 1}, {6, 0, 1}, {3, 0, 1}, {0, 0, 0}};
    std::vector<Vector> expected;
    for (const auto& f : from)
        expected.push_back(GrownCorner(GridPoint(2, f.point), Centre(f.x, f.y), 0.1));
    ExpectRunNear(runs[0], expected, "grown 0.1");
}

TEST_F(OutlineTracingTest, JoinedHoleRepeatsVerticesSharedByThreePolygons)
{
    UseJoined();
    PolygonObject* grid = Grid(3, 3, {4});
    EXPECT_EQ(RunIndices(grid, Extract(grid), 1e-12),
              (Indices{{1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0}, {5, 5, 9, 9, 10, 10, 6, 6}}));

    // Each pair holds the corners of the first two of the three polygons the walk meets: the
    // current polygon first, then its neighbour away from the side the trace came along.
    Grow(0.1);
    const Runs runs = Extract(grid);
    ASSERT_EQ(runs.size(), 2u);
    const struct
    {
        Int32 point;
        Int32 x, y;
    } hole[] = {{5, 1, 0}, {5, 0, 0}, {9, 0, 1}, {9, 0, 2}, {10, 1, 2}, {10, 2, 2}, {6, 2, 1}, {6, 2, 0}};
    std::vector<Vector> expected;
    for (const auto& h : hole)
        expected.push_back(GrownCorner(GridPoint(3, h.point), Centre(h.x, h.y), 0.1));
    ExpectRunNear(runs[1], expected, "hole");
}

TEST_F(OutlineTracingTest, JoinedPercentGrowAndOffset)
{
    UseJoined();
    SetFloat(WIRELOOM_GROW_PERCENT, 0.5);
    SetFloat(WIRELOOM_OFFSET, 1.0);
    PolygonObject* strip = Grid(2, 1);
    const Runs runs = Extract(strip);
    ASSERT_EQ(runs.size(), 1u);
    // Halfway to the centre of the polygon each point comes from, one unit up.
    const Vector up(0, 0, 1);
    const auto half = [&](Int32 point, Int32 x) { return (GridPoint(2, point) + Centre(x, 0)) * 0.5 + up; };
    ExpectRunNear(runs[0], {half(1, 0), half(2, 1), half(5, 1), half(4, 1), half(3, 0), half(0, 0)},
                  "percent");
}

TEST_F(OutlineTracingTest, APolygonOnTwoOutlinesStartsBoth)
{
    // The 3x3 grid without its middle, the bottom middle quadrangle listed first: it borders the
    // outside and the hole, so both traces start from it, the hole from its top side 6-5.
    PolygonObject* ring = Grid(3, 3, {4});
    std::swap(ring->GetPolygonW()[0], ring->GetPolygonW()[1]);
    UseConnected();
    EXPECT_EQ(ExtractIndices(ring), (Indices{{2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0, 1}, {5, 9, 10, 6}}));
    Set(WIRELOOM_TRACE_OUTLINE, 0);
    UseJoined();
    EXPECT_EQ(RunIndices(ring, Extract(ring), 1e-12),
              (Indices{{2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 0, 1}, {5, 5, 9, 9, 10, 10, 6, 6}}));
}

// On a torus one outside component can border two outlines of a region, so a walk round a vertex
// meets polygons that an earlier outline stamped, and passes through them.
TEST_F(OutlineTracingTest, TorusOutlinesMeetEachOthersStamps)
{
    const struct
    {
        const char* name;
        Int32 m, n;
        std::vector<Int32> outside; // the polygons not selected
        Bool connected;
        Indices expected;
    } cases[] = {
        // Two holes touching at point 0. The second outline passes polygon 8, stamped by the
        // first, to reach polygon 11 and go on along its side 0-3.
        {"second outline passes the first one's stamp", 4, 3, {3, 8}, true, {{1, 9, 8, 0}, {0, 3, 7, 4}}},
        // At point 4 the second outline's walk passes the stamped polygon 4 into polygon 0, whose
        // border sides the first outline used: the trace goes on in polygon 7, not in 0.
        {"walk ends on a region polygon without border sides",
         4,
         3,
         {1, 2, 3, 4},
         true,
         {{5, 4, 0, 3, 2, 1}, {6, 7, 4, 8, 9, 5}}},
        // Traces that find one point only leave no run.
        {"one-point outlines give no run",
         5,
         4,
         {1, 3, 6, 12, 17},
         true,
         {{6, 11, 12, 17, 2, 1}, {3, 8, 9, 4, 3}, {12, 7}}},
        // At point 3 the joined trace changes to polygon 2, which has no border side there: the
        // point is processed again (3 3 3 3) and the trace goes on.
        {"joined change of polygon that finds no side",
         5,
         4,
         {1, 3, 6, 12, 17},
         false,
         {{6, 6, 11, 11, 11, 12, 17, 17, 2, 1, 1, 1},
          {3, 8, 8, 8, 9, 9, 9, 4, 4, 4, 3, 3, 3, 3, 18, 18, 13, 13, 13, 12, 12, 7, 7, 2, 2}}},
    };
    Set(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    for (const auto& c : cases)
    {
        PolygonObject* torus = Keep(QuadTorus(c.m, c.n));
        auto* tag = static_cast<SelectionTag*>(torus->MakeTag(Tpolygonselection));
        for (Int32 p = 0; p < c.m * c.n; ++p)
            if (std::find(c.outside.begin(), c.outside.end(), p) == c.outside.end())
                tag->GetBaseSelect()->Select(p);
        BaseArray<BaseTag*> tags;
        tags.Append(tag);
        // Joined: neighbours on these tori are 72 to 120 degrees apart, all within 179.
        Set(WIRELOOM_TRACE_OUTLINE, c.connected ? 1 : 0);
        SetDegrees(WIRELOOM_ANGLE_THRESHOLD, c.connected ? 0.0 : 179.0);
        EXPECT_EQ(RunIndices(torus, Extract(torus, tags)), c.expected) << c.name;
    }
}

TEST_F(OutlineTracingTest, ClosedSurfaceGivesNoRun)
{
    UseConnected();
    PolygonObject* cube = Keep(MakeCube(2.0));
    EXPECT_TRUE(Extract(cube).empty());
}

TEST_F(OutlineTracingTest, RegionsInPolygonOrderAndIslandsOfOnePolygon)
{
    // Two islands: a 2x1 strip (polygons 0, 1) and a lone quad (polygon 2) apart from it.
    UseConnected();
    PolygonObject* mesh = Mesh({{0, 0, 0},
                                {1, 0, 0},
                                {2, 0, 0},
                                {0, 1, 0},
                                {1, 1, 0},
                                {2, 1, 0},
                                {5, 0, 0},
                                {6, 0, 0},
                                {6, 1, 0},
                                {5, 1, 0}},
                               {{0, 1, 4, 3}, {1, 2, 5, 4}, {6, 7, 8, 9}});
    EXPECT_EQ(ExtractIndices(mesh), (Indices{{1, 2, 5, 4, 3, 0}, {6, 7, 8, 9}}));
}

TEST_F(OutlineTracingTest, RepeatedCornerCarriesNoSide)
{
    // Polygon 1 is a triangle stored as a quad whose b and c are the same point: its side b-c
    // is no border, so the outline runs round it as round the triangle 1, 2, 4.
    UseConnected();
    PolygonObject* mesh =
        Mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 4, 3}, {1, 2, 2, 4}});
    EXPECT_EQ(ExtractIndices(mesh), (Indices{{1, 2, 4, 3, 0}}));
    UseJoined();
    Set(WIRELOOM_TRACE_OUTLINE, 0);
    EXPECT_EQ(RunIndices(mesh, Extract(mesh), 1e-12), (Indices{{1, 2, 4, 3, 0}}));
}

} // namespace

namespace
{

TEST_F(OutlineTracingTest, StuckTraceIsDroppedAndTheRestGoesOn)
{
    // A 3x3 grid whose n-gon is the checkerboard 0, 2, 4, 6, 8: five quads touching at corners.
    // Erase Ngons traces them as one region; at the pinch point 6 an outline passes through the
    // stamped polygon 1 into polygon 4, and a later trace from polygon 4 gets stuck at point 6.
    // That trace gives nothing; the single-polygon runs of 1, 3, 5 and 7 still follow.
    PolygonObject* grid = Grid(3, 3);
    const Int32 checkers[] = {0, 2, 4, 6, 8};
    ASSERT_TRUE(grid->AddNgon(checkers, 5));
    Set(WIRELOOM_ERASE_NGONS, 1);
    const Indices runs = RunIndices(grid, Extract(grid), 1e-12);
    ASSERT_GE(runs.size(), 5u);
    EXPECT_EQ(runs.front(), (std::vector<Int32>{1, 5, 4, 0}));
    const Indices singles(runs.end() - 4, runs.end());
    EXPECT_EQ(singles, (Indices{{1, 2, 6, 5}, {4, 5, 9, 8}, {6, 7, 11, 10}, {9, 10, 14, 13}}));
    // The stuck trace would have left point 6 six times over.
    for (const std::vector<Int32>& run : runs)
        for (size_t i = 2; i < run.size(); ++i)
            EXPECT_FALSE(run[i] == 6 && run[i - 1] == 6 && run[i - 2] == 6);
}

} // namespace
