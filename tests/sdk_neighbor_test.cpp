// The adjacency: edge numbering, polygons around points and across edges.
#include "mesh_fixtures.h"
#include "test_support.h"

#include <algorithm>
#include <vector>

using testsupport::MeshFromLists;
using testsupport::UnitQuadGrid;

namespace
{

// Every pair of polygons sharing two points, found by looking at all pairs.
Int32 BruteForceAcross(const PolygonObject* mesh, Int32 a, Int32 b, Int32 polygon)
{
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        if (i == polygon)
            continue;
        const CPolygon& p = mesh->GetPolygonR()[i];
        const Int32 c[4] = {p.a, p.b, p.c, p.d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 u = c[k], v = c[(k + 1) % 4];
            if (u != v && ((u == a && v == b) || (u == b && v == a)))
                return i;
        }
    }
    return -1;
}

} // namespace

TEST(NeighborTest, GridAgreesWithAllPairs)
{
    PolygonObject* mesh = UnitQuadGrid(4, 3, {5});
    Neighbor nb;
    ASSERT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    // A 4 x 3 grid has 5 * 3 + 4 * 4 = 31 edges; every side of the missing quad borders another.
    EXPECT_EQ(nb.GetEdgeCount(), 31);
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh->GetPolygonR()[i];
        const Int32 c[4] = {p.a, p.b, p.c, p.d};
        for (Int32 k = 0; k < 4; ++k)
            EXPECT_EQ(nb.PolygonAcrossEdge(c[k], c[(k + 1) % 4], i),
                      BruteForceAcross(mesh, c[k], c[(k + 1) % 4], i));
    }
    PolygonObject::Free(mesh);
}

TEST(NeighborTest, TriangleSideReusesItsOwnEdgeAndBadCornersFail)
{
    PolygonObject* mesh =
        MeshFromLists({Vector(0.0), Vector(1.0, 0.0, 0.0), Vector(0.0, 1.0, 0.0)}, {{0, 1, 2}});
    Neighbor nb;
    ASSERT_TRUE(nb.Init(3, mesh->GetPolygonR(), 1, nullptr));
    const Int32* e = nb.PolygonEdges(0);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(e[3], 2);
    EXPECT_FALSE(nb.Init(2, mesh->GetPolygonR(), 1, nullptr));
    EXPECT_EQ(nb.GetEdgeCount(), 0);
    EXPECT_FALSE(nb.Init(3, mesh->GetPolygonR(), -1, nullptr));
    PolygonObject::Free(mesh);
}

TEST(NeighborTest, QueriesAgreeWithAWalkOverAllSides)
{
    // Quads, triangles, a polygon with a repeated corner and one collapsed to a point.
    PolygonObject* mesh = MeshFromLists(
        {Vector(0.0), {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}},
        {{0, 1, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7, 6}, {4, 5, 7, 7}, {2, 2, 2, 2}, {6, 7, 4, 3}});
    // Built over a bigger mesh first: the second Init refills the same memory.
    PolygonObject* grid = UnitQuadGrid(5, 5);
    Neighbor nb;
    ASSERT_TRUE(nb.Init(grid->GetPointCount(), grid->GetPolygonR(), grid->GetPolygonCount(), nullptr));
    PolygonObject::Free(grid);
    ASSERT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    // Every side with two points, in polygon and side order.
    struct Side
    {
        Int32 polygon, a, b;
    };
    std::vector<Side> sides;
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        const std::vector<Int32> c = {mesh->GetPolygonR()[i].a, mesh->GetPolygonR()[i].b,
                                      mesh->GetPolygonR()[i].c, mesh->GetPolygonR()[i].d};
        for (Int32 k = 0; k < 4; ++k)
            if (c[k] != c[(k + 1) % 4])
                sides.push_back({i, c[k], c[(k + 1) % 4]});
    }
    auto joins = [](const Side& s, Int32 a, Int32 b)
    { return (s.a == a && s.b == b) || (s.a == b && s.b == a); };
    for (const Side& side : sides)
    {
        const Int32 e = nb.EdgeIndex(side.a, side.b);
        ASSERT_GE(e, 0);
        const Int32* edges = nb.PolygonEdges(side.polygon);
        EXPECT_TRUE(edges[0] == e || edges[1] == e || edges[2] == e || edges[3] == e);
        // The end points as the first side has them; the two lowest polygons.
        const auto first =
            std::find_if(sides.begin(), sides.end(), [&](const Side& s) { return joins(s, side.a, side.b); });
        Int32 a = -1, b = -1;
        ASSERT_TRUE(nb.EdgePoints(e, &a, &b));
        EXPECT_EQ(a, first->a);
        EXPECT_EQ(b, first->b);
        Int32 lowest = -1, next = -1;
        for (const Side& s : sides)
        {
            if (!joins(s, side.a, side.b) || s.polygon == lowest || s.polygon == next)
                continue;
            if (lowest < 0)
                lowest = s.polygon;
            else if (next < 0)
                next = s.polygon;
        }
        Int32 p1 = -2, p2 = -2;
        nb.EdgePolygons(side.a, side.b, &p1, &p2);
        EXPECT_EQ(p1, lowest);
        EXPECT_EQ(p2, next);
    }
    // Polygons around each point, ascending and once each.
    for (Int32 p = 0; p < mesh->GetPointCount(); ++p)
    {
        std::vector<Int32> expected;
        for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
        {
            const CPolygon& c = mesh->GetPolygonR()[i];
            if (c.a == p || c.b == p || c.c == p || c.d == p)
                expected.push_back(i);
        }
        Int32 count = 0;
        const Int32* around = nb.PointPolygons(p, &count);
        EXPECT_EQ(std::vector<Int32>(around, around + count), expected) << "point " << p;
    }
    // The collapsed polygon has an edge of its own without end points; no side joins 0 and 7.
    EXPECT_EQ(nb.PolygonEdges(5)[0], nb.PolygonEdges(5)[3]);
    EXPECT_FALSE(nb.EdgePoints(nb.PolygonEdges(5)[0], nullptr, nullptr));
    EXPECT_EQ(nb.EdgeIndex(0, 7), -1);
    PolygonObject::Free(mesh);
}

TEST(NeighborTest, FailureSwitchFailsTheChosenInits)
{
    PolygonObject* mesh = UnitQuadGrid(2, 2);
    Neighbor nb;
    sdktest::FailNeighborInits(1, 1);
    EXPECT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    EXPECT_FALSE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    EXPECT_EQ(nb.GetEdgeCount(), 0);
    EXPECT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    EXPECT_EQ(nb.GetEdgeCount(), 12);
    PolygonObject::Free(mesh);
}
