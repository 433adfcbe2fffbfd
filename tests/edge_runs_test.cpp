// The Edge pipeline's output: chaining through the edge-to-spline command with the closure rules,
// the offset along vertex normals, exploded runs and their length trimming.
#include "edge_test_support.h"

#include <algorithm>
#include <cmath>

using namespace wireloom;
using testsupport::EdgeRuns;
using testsupport::MeshFromLists;
using testsupport::UnitQuadGrid;

namespace
{

using Runs = std::vector<std::vector<Vector>>;

class EdgeChaining : public testsupport::EdgeTest
{
protected:
    // The border of a 3 x 3 grid: one ring of 12 edges through points of two edges each.
    EdgeRuns GridBorder(Int32 closure)
    {
        Closure(closure);
        SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
        SetInt(WIRELOOM_DRAW_OPEN_EDGES, 1);
        return Extract(Own(UnitQuadGrid(3, 3)));
    }
};

TEST_F(EdgeChaining, RingUnderEachClosureRule)
{
    const EdgeRuns open = GridBorder(CLOSURE_OPEN);
    ASSERT_EQ(open.runs.size(), 1u);
    EXPECT_EQ(open.runs[0].size(), 13u);
    EXPECT_EQ(open.runs[0].front(), Vector(0, 0, 0));
    EXPECT_EQ(open.runs[0].back(), Vector(0, 0, 0));
    EXPECT_EQ(open.flags, std::vector<UChar>{0});

    const EdgeRuns both = GridBorder(CLOSURE_OPEN_AND_CLOSED);
    ASSERT_EQ(both.runs.size(), 1u);
    EXPECT_EQ(both.runs[0].size(), 12u);
    EXPECT_EQ(both.flags, std::vector<UChar>{1});

    const EdgeRuns closed = GridBorder(CLOSURE_CLOSED);
    EXPECT_EQ(closed.runs[0].size(), 13u);
    EXPECT_EQ(closed.flags, std::vector<UChar>{1});

    // Another closure value appends the runs without flags.
    const EdgeRuns other = GridBorder(5);
    EXPECT_EQ(other.runs.size(), 1u);
    EXPECT_TRUE(other.flags.empty());
}

TEST_F(EdgeChaining, OpenChainsUnderClosedAreFlaggedClosed)
{
    // Two edges of a quad meeting at point 1: one open chain 0-1-3.
    SetInt(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    PolygonObject* quad = Own(UnitQuadGrid(1, 1));
    Closure(CLOSURE_CLOSED);
    const EdgeRuns closed = Extract(quad, 100, {EdgeTag(quad, {0, 1})});
    EXPECT_EQ(closed.runs, (Runs{{Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0)}}));
    EXPECT_EQ(closed.flags, std::vector<UChar>{1});
    Closure(CLOSURE_OPEN_AND_CLOSED);
    EXPECT_EQ(Extract(quad, 100, {EdgeTag(quad, {0, 1})}).flags, std::vector<UChar>{0});
}

TEST_F(EdgeChaining, CylinderCapsAtFortyFiveDegreesAreTwoRings)
{
    Closure(CLOSURE_OPEN_AND_CLOSED);
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
    const EdgeRuns rings = Extract(Own(testsupport::MakeCylinder(16)));
    ASSERT_EQ(rings.runs.size(), 2u);
    EXPECT_EQ(rings.flags, (std::vector<UChar>{1, 1}));
    for (const std::vector<Vector>& ring : rings.runs)
    {
        EXPECT_EQ(ring.size(), 16u);
        for (const Vector& p : ring)
            EXPECT_NEAR(std::abs(p.y), 50.0, 1e-9);
    }
}

TEST_F(EdgeChaining, EachChainingReplacesTheRunList)
{
    // Two objects in one call: the second object's chains replace the first one's.
    Closure(CLOSURE_OPEN);
    BaseArray<BaseObject*> objects;
    objects.Append(Own(UnitQuadGrid(1, 1)));
    objects.Append(Own(MeshFromLists({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}, {{0, 1, 2}})));
    const EdgeRuns result = ExtractAll(objects);
    EXPECT_EQ(result.runs, (Runs{{Vector(5, 0, 0), Vector(6, 0, 0), Vector(6, 1, 0), Vector(5, 0, 0)}}));
    EXPECT_EQ(result.used, 7);
    EXPECT_EQ(result.flags.size(), 2u) << "the flags of both chainings are kept";
}

TEST_F(EdgeChaining, ReadSplineRunsFollowsTheClosureRule)
{
    SplineObject* square = Own(testsupport::MakeSpline(
        {{Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)}}, true));
    auto read = [&](Int32 closure, const Matrix& reference)
    {
        Closure(closure);
        RunList runs;
        RunClosedFlags flags;
        Generator().ReadSplineRuns(square, &runs, reference, &flags, &Data());
        return std::make_pair(testsupport::RunPoints(runs), std::vector<UChar>(flags.begin(), flags.end()));
    };
    // Open on a closed segment of four points: five points, ending where it starts.
    const auto open = read(CLOSURE_OPEN, Matrix());
    EXPECT_EQ(open.first,
              (Runs{{Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0), Vector(0, 0, 0)}}));
    EXPECT_EQ(open.second, std::vector<UChar>{0});
    // In the reference's space.
    EXPECT_EQ(read(CLOSURE_CLOSED, MatrixMove(Vector(100, 0, 0))).first[0][1], Vector(-99, 0, 0));
    // Open & Closed: a segment whose last point repeats the first is closed without the repeat.
    SplineObject* ring = Own(testsupport::MakeSpline({{Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 0)}}));
    RunList runs;
    RunClosedFlags flags;
    Closure(CLOSURE_OPEN_AND_CLOSED);
    Generator().ReadSplineRuns(ring, &runs, Matrix(), &flags, &Data());
    EXPECT_EQ(testsupport::RunPoints(runs), (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}}));
    EXPECT_EQ(std::vector<UChar>(flags.begin(), flags.end()), std::vector<UChar>{1});
    // A null node reads nothing.
    Generator().ReadSplineRuns(nullptr, &runs, Matrix(), &flags, &Data());
    EXPECT_EQ(runs.GetCount(), 1);
}

