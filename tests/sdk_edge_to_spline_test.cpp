// The stand-in's edge-to-spline command and the edge selection it reads (SetSelectedEdges).
#include "large_meshes.h"
#include "mesh_fixtures.h"
#include "test_support.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

using testsupport::MeshFromLists;
using testsupport::UnitQuadGrid;

namespace
{

class EdgeToSplineCommand : public testsupport::SdkTest
{
protected:
    void TearDown() override
    {
        BaseDocument::Free(doc);
        testsupport::SdkTest::TearDown();
    }

    // mesh in a document of its own, with exactly the sides 4 x polygon + side selected.
    PolygonObject* Place(PolygonObject* mesh, std::initializer_list<Int32> sides)
    {
        doc = BaseDocument::Alloc();
        doc->InsertObject(mesh, nullptr);
        for (Int32 side : sides)
            mesh->GetEdgeS()->Select(side);
        return mesh;
    }

    Bool Run(BaseObject* op)
    {
        BaseContainer settings;
        ModelingCommandData data;
        data.doc = doc;
        data.op = op;
        data.bc = &settings;
        return SendModelingCommand(MCOMMAND_EDGE_TO_SPLINE, data);
    }

    // The point indices of each segment of op's first child spline, found by position among
    // mesh's points.
    static std::vector<std::vector<Int32>> ChainIndices(const PolygonObject* mesh)
    {
        std::vector<std::vector<Int32>> chains;
        const auto* spline = static_cast<const SplineObject*>(mesh->GetDown());
        if (!spline || spline->GetType() != Ospline)
            return chains;
        Int32 next = 0;
        for (Int32 s = 0; s < spline->GetSegmentCount(); ++s)
        {
            std::vector<Int32>& chain = chains.emplace_back();
            for (Int32 k = 0; k < spline->GetSegmentR()[s].cnt; ++k, ++next)
            {
                Int32 index = -1;
                for (Int32 p = 0; p < mesh->GetPointCount() && index < 0; ++p)
                    if (mesh->GetPointR()[p] == spline->GetPointR()[next])
                        index = p;
                chain.push_back(index);
            }
        }
        EXPECT_EQ(next, spline->GetPointCount()) << "segment counts add up to the point count";
        return chains;
    }

