// The grown region outline (called by no build), fed with the polygon preparation of the
// extraction, on the grids of the outline tracing tests.
#include "polygon_test_support.h"

#include "Wireloom/polygon/WireloomPolygonWork.h"

using namespace testsupport;
using namespace wireloom;

namespace
{

using Indices = std::vector<std::vector<Int32>>;

// The inputs of one call, prepared as the extraction prepares them (identity matrices).
struct GrownInputs
{
    PolygonWork work;
    IndexRuns indexRuns;
    BaseArray<Vector> centres;
    BaseArray<Vector> normals;
    CornerPoints positions;
    CornerPoints directions;
    CornerWeights weights;
    RegionFlags flags;
    BaseArray<Int32> region;
    BaseArray<UChar> members;
    Neighbor neighbor;
    Int32 ngonCount = 0;
    Int32* ngonMap = nullptr;
    Int32** ngonLists = nullptr;

    ~GrownInputs()
    {
        CoreFree(ngonMap);
        CoreFree(ngonLists);
    }
};

class GrownOutlineTest : public PolygonExtractionTest
{
protected:
    void Prepare(GrownInputs& in, PolygonObject* mesh, const std::vector<Float>& weights = {})
    {
        PolygonWork& work = in.work;
        work.generator = &Generator();
        work.object = mesh;
        work.points = mesh->GetPointR();
        work.pointCount = mesh->GetPointCount();
        work.polygons = mesh->GetPolygonR();
        work.polygonCount = mesh->GetPolygonCount();
        work.marks.Resize(work.polygonCount);
        for (Int32& mark : work.marks)
            mark = 1;
        ASSERT_TRUE(
            MakePolygonTables(work, in.indexRuns, in.centres, in.normals, in.positions, in.directions));
        WeightList list;
        for (Float w : weights)
            list.Append(w);
        if (!weights.empty())
            Generator().GatherRunWeights(in.indexRuns, in.weights, list);
        in.flags.Resize(work.polygonCount);
        in.members.Resize(work.polygonCount);
        ASSERT_TRUE(in.neighbor.Init(work.pointCount, work.polygons, work.polygonCount, nullptr));
        if (ReadNgonIndexMap(mesh, &in.ngonCount, &in.ngonMap) && in.ngonCount > 0)
        {
            ASSERT_TRUE(ReadNgonPolygonLists(mesh, in.ngonCount, in.ngonMap, &in.ngonLists));
            for (Int32 p = 0; p < work.polygonCount; ++p)
                in.members[p] = in.ngonMap[p] >= 0;
        }
    }

    // Traces the region (the seed first) of the prepared mesh; result is the call's answer.
    Runs Trace(GrownInputs& in, std::vector<Int32> region, Bool erase = false, Int32 regionSize = -1)
    {
        for (Int32 q : region)
        {
            in.flags[q] = 1;
            in.region.Append(q);
        }
        RunList runs;
        result = Generator().TraceGrownOutline(
            in.centres, in.normals, in.directions, in.weights, runs, in.positions, region[0], &in.neighbor,
            &Data(), in.region, in.flags, in.indexRuns, in.work.marks, in.members, erase,
            regionSize < 0 ? Int32(region.size()) : regionSize, in.ngonLists, in.ngonMap);
        return ToRuns(runs);
    }
    void Absolute(Float distance)
    {
        Set(WIRELOOM_GROW_ABSOLUTE, 1);
        SetFloat(WIRELOOM_GROW_DISTANCE, distance);
    }
    static std::vector<Int32> All(Int32 count)
    {
        std::vector<Int32> all;
        for (Int32 p = 0; p < count; ++p)
            all.push_back(p);
        return all;
    }