// The distance from p to the nearest corner of the cube of side 2.
Float CornerDistance(const Vector& p)
{
    Float best = 1e300;
    for (Float x : {-1.0, 1.0})
        for (Float y : {-1.0, 1.0})
            for (Float z : {-1.0, 1.0})
                best = std::min(best, (p - Vector(x, y, z)).GetLength());
    return best;
}

TEST_F(EdgeChaining, OffsetMovesPointsAlongTheirVertexNormals)
{
    // A cube corner's normal is the mean of three unit face normals, (1, 1, 1) / 3 in size: an
    // offset of 10 moves it 10 / sqrt(3) = 5.77 along its diagonal.
    SetFloat(WIRELOOM_OFFSET, 10.0);
    PolygonObject* cube = Own(testsupport::MakeCube(2.0));
    for (Int32 connect : {CONNECT_EDGE_TO_SPLINE, CONNECT_EXPLODED})
    {
        SetInt(WIRELOOM_CONNECT, connect);
        const EdgeRuns runs = Extract(cube);
        ASSERT_FALSE(runs.runs.empty());
        for (const std::vector<Vector>& run : runs.runs)
            for (const Vector& p : run)
            {
                EXPECT_NEAR(CornerDistance(p), 5.773502691896258, 1e-12) << connect;
                EXPECT_NEAR(std::abs(p.x), 1.0 + 10.0 / 3.0, 1e-12);
            }
    }
}

TEST_F(EdgeChaining, OffsetFieldsWeighTheOffsetOnlyWithOneWeightPerPoint)
{
    // A flat quad: every vertex normal is +z. Point 0 weighs 0.5, the others 1.
    PolygonObject* quad = Own(UnitQuadGrid(1, 1));
    SetFloat(WIRELOOM_OFFSET, 2.0);
    SetInt(WIRELOOM_OFFSET_FIELDS, 1);
    for (Int32 connect : {CONNECT_EDGE_TO_SPLINE, CONNECT_EXPLODED})
    {
        SetInt(WIRELOOM_CONNECT, connect);
        SetInt(WIRELOOM_RESTRICT, RESTRICT_NONE);
        auto heights = [&](std::vector<Float> weights)
        {
            std::vector<Float> z;
            for (const std::vector<Vector>& run : Extract(quad, 100, {}, weights).runs)
                for (const Vector& p : run)
                    if (p.x == 0.0 && p.y == 0.0)
                        z.push_back(p.z);
            return z;
        };
        const std::vector<Float> weighted = heights({0.5, 1.0, 1.0, 1.0});
        ASSERT_FALSE(weighted.empty());
        for (Float z : weighted)
            EXPECT_EQ(z, 1.0) << connect;
        // A short or empty weight list gives the plain offset (the short one is never read).
        for (const std::vector<Float>& weights : {std::vector<Float>{0.5, 1.0, 1.0}, std::vector<Float>{}})
            for (Float z : heights(weights))
                EXPECT_EQ(z, 2.0) << connect << " " << weights.size();
        // Restricting by fields, the weights select edges and the offset is plain.
        SetInt(WIRELOOM_RESTRICT, RESTRICT_FIELDS);
        for (Float z : heights({0.5, 1.0, 1.0, 1.0}))
            EXPECT_EQ(z, 2.0) << connect;
    }
}

