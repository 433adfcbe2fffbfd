// The adjacency: edge numbering, polygons around points and across edges.
#include "mesh_fixtures.h"
#include "test_support.h"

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