    Bool result = false;
};

TEST_F(GrownOutlineTest, OnePointPerRegionPolygonAtEachOutlineVertex)
{
    // Absolute growth 0 keeps every corner where it is.
    Absolute(0.0);
    const struct
    {
        const char* name;
        Int32 nx, ny;
        std::initializer_list<Int32> skip;
        Indices expected;
    } cases[] = {
        {"2x2", 2, 2, {}, {{1, 1, 2, 5, 5, 8, 7, 7, 6, 3, 3, 0}}},
        {"2x2 without polygon 3", 2, 2, {3}, {{1, 1, 2, 5, 4, 4, 4, 7, 6, 3, 3, 0}}},
        {"3x1 strip", 3, 1, {}, {{1, 1, 2, 2, 3, 7, 6, 6, 5, 5, 4, 0}}},
        {"3x3 without its middle",
         3,
         3,
         {4},
         {{1, 1, 2, 2, 3, 7, 7, 11, 11, 15, 14, 14, 13, 13, 12, 8, 8, 4, 4, 0},
          {5, 5, 5, 9, 9, 9, 10, 10, 10, 6, 6, 6}}},
    };
    for (const auto& c : cases)
    {
        PolygonObject* grid = Grid(c.nx, c.ny, c.skip);
        GrownInputs in;
        Prepare(in, grid);
        EXPECT_EQ(RunIndices(grid, Trace(in, All(grid->GetPolygonCount()))), c.expected) << c.name;
        EXPECT_TRUE(result) << c.name;
        EXPECT_TRUE(in.region.IsEmpty()) << c.name;
        EXPECT_EQ(in.neighbor.GetPolygonCount(), 0) << c.name; // released
    }
}

TEST_F(GrownOutlineTest, TwoQuadsGrownAwayFromTheirOwnCentres)
{
    Absolute(0.1);
    PolygonObject* strip = Grid(2, 1);
    GrownInputs in;
    Prepare(in, strip);
    const Runs runs = Trace(in, {0, 1});
    ASSERT_EQ(runs.size(), 1u);
    const auto point = [](Int32 i) { return Vector(Float(i % 3), Float(i / 3), 0.0); };
    const Vector c0(0.5, 0.5, 0), c1(1.5, 0.5, 0);
    // At 1 and 4, the ends of the shared edge, one point for each quad.
    ExpectRunNear(runs[0],
                  {GrownCorner(point(1), c0, 0.1), GrownCorner(point(1), c1, 0.1),
                   GrownCorner(point(2), c1, 0.1), GrownCorner(point(5), c1, 0.1),
                   GrownCorner(point(4), c1, 0.1), GrownCorner(point(4), c0, 0.1),
                   GrownCorner(point(3), c0, 0.1), GrownCorner(point(0), c0, 0.1)},
                  "strip");
}

TEST_F(GrownOutlineTest, RegionOfOnePolygon)
{
    PolygonObject* quad = Grid(1, 1);
    const Vector centre(0.5, 0.5, 0);
    {
        // Absolute growth 1, no offset: one unit further from the centre each.
        Absolute(1.0);
        GrownInputs in;
        Prepare(in, quad);
        const Runs runs = Trace(in, {0});
        ASSERT_EQ(runs.size(), 1u);
        ExpectRunNear(runs[0],
                      {GrownCorner(Vector(0, 0, 0), centre, 1.0), GrownCorner(Vector(1, 0, 0), centre, 1.0),
                       GrownCorner(Vector(1, 1, 0), centre, 1.0), GrownCorner(Vector(0, 1, 0), centre, 1.0)},
                      "absolute 1");
        // A single polygon leaves the region list and the flags alone.
        EXPECT_EQ(in.region.GetCount(), 1);
        EXPECT_EQ(in.flags[0], 1);
    }
    {
        // Percentage 1 with offset 0.5: the corners themselves, moved along the normal.
        Set(WIRELOOM_GROW_ABSOLUTE, 0);
        SetFloat(WIRELOOM_GROW_PERCENT, 1.0);
        SetFloat(WIRELOOM_OFFSET, 0.5);
        GrownInputs in;
        Prepare(in, quad);
        ExpectRunNear(Trace(in, {0})[0], {{0, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.5}, {0, 1, 0.5}}, "percent 1");
    }
    {
        // Only 1 selects absolute growth here: 2 grows by percentage, halfway to the centre.
        Set(WIRELOOM_GROW_ABSOLUTE, 2);
        SetFloat(WIRELOOM_GROW_DISTANCE, 1.0);
        SetFloat(WIRELOOM_GROW_PERCENT, 0.5);
        SetFloat(WIRELOOM_OFFSET, 0.0);
        GrownInputs in;
        Prepare(in, quad);
        ExpectRunNear(Trace(in, {0})[0], {{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.75, 0.75, 0}, {0.25, 0.75, 0}},
                      "absolute 2");
        // The same in a region of two: every emitted corner, not only a lone polygon's.
        PolygonObject* strip = Grid(2, 1);
        GrownInputs two;
        Prepare(two, strip);
        const Runs runs = Trace(two, {0, 1});
        ASSERT_EQ(runs.size(), 1u);
        const auto half = [](Vector corner, Vector centre) { return (corner + centre) * 0.5; };
        const Vector c0(0.5, 0.5, 0), c1(1.5, 0.5, 0);
        ExpectRunNear(runs[0],
                      {half({1, 0, 0}, c0), half({1, 0, 0}, c1), half({2, 0, 0}, c1), half({2, 1, 0}, c1),
                       half({1, 1, 0}, c1), half({1, 1, 0}, c0), half({0, 1, 0}, c0), half({0, 0, 0}, c0)},
                      "absolute 2, two quads");
    }
}

TEST_F(GrownOutlineTest, WeightedOffsetAndWeightListsThatDoNotLineUp)
{
    SetFloat(WIRELOOM_OFFSET, 2.0);
    Set(WIRELOOM_OFFSET_FIELDS, 1);
    Absolute(0.0);
    PolygonObject* strip = Grid(2, 1);
    const std::vector<Float> weights = {0.0, 0.5, 0.5, 1.0, 1.0, 1.0};
    {
        GrownInputs in;
        Prepare(in, strip, weights);
        const Runs runs = Trace(in, {0, 1});
        ASSERT_EQ(runs.size(), 1u);
        // Point i rises by 2 x its weight, once per quad at 1 and 4.
        std::vector<Vector> expected;
        for (Int32 i : {1, 1, 2, 5, 4, 4, 3, 0})
            expected.emplace_back(Float(i % 3), Float(i / 3), 2.0 * weights[i]);
        ExpectRunNear(runs[0], expected, "weighted");
    }
    {
        // Polygon 1's weight list is one short: its corners are left out of the outline.
        GrownInputs in;
        Prepare(in, strip, weights);
        in.weights.Set(1, &in.weights(1, 0), 3);
        const Runs partial = Trace(in, {0, 1});
        ASSERT_EQ(partial.size(), 1u);
        ExpectRunNear(partial[0], {{1, 0, 1}, {1, 1, 2}, {0, 1, 2}, {0, 0, 0}}, "polygon 1 left out");
        // A single polygon with percentage growth takes the plain offset instead.
        Set(WIRELOOM_GROW_ABSOLUTE, 0);
        in.region.Flush();
        in.flags[0] = in.flags[1] = 0;
        ASSERT_TRUE(in.neighbor.Init(in.work.pointCount, in.work.polygons, in.work.polygonCount, nullptr));
        ExpectRunNear(Trace(in, {1})[0], {{1, 0, 2}, {2, 0, 2}, {2, 1, 2}, {1, 1, 2}}, "single, percent");
    }
}

TEST_F(GrownOutlineTest, SeedInAnNgonBringsTheWholeNgon)
{
    Absolute(0.0);
    PolygonObject* grid = Grid(2, 2);
    const Int32 ngon[] = {0, 1, 2, 3};
    ASSERT_TRUE(grid->AddNgon(ngon, 4));
    GrownInputs in;
    Prepare(in, grid);
    const Runs runs = Trace(in, {0}, true, 1);
    EXPECT_EQ(RunIndices(grid, runs), (Indices{{1, 1, 2, 5, 5, 8, 7, 7, 6, 3, 3, 0}}));
    for (Int32 p = 0; p < 4; ++p)
        EXPECT_EQ(in.work.marks[p], p == 0 ? 1 : 0) << p; // the seed was already in the list
}

TEST_F(GrownOutlineTest, OutlineThatStopsMovingAborts)
{
    // On a 5x5 grid this scattered region sends an outline round to a vertex it cannot leave.
    Absolute(0.0);
    PolygonObject* grid = Grid(5, 5);
    const Int32 n = 1;
    ASSERT_TRUE(grid->AddNgon(&n, 1));
    GrownInputs in;
    Prepare(in, grid, std::vector<Float>(36, 1.0));
    const Runs runs = Trace(in, {2, 4, 5, 7, 9, 11, 13, 17, 18, 19, 20, 21, 22});
    EXPECT_FALSE(result);
    // The runs so far and the partial run are kept; every table handed over is emptied and the
    // n-gon maps are taken over (freed: the inputs must not free them again).
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs.back().empty());
    EXPECT_TRUE(in.work.marks.IsEmpty());
    EXPECT_TRUE(in.centres.IsEmpty());
    EXPECT_TRUE(in.normals.IsEmpty());
    EXPECT_TRUE(in.positions.IsEmpty());
    EXPECT_TRUE(in.directions.IsEmpty());
    EXPECT_TRUE(in.indexRuns.IsEmpty());
    EXPECT_TRUE(in.weights.IsEmpty());
    EXPECT_TRUE(in.region.IsEmpty());
    EXPECT_EQ(in.neighbor.GetPolygonCount(), 0);
    in.ngonMap = nullptr;
    in.ngonLists = nullptr;
}

TEST_F(GrownOutlineTest, BadInputsGiveFalse)
{
    PolygonObject* quad = Grid(1, 1);
    GrownInputs in;
    Prepare(in, quad);
    RunList runs;
    EXPECT_FALSE(Generator().TraceGrownOutline(
        in.centres, in.normals, in.directions, in.weights, runs, in.positions, 5, &in.neighbor, &Data(),
        in.region, in.flags, in.indexRuns, in.work.marks, in.members, false, 1, nullptr, nullptr));
    EXPECT_EQ(in.neighbor.GetPolygonCount(), 0);
    EXPECT_FALSE(Generator().TraceGrownOutline(
        in.centres, in.normals, in.directions, in.weights, runs, in.positions, 0, nullptr, &Data(), in.region,
        in.flags, in.indexRuns, in.work.marks, in.members, false, 1, nullptr, nullptr));
    EXPECT_TRUE(runs.IsEmpty());
}

} // namespace