TEST_F(EdgeChaining, NoKeptEdgeEmptiesTheRunsAndOneAdjacencyServesTheChaining)
{
    // Every edge filtered out: the command runs on an empty selection and makes no spline.
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
    const EdgeRuns none = Extract(Own(UnitQuadGrid(2, 2)));
    EXPECT_TRUE(none.runs.empty());
    EXPECT_TRUE(none.flags.empty());

    // The chaining reads the edges from the pipeline's adjacency and builds none of its own: a
    // second Init set to fail is never reached.
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 0.0);
    PolygonObject* grid = Own(UnitQuadGrid(2, 2));
    sdktest::FailNeighborInits(1, 1);
    const EdgeRuns all = Extract(grid);
    Neighbor probe;
    EXPECT_FALSE(probe.Init(grid->GetPointCount(), grid->GetPolygonR(), grid->GetPolygonCount(), nullptr));
    sdktest::FailNeighborInits(0);
    EXPECT_EQ(testsupport::WalkedEdges(all.runs).size(), 12u);
    EXPECT_EQ(all.used, 12);

    // ChainEdgesIntoRuns alone: without marks or polygons the runs stay as they are.
    PolygonObject* quad = Own(UnitQuadGrid(1, 1));
    Neighbor neighbor;
    ASSERT_TRUE(neighbor.Init(4, quad->GetPolygonR(), 1, nullptr));
    RunList runs;
    runs.StartRun();
    runs.AppendPoint(Vector(7, 7, 7));
    EdgeMarks marks;
    VertexNormals normals;
    BaseArray<BaseTag*> tags;
    Generator().ChainEdgesIntoRuns(marks, quad, &runs, quad->GetPolygonR(), 0.0, normals, quad->GetPointR(),
                                   neighbor, tags, Matrix(), 0, doc, &Data(), op, nullptr, nullptr);
    EXPECT_EQ(runs.GetCount(), 1);
    marks.Append(1);
    PolygonObject* empty = Own(PolygonObject::Alloc(4, 0));
    Generator().ChainEdgesIntoRuns(marks, empty, &runs, nullptr, 0.0, normals, nullptr, neighbor, tags,
                                   Matrix(), 1, doc, &Data(), op, nullptr, nullptr);
    EXPECT_EQ(runs.GetCount(), 1);
    // A corner outside the points: the adjacency could not be built, nothing happens.
    PolygonObject* broken =
        Own(MeshFromLists({Vector(0.0), {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}));
    broken->GetPolygonW()[0].d = 9;
    Generator().ChainEdgesIntoRuns(marks, broken, &runs, broken->GetPolygonR(), 0.0, normals,
                                   broken->GetPointR(), neighbor, tags, Matrix(), 1, doc, &Data(), op,
                                   nullptr, nullptr);
    EXPECT_EQ(runs.GetCount(), 1);
    // A kept edge replaces what the list held.
    Generator().ChainEdgesIntoRuns(marks, quad, &runs, quad->GetPolygonR(), 0.0, normals, quad->GetPointR(),
                                   neighbor, tags, Matrix(), 1, doc, &Data(), op, nullptr, nullptr);
    EXPECT_EQ(testsupport::RunPoints(runs), (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}}));
    // An adjacency of other polygons is built again on the object; when that fails the runs are
    // emptied (as when the chaining built one on its copy), and the copy, the selection and the
    // temporary document are freed (the sanitizer build checks for leaks).
    ASSERT_TRUE(neighbor.Init(grid->GetPointCount(), grid->GetPolygonR(), grid->GetPolygonCount(), nullptr));
    runs.AppendPoint(Vector(7, 7, 7));
    Generator().ChainEdgesIntoRuns(marks, quad, &runs, quad->GetPolygonR(), 0.0, normals, quad->GetPointR(),
                                   neighbor, tags, Matrix(), 1, doc, &Data(), op, nullptr, nullptr);
    EXPECT_EQ(testsupport::RunPoints(runs), (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}}));
    ASSERT_TRUE(neighbor.Init(grid->GetPointCount(), grid->GetPolygonR(), grid->GetPolygonCount(), nullptr));
    sdktest::FailNeighborInits(1);
    Generator().ChainEdgesIntoRuns(marks, quad, &runs, quad->GetPolygonR(), 0.0, normals, quad->GetPointR(),
                                   neighbor, tags, Matrix(), 1, doc, &Data(), op, nullptr, nullptr);
    EXPECT_TRUE(runs.IsEmpty());
}