    BaseDocument* doc = nullptr;
};

using ChainList = std::vector<std::vector<Int32>>;

TEST_F(EdgeToSplineCommand, BranchPointsSplitOpenChainsInPointAndEdgeOrder)
{
    // Two quads 0 1 4 3 and 1 2 5 4: points 1 and 4 meet three edges each. Edges by first side:
    // 0-1, 1-4, 4-3, 3-0, 1-2, 2-5, 5-4.
    PolygonObject* mesh = Place(UnitQuadGrid(2, 1), {0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(Run(mesh));
    EXPECT_EQ(ChainIndices(mesh), (ChainList{{1, 0, 3, 4}, {1, 4}, {1, 2, 5, 4}}));
}

TEST_F(EdgeToSplineCommand, FigureEightGivesTwoLoopsThroughItsCrossing)
{
    // Two quads that touch at point 2 only: degree 4 there, 2 everywhere else.
    PolygonObject* mesh =
        Place(MeshFromLists({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
                            {{0, 1, 2, 3}, {2, 4, 5, 6}}),
              {0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(Run(mesh));
    EXPECT_EQ(ChainIndices(mesh), (ChainList{{2, 1, 0, 3, 2}, {2, 4, 5, 6, 2}}));
}

TEST_F(EdgeToSplineCommand, RingRepeatsItsFirstPointAndStaysOpen)
{
    PolygonObject* mesh = Place(UnitQuadGrid(1, 1), {0, 1, 2, 3});
    ASSERT_TRUE(Run(mesh));
    EXPECT_EQ(ChainIndices(mesh), (ChainList{{0, 1, 3, 2, 0}}));
    const auto* spline = static_cast<const SplineObject*>(mesh->GetDown());
    EXPECT_FALSE(spline->IsClosed());
    EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::LINEAR);
    EXPECT_EQ(spline->GetMl(), Matrix());
}

TEST_F(EdgeToSplineCommand, IsolatedEdgeAndOneSidedSharedEdge)
{
    // Side 1 of quad 0 is the edge 1-4, which quad 1 also has (its side 3): selected on one side
    // only, it is still one edge. Side 1 of quad 1 (2-5) is a second, separate edge.
    PolygonObject* mesh = Place(UnitQuadGrid(2, 1), {1, 5});
    ASSERT_TRUE(Run(mesh));
    EXPECT_EQ(ChainIndices(mesh), (ChainList{{1, 4}, {2, 5}}));
}

TEST_F(EdgeToSplineCommand, SplineIsTheFirstChildInTheObjectsSpace)
{
    PolygonObject* mesh = Place(UnitQuadGrid(1, 1), {0});
    mesh->SetMl(MatrixMove(Vector(5.0, 0.0, 0.0)));
    BaseObject* child = BaseObject::Alloc(Onull);
    child->InsertUnder(mesh);
    ASSERT_TRUE(Run(mesh));
    ASSERT_NE(mesh->GetDown(), child);
    const auto* spline = static_cast<const SplineObject*>(mesh->GetDown());
    EXPECT_EQ(spline->GetNext(), child);
    ASSERT_EQ(spline->GetPointCount(), 2);
    EXPECT_EQ(spline->GetPointR()[0], Vector(0.0, 0.0, 0.0));
    EXPECT_EQ(spline->GetPointR()[1], Vector(1.0, 0.0, 0.0));
    EXPECT_EQ(spline->GetMg().off, Vector(5.0, 0.0, 0.0));
}

TEST_F(EdgeToSplineCommand, EmptySelectionSucceedsWithoutSpline)
{
    PolygonObject* mesh = Place(UnitQuadGrid(2, 2), {});
    EXPECT_TRUE(Run(mesh));
    EXPECT_EQ(mesh->GetDown(), nullptr);
}

TEST_F(EdgeToSplineCommand, OnlyPolygonObjectsAndTheEdgeCommandRun)
{
    doc = BaseDocument::Alloc();
    BaseObject* null = BaseObject::Alloc(Onull);
    doc->InsertObject(null, nullptr);
    EXPECT_FALSE(Run(null));
    EXPECT_EQ(null->GetDown(), nullptr);
    EXPECT_FALSE(Run(nullptr));

    PolygonObject* mesh = UnitQuadGrid(1, 1);
    doc->InsertObject(mesh, nullptr);
    mesh->GetEdgeS()->Select(0);
    ModelingCommandData data;
    data.op = mesh;
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_EDGE_TO_SPLINE + 1, data));
    EXPECT_EQ(mesh->GetDown(), nullptr);
}

// The chains as the command's rule states them, found by looking at everything: edges numbered by
// their first selected side (a side with equal points or a point outside the mesh skipped), then
// open chains from each point whose number of edges is not 2 (ascending, along its unused edges
// in edge order) through points of two edges, then the rings from the first point of the lowest
// unused edge.
ChainList SlowChains(const PolygonObject* mesh)
{
    const Int32 pointCount = mesh->GetPointCount();
    std::vector<std::pair<Int32, Int32>> edges;
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        const Int32 c[4] = {mesh->GetPolygonR()[i].a, mesh->GetPolygonR()[i].b, mesh->GetPolygonR()[i].c,
                            mesh->GetPolygonR()[i].d};
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 u = c[k], v = c[(k + 1) % 4];
            if (u == v || u < 0 || v < 0 || u >= pointCount || v >= pointCount ||
                !mesh->GetEdgeS()->IsSelected(4 * i + k))
                continue;
            Bool known = false;
            for (const auto& e : edges)
                known = known || (e.first == u && e.second == v) || (e.first == v && e.second == u);
            if (!known)
                edges.emplace_back(u, v);
        }
    }
    auto edgesAt = [&](Int32 p)
    {
        std::vector<size_t> at;
        for (size_t e = 0; e < edges.size(); ++e)
            if (edges[e].first == p || edges[e].second == p)
                at.push_back(e);
        return at;
    };
    std::vector<Bool> used(edges.size(), false);
    ChainList chains;
    auto walk = [&](Int32 point, size_t e)
    {
        std::vector<Int32>& chain = chains.emplace_back(1, point);
        for (;;)
        {
            used[e] = true;
            point = edges[e].first == point ? edges[e].second : edges[e].first;
            chain.push_back(point);
            const std::vector<size_t> at = edgesAt(point);
            if (at.size() != 2)
                break;
            e = at[0] == e ? at[1] : at[0];
            if (used[e])
                break;
        }
    };
    for (Int32 p = 0; p < pointCount; ++p)
    {
        const std::vector<size_t> at = edgesAt(p);
        if (at.size() != 2)
            for (size_t e : at)
                if (!used[e])
                    walk(p, e);
    }
    for (size_t e = 0; e < edges.size(); ++e)
        if (!used[e])
            walk(edges[e].first, e);
    return chains;
}

// Fans put every spoke on one point (first or last by index), random meshes bring repeated and
// out-of-range corners, shared and non-manifold sides; selections of all, some or random sides.
TEST_F(EdgeToSplineCommand, FansAndRandomMeshesChainAsTheSlowModel)
{
    std::mt19937 random(7019);
    auto check = [&](PolygonObject* mesh, const std::string& what)
    {
        doc = BaseDocument::Alloc();
        doc->InsertObject(mesh, nullptr);
        ASSERT_TRUE(Run(mesh)) << what;
        EXPECT_EQ(ChainIndices(mesh), SlowChains(mesh)) << what;
        BaseDocument::Free(doc);
    };
    for (const Bool hubLast : {false, true})
        for (const Int32 n : {3, 5, 60})
            for (const Int32 every : {1, 2, 0})
            {
                PolygonObject* fan = testsupport::TriangleFanMesh(n, 0.0, hubLast);
                for (Int32 side = 0; side < 4 * n; ++side)
                    if (every == 0 ? random() % 2 == 0 : side % every == 0)
                        fan->GetEdgeS()->Select(side);
                check(fan, "fan of " + std::to_string(n) + ", every " + std::to_string(every) +
                               (hubLast ? ", hub last" : ""));
            }
    for (Int32 round = 0; round < 300; ++round)
    {
        const Int32 pointCount = 1 + Int32(random() % 9);
        const Int32 polygonCount = Int32(random() % 14);
        PolygonObject* mesh = PolygonObject::Alloc(pointCount, polygonCount);
        for (Int32 p = 0; p < pointCount; ++p)
            mesh->GetPointW()[p] = Vector(Float(p), 0.0, 0.0);
        for (Int32 i = 0; i < polygonCount; ++i)
        {
            // One corner in 20 lies outside the points.
            const auto corner = [&] { return Int32(random() % UInt32(pointCount * 20 + 1)) / 20; };
            CPolygon& p = mesh->GetPolygonW()[i];
            p = CPolygon{corner(), corner(), corner(), corner()};
            if (random() % 3 == 0)
                p.d = p.c;
            for (Int32 k = 0; k < 4; ++k)
                if (random() % 3 != 0)
                    mesh->GetEdgeS()->Select(4 * i + k);
        }
        check(mesh, "round " + std::to_string(round));
        if (HasFailure())
            break;
    }
}

TEST(SetSelectedEdges, MarksEverySideOfEachSelectedEdge)
{
    // A quad 0 1 4 3 and a triangle 1 2 4: the edge 1-4 is side 1 (b-c) of the quad and side 7
    // (the triangle's d-a, 4-1).
    PolygonObject* mesh =
        MeshFromLists({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 4, 3}, {1, 2, 4}});
    Neighbor neighbor;
    ASSERT_TRUE(neighbor.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    const Int32 shared = neighbor.EdgeIndex(1, 4);
    BaseSelect sel;
    sel.Select(shared);
    ASSERT_TRUE(mesh->SetSelectedEdges(&neighbor, &sel, EDGESELECTIONTYPE::SELECTION));
    std::vector<Int32> sides;
    for (Int32 s = 0; s < 8; ++s)
        if (mesh->GetEdgeS()->IsSelected(s))
            sides.push_back(s);
    EXPECT_EQ(sides, (std::vector<Int32>{1, 7}));

    // The triangle's b-c edge (2-4) is shared by its degenerate c-d side: only b-c is marked.
    sel.DeselectAll();
    sel.Select(neighbor.EdgeIndex(2, 4));
    ASSERT_TRUE(mesh->SetSelectedEdges(&neighbor, &sel, EDGESELECTIONTYPE::SELECTION));
    EXPECT_TRUE(mesh->GetEdgeS()->IsSelected(5));
    EXPECT_FALSE(mesh->GetEdgeS()->IsSelected(6));
    EXPECT_EQ(mesh->GetEdgeS()->GetCount(), 1);

    Neighbor other;
    ASSERT_TRUE(other.Init(mesh->GetPointCount(), mesh->GetPolygonR(), 1, nullptr));
    EXPECT_FALSE(mesh->SetSelectedEdges(&other, &sel, EDGESELECTIONTYPE::SELECTION));
    EXPECT_FALSE(mesh->SetSelectedEdges(&neighbor, &sel, EDGESELECTIONTYPE::HIDDEN));
    EXPECT_FALSE(mesh->SetSelectedEdges(nullptr, &sel, EDGESELECTIONTYPE::SELECTION));
    EXPECT_EQ(mesh->GetEdgeS()->GetCount(), 1) << "a refused call leaves the selection";
    BaseObject::Free(mesh);
}

} // namespace
