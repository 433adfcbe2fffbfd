// Regions found by one sweep over the polygons give the runs that growth from each seed in turn
// gives, and growth still decides where a non-manifold edge makes "across" one-way.
#include "polygon_test_support.h"

using namespace testsupport;
using namespace wireloom;

namespace
{

// Three triangles on the edge (100,0,0)-(101,0,0), away from everything else: the polygon across
// that edge is the lowest other one, so the third triangle reaches the first but not the other
// way round. Flat, their normals lie within 3 degrees (joined below a threshold); folded, 90
// degrees apart (joined above it, inverted).
std::vector<Vector> FanPoints(Bool folded)
{
    if (folded)
        return {{100, 0, 0}, {101, 0, 0}, {100.5, 1, 0}, {100.5, 0, 1}, {100.5, 0, -1}};
    return {{100, 0, 0}, {101, 0, 0}, {100.5, 1, 0}, {100.5, 1, 0.05}, {100.5, 1, -0.05}};
}

class RegionSweepTest : public PolygonExtractionTest
{
protected:
    // The fan first, then mesh (its points and polygons after the fan's).
    static PolygonObject* WithFan(const std::vector<Vector>& points,
                                  const std::vector<std::vector<Int32>>& polygons, Bool folded)
    {
        std::vector<Vector> allPoints = FanPoints(folded);
        const Int32 shift = Int32(allPoints.size());
        allPoints.insert(allPoints.end(), points.begin(), points.end());
        std::vector<std::vector<Int32>> allPolygons = {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}};
        for (std::vector<Int32> polygon : polygons)
        {
            for (Int32& corner : polygon)
                corner += shift;
            allPolygons.push_back(polygon);
        }
        return MeshFromLists(allPoints, allPolygons);
    }

    // The runs of mesh equal the runs after the fan's of the mesh with the fan, which must take
    // growth from each seed. With marked >= 0 the point cap marks only the first marked polygons
    // of mesh (and the fan).
    void ExpectSameAsGrowth(const std::vector<Vector>& points,
                            const std::vector<std::vector<Int32>>& polygons, Bool folded,
                            const std::string& what, Int32 marked = -1)
    {
        cap = marked >= 0 ? marked : 1 << 30;
        used = 0;
        const Runs swept = Extract(Mesh(points, polygons));
        cap = marked >= 0 ? marked + 3 : 1 << 30;
        used = 0;
        const Runs grown = Extract(Keep(WithFan(points, polygons, folded)));
        cap = 1 << 30;
        ASSERT_EQ(grown.size(), swept.size() + 2) << what;
        EXPECT_EQ(Runs(grown.begin() + 2, grown.end()), swept) << what;
        // Growth took the fan as two regions: the first two triangles, and the third alone.
        const std::vector<Vector> fan = FanPoints(folded);
        EXPECT_EQ(grown[1], (std::vector<Vector>{fan[0], fan[1], fan[4]})) << what;
        EXPECT_FALSE(swept.empty()) << what;
    }

    // A grid of nx by ny with heights from pattern and the polygons of skip left out; triangles
    // where split says so (corner d dropped).
    static void Terrain(Int32 nx, Int32 ny, Int32 pattern, std::vector<Vector>& points,
                        std::vector<std::vector<Int32>>& polygons)
    {
        points.clear();
        polygons.clear();
        for (Int32 y = 0; y <= ny; ++y)
            for (Int32 x = 0; x <= nx; ++x)
                points.emplace_back(Float(x), Float(y), (x * 7 + y * 13 + pattern) % 5 == 0 ? 1.0 : 0.0);
        for (Int32 y = 0; y < ny; ++y)
        {
            for (Int32 x = 0; x < nx; ++x)
            {
                const Int32 cell = (x * 3 + y * 5 + pattern) % 11;
                if (cell == 0)
                    continue; // a hole
                const Int32 p = y * (nx + 1) + x;
                if (cell == 1)
                    polygons.push_back({p, p + 1, p + nx + 2});
                else
                    polygons.push_back({p, p + 1, p + nx + 2, p + nx + 1});
            }
        }
    }
};

TEST_F(RegionSweepTest, ConnectedAndJoinedRegionsAreThoseOfGrowth)
{
    std::vector<Vector> points;
    std::vector<std::vector<Int32>> polygons;
    for (Int32 pattern = 0; pattern < 4; ++pattern)
    {
        Terrain(9, 7, pattern, points, polygons);
        const std::string name = "pattern " + std::to_string(pattern);
        Set(WIRELOOM_TRACE_OUTLINE, 1);
        ExpectSameAsGrowth(points, polygons, false, name + ", connected");
        Set(WIRELOOM_TRACE_OUTLINE, 0);
        for (Float degrees : {10.0, 50.0})
        {
            SetDegrees(WIRELOOM_ANGLE_THRESHOLD, degrees);
            ExpectSameAsGrowth(points, polygons, false, name + ", joined " + std::to_string(degrees));
            Set(WIRELOOM_THRESHOLD_INVERT, 1);
            ExpectSameAsGrowth(points, polygons, true, name + ", joined inverted " + std::to_string(degrees));
            Set(WIRELOOM_THRESHOLD_INVERT, 0);
        }
        SetFloat(WIRELOOM_ANGLE_THRESHOLD, 0.0);
        // Only some polygons marked: the point cap keeps the first ones.
        Set(WIRELOOM_TRACE_OUTLINE, 1);
        ExpectSameAsGrowth(points, polygons, false, name + ", connected, capped", Int32(polygons.size()) / 2);
        Set(WIRELOOM_TRACE_OUTLINE, 0);
    }
}

TEST_F(RegionSweepTest, ASideThatDoesNotJoinInsideARegionIsNoBorder)
{
    // A 2 x 2 grid: polygon 0 and 1 flat, 2 and 3 tilting more and more, so that 0-1, 1-3 and 3-2
    // join at 10 degrees but 2-0 (12.6 degrees) does not. All four are one region, and its
    // outline is the grid's border alone.
    const std::vector<Vector> points = {{0, 0, 0}, {1, 0, 0},   {2, 0, 0},   {0, 1, 0},  {1, 1, 0},
                                        {2, 1, 0}, {0, 2, 0.3}, {1, 2, 0.1}, {2, 2, 0.1}};
    const std::vector<std::vector<Int32>> polygons = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 10.0);
    const Runs runs = Extract(Mesh(points, polygons));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 8u);
    ExpectSameAsGrowth(points, polygons, false, "joined around the middle");
}

TEST_F(RegionSweepTest, AOneWayEdgeIsGrownFromEachSeed)
{
    // Growth from the first triangle reaches the second only; the third, reaching just the first
    // (already taken), stays alone with its single-polygon run.
    for (Int32 trace : {1, 0})
    {
        Set(WIRELOOM_TRACE_OUTLINE, trace);
        SetDegrees(WIRELOOM_ANGLE_THRESHOLD, trace ? 0.0 : 10.0);
        const Runs runs = Extract(Keep(WithFan({}, {}, false)));
        const std::vector<Vector> fan = FanPoints(false);
        ASSERT_EQ(runs.size(), 2u) << "trace " << trace;
        EXPECT_EQ(runs[1], (std::vector<Vector>{fan[0], fan[1], fan[4]})) << "trace " << trace;
    }
}

} // namespace