// Every spline point under root (root included), in walk order.
std::vector<Vector> SplinePointsBelow(const BaseObject* root)
{
    std::vector<Vector> points;
    if (!root)
        return points;
    if (root->GetType() == Ospline)
    {
        const auto* spline = static_cast<const SplineObject*>(root);
        points.insert(points.end(), spline->GetPointR(), spline->GetPointR() + spline->GetPointCount());
    }
    for (const BaseObject* child = root->GetDown(); child; child = child->GetNext())
    {
        const std::vector<Vector> below = SplinePointsBelow(child);
        points.insert(points.end(), below.begin(), below.end());
    }
    return points;
}

// The chained runs come only from what the command made of the kept edges: a child of the source
// (As Tags hands the source itself, children and all) is never read as the command's spline.
TEST_F(EdgeChaining, ASourceChildIsNeverTakenForTheChainedEdges)
{
    // Two flat quads under the generator, with a spline child and an edge selection of all sides.
    PolygonObject* quads = testsupport::InsertLast(doc, testsupport::TwoQuads(), op, "Quads");
    testsupport::InsertLast(
        doc, testsupport::MakeSpline({{Vector(50, 50, 50), Vector(60, 50, 50), Vector(60, 60, 50)}}), quads,
        "Child");
    BaseTag* tag = EdgeTag(quads, {0, 1, 2, 3, 4, 5, 6, 7});
    tag->SetName("Edges");
    Data().SetLink(WIRELOOM_EDGE_SELECTION_1, tag);
    SetInt(WIRELOOM_RESTRICT, RESTRICT_SELECTION);
    SetInt(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
    Closure(CLOSURE_OPEN);

    // The source itself, as As Tags extracts it: at 45 degrees every edge of the flat pair drops.
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
    const EdgeRuns none = Extract(quads, 100, {tag});
    EXPECT_TRUE(none.runs.empty());
    EXPECT_TRUE(none.flags.empty());

    // Every Segments mode (Single through the contour), with no edge kept and with the border kept.
    const std::vector<Vector> border = {Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0),
                                        Vector(0, 1, 0), Vector(1, 1, 0), Vector(2, 1, 0)};
    for (const Int32 open : {0, 1})
    {
        SetInt(WIRELOOM_DRAW_OPEN_EDGES, open);
        for (const Int32 segments :
             {SEGMENTS_AS_INPUT, SEGMENTS_SINGLE, SEGMENTS_EXPLODE_ALL, SEGMENTS_AS_TAGS})
        {
            SetInt(WIRELOOM_SEGMENTS, segments);
            BaseObject* result = segments == SEGMENTS_SINGLE
                                     ? Generator().BuildContourSpline(&Data(), op, doc)
                                     : Generator().BuildOutputObject(&Data(), op);
            const std::vector<Vector> points = SplinePointsBelow(result);
            BaseObject::Free(result);
            if (open == 0)
                EXPECT_TRUE(points.empty()) << "Segments " << segments;
            else
                EXPECT_EQ(points.size(), 7u) << "Segments " << segments << ": the border ring, closed";
            for (const Vector& p : points)
                EXPECT_TRUE(std::find(border.begin(), border.end(), p) != border.end())
                    << "Segments " << segments << ", open edges " << open << ": (" << p.x << ", " << p.y
                    << ", " << p.z << ")";
        }
    }
}

class EdgeExploded : public testsupport::EdgeTest
{
protected:
    void SetUp() override
    {
        EdgeTest::SetUp();
        Exploded();
    }
};

TEST_F(EdgeExploded, OneRunPerEdgeFromTheLowerPointInEdgeOrder)
{
    // Quad 0 1 3 2: edges 0-1, 1-3, 3-2, 2-0.
    EXPECT_EQ(Extract(Own(UnitQuadGrid(1, 1))).runs, (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)},
                                                           {Vector(1, 0, 0), Vector(1, 1, 0)},
                                                           {Vector(0, 1, 0), Vector(1, 1, 0)},
                                                           {Vector(0, 0, 0), Vector(0, 1, 0)}}));
    // Offset 5 on a flat quad: every point 5 along its normal.
    SetFloat(WIRELOOM_OFFSET, 5.0);
    for (const std::vector<Vector>& run : Extract(Own(UnitQuadGrid(1, 1))).runs)
        for (const Vector& p : run)
            EXPECT_EQ(p.z, 5.0);
}

TEST_F(EdgeExploded, SeveralObjectsInOneCallAndNullEntries)
{
    BaseArray<BaseObject*> objects;
    objects.Append(Own(UnitQuadGrid(1, 1)));
    objects.Append(nullptr);
    objects.Append(Own(UnitQuadGrid(2, 1)));
    BaseArray<BaseTag*> tags;
    Int32 cap = 100, used = 0;
    RunClosedFlags flags;
    WeightList weights;
    const RunList runs = Generator().ExtractEdgeRuns(op, doc, objects, tags, &cap, &used, &flags, &weights);
    EXPECT_EQ(runs.GetCount(), 4 + 7);
    EXPECT_EQ(used, 11);
    EXPECT_EQ(Data().GetInt32(WIRELOOM_INPUT_POINT_COUNT), 10);
    BaseArray<BaseObject*> none;
    EXPECT_TRUE(Generator().ExtractEdgeRuns(op, doc, none, tags, &cap, &used, &flags, &weights).IsEmpty());
}

struct LengthCase
{
    Int32 mode;
    Float percent;
    Float absolute;
    Float pivot;
    Float first;
    Float second;
};

TEST_F(EdgeExploded, LengthTrimmingByPercentageAndAbsoluteAroundThePivot)
{
    // The first run goes from A = (0, 0, 0) to B = (10, 0, 0).
    PolygonObject* quad = Own(MeshFromLists({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}));
    const LengthCase cases[] = {
        {LENGTH_PERCENTAGE, 0.5, 2.0, 0.5, 2.5, 7.5},  {LENGTH_PERCENTAGE, 0.5, 2.0, 0.0, 0.0, 5.0},
        {LENGTH_PERCENTAGE, 0.5, 2.0, 1.0, 5.0, 10.0}, {LENGTH_PERCENTAGE, 1.0, 2.0, 0.3, 0.0, 10.0},
        {LENGTH_ABSOLUTE, 1.0, 4.0, 0.25, 0.5, 4.5},   {LENGTH_ABSOLUTE, 1.0, 20.0, 0.5, -5.0, 15.0},
        {LENGTH_FULL, 0.5, 4.0, 0.25, 0.0, 10.0},      {7, 0.5, 4.0, 0.25, 0.0, 10.0},
    };
    for (const LengthCase& c : cases)
    {
        SetInt(WIRELOOM_LENGTH_MODE, c.mode);
        SetFloat(WIRELOOM_LENGTH_PERCENT, c.percent);
        SetFloat(WIRELOOM_LENGTH_ABSOLUTE, c.absolute);
        SetFloat(WIRELOOM_LENGTH_PIVOT, c.pivot);
        const EdgeRuns result = Extract(quad);
        ASSERT_EQ(result.runs.size(), 4u);
        EXPECT_EQ(result.runs[0], (std::vector<Vector>{Vector(c.first, 0, 0), Vector(c.second, 0, 0)}))
            << c.mode << " " << c.percent << " " << c.absolute << " " << c.pivot;
    }
}

TEST_F(EdgeExploded, AZeroLengthEdgeBecomesTwoEqualPoints)
{
    // Points 2 and 3 lie on one spot: the run of edge 2-3 has no direction.
    PolygonObject* quad = Own(MeshFromLists({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {10, 1, 0}}, {{0, 1, 2, 3}}));
    SetInt(WIRELOOM_LENGTH_MODE, LENGTH_ABSOLUTE);
    SetFloat(WIRELOOM_LENGTH_ABSOLUTE, 4.0);
    SetFloat(WIRELOOM_LENGTH_PIVOT, 0.25);
    const EdgeRuns result = Extract(quad);
    ASSERT_EQ(result.runs.size(), 4u);
    EXPECT_EQ(result.runs[2], (std::vector<Vector>{Vector(10, 1, 0), Vector(10, 1, 0)}));
    SetInt(WIRELOOM_LENGTH_MODE, LENGTH_PERCENTAGE);
    SetFloat(WIRELOOM_LENGTH_PERCENT, 0.5);
    SetFloat(WIRELOOM_LENGTH_PIVOT, 0.5);
    EXPECT_EQ(Extract(quad).runs[2], (std::vector<Vector>{Vector(10, 1, 0), Vector(10, 1, 0)}));
}

} // namespace
