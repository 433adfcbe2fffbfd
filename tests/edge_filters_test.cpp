// The Edge pipeline's filters: facing window, visibility, dihedral threshold and Erase Ngons.
#include "edge_test_support.h"

#include "sdk/testing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>

using namespace wireloom;
using testsupport::EdgeRuns;
using testsupport::FoldedQuads;
using testsupport::MeshFromLists;
using testsupport::UnitQuadGrid;

namespace
{

using Runs = std::vector<std::vector<Vector>>;
using Edges = std::vector<testsupport::UnorderedEdge>;

class EdgeFilters : public testsupport::EdgeTest
{
protected:
    void SetUp() override
    {
        EdgeTest::SetUp();
        Exploded();
    }
    // The kept edges of mesh, as unordered edges.
    Edges Kept(BaseObject* mesh) { return testsupport::WalkedEdges(Extract(mesh).runs); }
    static Edges EdgesOf(const Runs& runs) { return testsupport::WalkedEdges(runs); }
};

// Quad A (points 0 1 2 3, normal +z) and quad B (points 4 5 2 1, normal +x) share the edge 1-2
// along y at the origin; their averaged normal points half way between +z and +x.
PolygonObject* Corner()
{
    return MeshFromLists(
        {{-1, -0.5, 0}, {0, -0.5, 0}, {0, 0.5, 0}, {-1, 0.5, 0}, {0, -0.5, -1}, {0, 0.5, -1}},
        {{0, 1, 2, 3}, {4, 5, 2, 1}});
}

TEST_F(EdgeFilters, FacingDropsTheEdgeWhoseMeanNormalTurnsAway)
{
    // Seen from 145 degrees (from +z towards +x), the shared edge's mean normal is 100 degrees
    // away, A faces away (145) and B faces the viewpoint (55).
    PolygonObject* corner = Own(Corner());
    const Float a = 145.0 / 57.29577951308232;
    AddView(Vector(std::sin(a), 0.0, std::cos(a)) * 10.0);
    SetInt(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    SetDegrees(WIRELOOM_ANGLE_MIN, 0.0);
    SetDegrees(WIRELOOM_ANGLE_MAX, 90.0);
    const Vector p1(0, -0.5, 0), p2(0, 0.5, 0), p4(0, -0.5, -1), p5(0, 0.5, -1);
    EXPECT_EQ(Kept(corner), EdgesOf({{p4, p5}, {p5, p2}, {p1, p4}}));
    // Swapped limits mean the same window; the camera link stands in for the view when set.
    SetDegrees(WIRELOOM_ANGLE_MIN, 90.0);
    SetDegrees(WIRELOOM_ANGLE_MAX, 0.0);
    SetInt(WIRELOOM_FACING_SOURCE, FACING_CAMERA);
    EXPECT_EQ(Kept(corner).size(), 3u);
    BaseObject* camera = testsupport::AddObject(doc, Ocamera);
    camera->SetMg(MatrixMove(Vector(-1.0, 0.0, 10.0)));
    Data().SetLink(WIRELOOM_CAMERA_LINK, camera);
    const Vector p0(-1, -0.5, 0), p3(-1, 0.5, 0);
    // From above A, A faces the camera, the shared edge's mean normal is about 51 degrees away and B
    // faces away.
    EXPECT_EQ(Kept(corner), EdgesOf({{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}}));
}

// A quad facing +z seen from far away in the direction degrees from +z (towards +x): every edge
// at about that angle.
struct RangeCase
{
    Float seenFrom;
    size_t kept;
};

TEST_F(EdgeFilters, RangeWindowIsAngleAroundTheWholeRange)
{
    // Angle 10, range 40: the window 0..50 and the second window 150..180 (Polygon mode takes half
    // the range: 0..30 and 170..180).
    SetInt(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    SetInt(WIRELOOM_ANGLE_MODE, ANGLE_RANGE);
    SetDegrees(WIRELOOM_ANGLE_CENTER, 10.0);
    SetDegrees(WIRELOOM_ANGLE_RANGE, 40.0);
    PolygonObject* quad = Own(UnitQuadGrid(1, 1));
    BaseDraw* view = AddView(Vector());
    for (const RangeCase c :
         {RangeCase{45.0, 4}, RangeCase{160.0, 4}, RangeCase{100.0, 0}, RangeCase{55.0, 0}})
    {
        const Float a = c.seenFrom / 57.29577951308232;
        view->SetMg(MatrixMove(Vector(std::sin(a), 0.0, std::cos(a)) * 1e7));
        EXPECT_EQ(Extract(quad).runs.size(), c.kept) << c.seenFrom;
    }
    // A window that wraps past 180 from a centre of 350 (wrapped to 170): 150..180 and 0..10.
    SetDegrees(WIRELOOM_ANGLE_CENTER, 350.0);
    SetDegrees(WIRELOOM_ANGLE_RANGE, 20.0);
    for (const RangeCase c : {RangeCase{5.0, 4}, RangeCase{155.0, 4}, RangeCase{15.0, 0}})
    {
        const Float a = c.seenFrom / 57.29577951308232;
        view->SetMg(MatrixMove(Vector(std::sin(a), 0.0, std::cos(a)) * 1e7));
        EXPECT_EQ(Extract(quad).runs.size(), c.kept) << c.seenFrom;
    }
}

TEST_F(EdgeFilters, FacingWithoutWhatItNeedsChangesNothing)
{
    PolygonObject* quad = Own(UnitQuadGrid(1, 1));
    SetInt(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    SetDegrees(WIRELOOM_ANGLE_MAX, 10.0);
    SetInt(WIRELOOM_VISIBLE_ONLY, 1);
    // No active view: neither the facing test nor the visibility test runs.
    EXPECT_EQ(Extract(quad).runs.size(), 4u);
    SetInt(WIRELOOM_VISIBLE_ONLY, 0);
    // A view edge-on to the quad drops all four edges; in Range mode without document settings
    // nothing runs, Visible Only included.
    AddView(Vector(0.5, -1e6, 0.0));
    EXPECT_TRUE(Extract(quad).runs.empty());
    SetInt(WIRELOOM_ANGLE_MODE, ANGLE_RANGE);
    SetDegrees(WIRELOOM_ANGLE_RANGE, 1.0);
    doc->SetData(DOCUMENTSETTINGS::GENERAL, BaseContainer());
    EXPECT_EQ(Extract(quad).runs.size(), 4u);
    // A frame rate of 0 makes the centre not a number: the whole window, every edge kept.
    doc->SetFps(0);
    doc->SetTime(BaseTime(1, 1));
    SetDegrees(WIRELOOM_ANGLE_RATE, 10.0);
    EXPECT_EQ(Extract(quad).runs.size(), 4u);
}

TEST_F(EdgeFilters, AnotherFacingSourceLooksFromTheOrigin)
{
    // Two quads facing +z: one below the origin (facing it), one above (facing away).
    PolygonObject* mesh = Own(MeshFromLists(
        {{-1, -1, -5}, {1, -1, -5}, {1, 1, -5}, {-1, 1, -5}, {-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}},
        {{0, 1, 2, 3}, {4, 5, 6, 7}}));
    SetInt(WIRELOOM_FACING_SOURCE, 5);
    SetDegrees(WIRELOOM_ANGLE_MAX, 30.0);
    const Runs kept = Extract(mesh).runs;
    ASSERT_EQ(kept.size(), 4u);
    for (const std::vector<Vector>& run : kept)
        EXPECT_EQ(run[0].z, -5.0);
}

TEST_F(EdgeFilters, AnAngleThatIsNotANumberKeepsTheMark)
{
    // The viewpoint on the mid-point of edge 0-1: no direction there. The other edges lie edge-on.
    SetInt(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    SetDegrees(WIRELOOM_ANGLE_MAX, 10.0);
    AddView(Vector(0.5, 0.0, 0.0));
    EXPECT_EQ(Extract(Own(UnitQuadGrid(1, 1))).runs, (Runs{{Vector(0, 0, 0), Vector(1, 0, 0)}}));
}

// Four quads in one object seen from (0, 0, 10): an occluder at z = 1 over -2..2, a quad hidden
// under it, one beside it, and one half under its edge at x = 2.
class EdgeVisibility : public EdgeFilters
{
protected:
    void SetUp() override
    {
        EdgeFilters::SetUp();
        mesh = Own(MeshFromLists({{-2, -2, 1},
                                  {2, -2, 1},
                                  {2, 2, 1},
                                  {-2, 2, 1}, // occluder
                                  {-0.5, -0.5, 0},
                                  {0.5, -0.5, 0},
                                  {0.5, 0.5, 0},
                                  {-0.5, 0.5, 0}, // hidden
                                  {3, -0.5, 0},
                                  {4, -0.5, 0},
                                  {4, 0.5, 0},
                                  {3, 0.5, 0}, // beside
                                  {1.5, -0.5, 0},
                                  {2.5, -0.5, 0},
                                  {2.5, 0.5, 0},
                                  {1.5, 0.5, 0}}, // half
                                 {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}}));
        AddView(Vector(0.0, 0.0, 10.0));
        SetInt(WIRELOOM_VISIBLE_ONLY, 1);
    }
    // Edges of a quad by its corners (first four points of the quad, in order).
    Edges QuadEdges(Int32 quad, std::initializer_list<Int32> sides) const
    {
        Runs runs;
        const Vector* p = mesh->GetPointR() + 4 * quad;
        for (Int32 k : sides)
            runs.push_back({p[k], p[(k + 1) % 4]});
        return EdgesOf(runs);
    }
    Edges Join(std::initializer_list<Edges> parts) const
    {
        Edges all;
        for (const Edges& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        std::sort(all.begin(), all.end());
        return all;
    }

    PolygonObject* mesh = nullptr;
};

TEST_F(EdgeVisibility, SampleRulesWithAndWithoutInvert)
{
    // Half quad sides: 0 along y = -0.5 crossing x = 2, 1 at x = 2.5 (seen), 2 along y = 0.5, 3 at
    // x = 1.5 (hidden).
    const Edges seen = Join({QuadEdges(0, {0, 1, 2, 3}), QuadEdges(2, {0, 1, 2, 3})});
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_CENTER);
    EXPECT_EQ(Kept(mesh), Join({seen, QuadEdges(3, {1})}));
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ALL_POINTS);
    EXPECT_EQ(Kept(mesh), Join({seen, QuadEdges(3, {1})}));
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ANY_POINT);
    EXPECT_EQ(Kept(mesh), Join({seen, QuadEdges(3, {0, 1, 2})}));
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, 7);
    EXPECT_EQ(Kept(mesh).size(), 16u);

    SetInt(WIRELOOM_VISIBILITY_INVERT, 1);
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_CENTER);
    EXPECT_EQ(Kept(mesh), Join({QuadEdges(1, {0, 1, 2, 3}), QuadEdges(3, {0, 2, 3})}));
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ALL_POINTS);
    EXPECT_EQ(Kept(mesh), Join({QuadEdges(1, {0, 1, 2, 3}), QuadEdges(3, {3})}));
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_ANY_POINT);
    EXPECT_EQ(Kept(mesh), Join({QuadEdges(1, {0, 1, 2, 3}), QuadEdges(3, {0, 2, 3})}));
}

TEST_F(EdgeVisibility, FacingRunsTheVisibilityTestWithoutInvert)
{
    SetInt(WIRELOOM_FACING_SOURCE, FACING_VIEW);
    SetDegrees(WIRELOOM_ANGLE_MAX, 90.0);
    SetInt(WIRELOOM_VISIBILITY_INVERT, 1);
    EXPECT_EQ(Kept(mesh), Join({QuadEdges(0, {0, 1, 2, 3}), QuadEdges(2, {0, 1, 2, 3}), QuadEdges(3, {1})}));
}

TEST_F(EdgeVisibility, MissesSeeNothingAndWithoutVisibleOnlyNothingChanges)
{
    // A working collider: rays towards a quad seen edge-on (from within its plane) only graze it
    // and hit nothing; those towards a quad facing the view hit it.
    PolygonObject* pair = Own(MeshFromLists({{0, 0, 0},
                                             {1, 0, 0},
                                             {1, 1, 0},
                                             {0, 1, 0}, // edge-on
                                             {0, 5, -0.5},
                                             {1, 5, -0.5},
                                             {1, 5, 0.5},
                                             {0, 5, 0.5}}, // facing
                                            {{0, 1, 2, 3}, {4, 5, 6, 7}}));
    doc->GetActiveBaseDraw()->SetMg(MatrixMove(Vector(0.5, -10.0, 0.0)));
    const Edges edgeOn = EdgesOf({{Vector(0, 0, 0), Vector(1, 0, 0)},
                                  {Vector(1, 0, 0), Vector(1, 1, 0)},
                                  {Vector(1, 1, 0), Vector(0, 1, 0)},
                                  {Vector(0, 1, 0), Vector(0, 0, 0)}});
    for (const Int32 sample : {SAMPLE_CENTER, SAMPLE_ALL_POINTS, SAMPLE_ANY_POINT})
    {
        SetInt(WIRELOOM_VISIBILITY_SAMPLE, sample);
        SetInt(WIRELOOM_VISIBILITY_INVERT, 0);
        const Edges seen = Kept(pair);
        EXPECT_EQ(seen.size(), 4u) << sample;
        for (const testsupport::UnorderedEdge& e : seen)
            EXPECT_FALSE(std::binary_search(edgeOn.begin(), edgeOn.end(), e)) << sample;
        SetInt(WIRELOOM_VISIBILITY_INVERT, 1);
        EXPECT_EQ(Kept(pair), edgeOn) << sample;
    }
    doc->GetActiveBaseDraw()->SetMg(MatrixMove(Vector(0.0, 0.0, 10.0)));
    SetInt(WIRELOOM_VISIBILITY_SAMPLE, SAMPLE_CENTER);
    SetInt(WIRELOOM_VISIBILITY_INVERT, 0);

    // Without a collider every ray misses: nothing is seen.
    sdktest::SetRayColliderLibraryAvailable(false);
    EXPECT_TRUE(Kept(mesh).empty());
    SetInt(WIRELOOM_VISIBILITY_INVERT, 1);
    EXPECT_EQ(Kept(mesh).size(), 16u);
    sdktest::SetRayColliderLibraryAvailable(true);
    SetInt(WIRELOOM_VISIBLE_ONLY, 0);
    EXPECT_EQ(Kept(mesh).size(), 16u);
    // Without an active view the test is skipped.
    SetInt(WIRELOOM_VISIBLE_ONLY, 1);
    SetInt(WIRELOOM_VISIBILITY_INVERT, 0);
    doc->FreeBaseDraws();
    EXPECT_EQ(Kept(mesh).size(), 16u);
}

TEST_F(EdgeFilters, ThresholdKeepsSharpEdges)
{
    PolygonObject* cube = Own(testsupport::MakeCube(2.0));
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
    EXPECT_EQ(Extract(cube).runs.size(), 12u);
    SetInt(WIRELOOM_THRESHOLD_INVERT, 1);
    EXPECT_TRUE(Extract(cube).runs.empty());
    // A subdivided cube: inverted, the 24 flat inner edges; else the twelve sharp ones in 24 pieces.
    PolygonObject* fine = Own(testsupport::MakeCube(2.0, 2));
    const Edges flat = Kept(fine);
    SetInt(WIRELOOM_THRESHOLD_INVERT, 0);
    const Edges sharp = Kept(fine);
    EXPECT_EQ(flat.size(), 24u);
    EXPECT_EQ(sharp.size(), 24u);
    Edges both;
    std::set_intersection(flat.begin(), flat.end(), sharp.begin(), sharp.end(), std::back_inserter(both));
    EXPECT_TRUE(both.empty());
    // A threshold below 0.01 degrees is off: border edges stay without Draw Open Edges. At exactly
    // 0.01 degrees it is on, and drops the flat grid's edges (0 degrees) and its border.
    SetInt(WIRELOOM_THRESHOLD_INVERT, 0);
    PolygonObject* grid = Own(UnitQuadGrid(3, 3));
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 0.005);
    EXPECT_EQ(Extract(grid).runs.size(), 24u);
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 0.01);
    ASSERT_EQ(Data().GetFloat(WIRELOOM_ANGLE_THRESHOLD) * 57.29577951308232, 0.01);
    EXPECT_TRUE(Extract(grid).runs.empty());
    SetFloat(WIRELOOM_ANGLE_THRESHOLD, std::nextafter(Data().GetFloat(WIRELOOM_ANGLE_THRESHOLD), 0.0));
    EXPECT_EQ(Extract(grid).runs.size(), 24u);
}

TEST_F(EdgeFilters, ThresholdBorderEdgesFollowDrawOpenEdges)
{
    PolygonObject* grid = Own(UnitQuadGrid(3, 3));
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
    EXPECT_TRUE(Extract(grid).runs.empty());
    SetInt(WIRELOOM_DRAW_OPEN_EDGES, 1);
    EXPECT_EQ(Extract(grid).runs.size(), 12u);
    SetInt(WIRELOOM_THRESHOLD_INVERT, 1);
    EXPECT_EQ(Extract(grid).runs.size(), 24u);
}

TEST_F(EdgeFilters, AnAngleAtTheThresholdIsDroppedEitherWay)
{
    PolygonObject* folded = Own(FoldedQuads(90.0));
    // The threshold whose degrees equal the shared edge's angle exactly, with the quads' normals
    // (b - d) x (c - a).
    const Vector* p = folded->GetPointR();
    const Vector n0 = Cross(p[1] - p[3], p[2] - p[0]).GetNormalized();
    const Vector n1 = Cross(p[4] - p[2], p[5] - p[1]).GetNormalized();
    const Float angle = PolygonOutlinePolyQyClass::VertexAngle(Vector(), n0, n1);
    Float radians = angle / 57.29577951308232;
    while (radians * 57.29577951308232 < angle)
        radians = std::nextafter(radians, 10.0);
    while (radians * 57.29577951308232 > angle)
        radians = std::nextafter(radians, 0.0);
    ASSERT_EQ(radians * 57.29577951308232, angle);
    SetFloat(WIRELOOM_ANGLE_THRESHOLD, radians);
    SetInt(WIRELOOM_DRAW_OPEN_EDGES, 1);
    EXPECT_EQ(Extract(folded).runs.size(), 6u);
    SetInt(WIRELOOM_THRESHOLD_INVERT, 1);
    EXPECT_EQ(Extract(folded).runs.size(), 6u);
    // Just below, the fold is sharper than the threshold.
    SetInt(WIRELOOM_THRESHOLD_INVERT, 0);
    SetFloat(WIRELOOM_ANGLE_THRESHOLD, std::nextafter(radians, 0.0));
    EXPECT_EQ(Extract(folded).runs.size(), 7u);
}

TEST_F(EdgeFilters, ADegenerateNeighbourKeepsTheMark)
{
    // The second quad's corners lie on one line: no normal, so no angle with the first.
    PolygonObject* mesh = Own(MeshFromLists(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, {1, 3, 0}}, {{0, 1, 2, 3}, {1, 2, 4, 5}}));
    SetDegrees(WIRELOOM_ANGLE_THRESHOLD, 45.0);
    const Runs shared = {{Vector(1, 0, 0), Vector(1, 1, 0)}};
    EXPECT_EQ(Extract(mesh).runs, shared);
    SetInt(WIRELOOM_THRESHOLD_INVERT, 1);
    EXPECT_EQ(Extract(mesh).runs, shared);
}

TEST_F(EdgeFilters, EraseNgonsDropsTheEdgesInsideAnNgon)
{
    // A strip of four quads whose first three form one n-gon: 13 edges, 2 of them inside it.
    PolygonObject* strip = Own(UnitQuadGrid(4, 1));
    const Int32 ngon[] = {0, 1, 2};
    ASSERT_TRUE(strip->AddNgon(ngon, 3));
    EXPECT_EQ(Extract(strip).runs.size(), 13u);
    SetInt(WIRELOOM_ERASE_NGONS, 1);
    const Runs kept = Extract(strip).runs;
    EXPECT_EQ(kept.size(), 11u);
    const Edges edges = EdgesOf(kept);
    for (Float x : {1.0, 2.0})
        EXPECT_FALSE(std::binary_search(edges.begin(), edges.end(),
                                        testsupport::MakeUnorderedEdge(Vector(x, 0, 0), Vector(x, 1, 0))))
            << x;
    // The quad beside the n-gon keeps the edge it shares with it.
    EXPECT_TRUE(std::binary_search(edges.begin(), edges.end(),
                                   testsupport::MakeUnorderedEdge(Vector(3, 0, 0), Vector(3, 1, 0))));
    // A cylinder's fan caps: Erase Ngons leaves their outlines.
    PolygonObject* cylinder = Own(testsupport::MakeCylinder(8));
    EXPECT_EQ(Extract(cylinder).runs.size(), 8u * 3u);
    SetInt(WIRELOOM_ERASE_NGONS, 0);
    EXPECT_EQ(Extract(cylinder).runs.size(), 8u * 3u + 2u * 5u);
}

TEST_F(EdgeFilters, EraseNgonsIgnoresNgonEntriesOutsideThePolygons)
{
    // N-gons recorded for polygons that are no longer there (the object lost its last quads).
    PolygonObject* strip = Own(UnitQuadGrid(4, 1));
    const Int32 first[] = {0, 1}, last[] = {2, 3};
    ASSERT_TRUE(strip->AddNgon(first, 2));
    ASSERT_TRUE(strip->AddNgon(last, 2));
    ASSERT_TRUE(strip->ResizeObject(strip->GetPointCount(), 3));
    SetInt(WIRELOOM_ERASE_NGONS, 1);
    // 10 edges for three quads, less the one inside the first n-gon; quad 2 is alone in its group.
    EXPECT_EQ(Extract(strip).runs.size(), 9u);
}

TEST_F(EdgeFilters, UncalledAngleFilterMarksBordersAndEdgesBetweenTwoNormals)
{
    // With the reserved angle 0, every border edge and every edge between two polygons with
    // normals is marked; the edge to a polygon without a normal is not.
    PolygonObject* mesh = Own(MeshFromLists(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}},
        {{0, 1, 2, 3}, {1, 4, 5, 2}, {2, 5, 6, 7}}));
    Neighbor neighbor;
    ASSERT_TRUE(neighbor.Init(8, mesh->GetPolygonR(), 3, nullptr));
    EdgeMarks marks;
    VertexNormals normals;
    Generator().FilterEdgesByAngle(&Data(), marks, neighbor, mesh->GetPolygonR(), mesh, mesh->GetPointR(),
                                   normals);
    ASSERT_EQ(marks.GetCount(), neighbor.GetEdgeCount());
    for (Int32 e = 0; e < neighbor.GetEdgeCount(); ++e)
        EXPECT_EQ(marks[e], e == neighbor.EdgeIndex(2, 5) ? 0 : 1) << e;
}

} // namespace

namespace
{

// Array storage made while a test watches it: malloc'd with guard bytes past the end asked for,
// which a write past that end changes. Checked when the block goes back (or is still held).
class GuardedArrays
{
public:
    GuardedArrays()
    {
        Blocks().clear();
        OverrunsReleased() = 0;
        sdktest::SetArrayMemoryCalls(Allocate, Release);
    }
    ~GuardedArrays() { sdktest::SetArrayMemoryCalls(nullptr, nullptr); }

    // The blocks whose guard bytes were written, released since the last call or held.
    static int TakeOverruns()
    {
        int held = 0;
        for (const auto& [memory, bytes] : Blocks())
            held += !Intact(memory, bytes);
        const int released = OverrunsReleased();
        OverrunsReleased() = 0;
        return released + held;
    }

private:
    static constexpr std::size_t kGuard = 64;
    static constexpr unsigned char kPattern = 0xA5;

    static std::map<void*, std::size_t>& Blocks()
    {
        static std::map<void*, std::size_t> blocks;
        return blocks;
    }
    static int& OverrunsReleased()
    {
        static int count = 0;
        return count;
    }
    static bool Intact(void* memory, std::size_t bytes)
    {
        const auto* guard = static_cast<const unsigned char*>(memory) + bytes;
        return std::all_of(guard, guard + kGuard, [](unsigned char c) { return c == kPattern; });
    }
    static void* Allocate(std::size_t bytes)
    {
        void* memory = std::malloc(bytes + kGuard);
        if (memory)
        {
            std::memset(static_cast<unsigned char*>(memory) + bytes, kPattern, kGuard);
            Blocks()[memory] = bytes;
        }
        return memory;
    }
    static void Release(void* memory, std::size_t)
    {
        const auto block = Blocks().find(memory);
        if (block != Blocks().end())
        {
            OverrunsReleased() += !Intact(memory, block->second);
            Blocks().erase(block);
        }
        std::free(memory);
    }
};

// The angle filter's marks worked out by hand: a border edge is marked, an edge between two
// polygons whose normals (Newell's, over the points) differ by at least degrees is marked.
std::vector<UChar> AngleMarksByHand(const PolygonObject* mesh, const Neighbor& neighbor, Float degrees)
{
    const Vector* points = mesh->GetPointR();
    const CPolygon* polygons = mesh->GetPolygonR();
    const auto normal = [&](Int32 i)
    {
        const Int32* c = &polygons[i].a;
        Vector n;
        for (Int32 k = 0; k < 4; ++k)
        {
            const Vector& p = points[c[k]];
            const Vector& q = points[c[(k + 1) & 3]];
            n += Vector((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
        }
        return n.GetNormalized();
    };
    std::vector<std::vector<Int32>> sidesOf(std::size_t(neighbor.GetEdgeCount()));
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        const Int32* c = &polygons[i].a;
        for (Int32 k = 0; k < 4; ++k)
            if (c[k] != c[(k + 1) & 3])
                sidesOf[std::size_t(neighbor.PolygonEdges(i)[k])].push_back(i);
    }
    std::vector<UChar> marks;
    for (const std::vector<Int32>& polygonsOfEdge : sidesOf)
    {
        const bool border = polygonsOfEdge.size() == 1;
        const bool sharp =
            polygonsOfEdge.size() == 2 &&
            std::acos(std::clamp(Dot(normal(polygonsOfEdge[0]), normal(polygonsOfEdge[1])), -1.0, 1.0)) *
                    57.29577951308232 >=
                degrees;
        marks.push_back(border || sharp ? 1 : 0);
    }
    return marks;
}

// Marks grow as the sides are judged; a growth that finds no memory leaves them short, and the
// filter skips that side instead of marking past their end. Every growth fails in turn, from marks
// that start empty and from marks of one entry: no byte past the marks' storage is written, and
// the marks are those worked out by hand, except that the edge of the side that could not grow
// them may stay unmarked.
TEST_F(EdgeFilters, AngleFilterWhoseMarksCannotGrowStaysWithinThem)
{
    // A roof of 4 x 3 unit quads folded 90 degrees along x = 2: its borders and its ridge are
    // sharper than 30 degrees, the rest is flat.
    std::vector<Vector> points;
    for (int y = 0; y <= 3; ++y)
        for (int x = 0; x <= 4; ++x)
            points.emplace_back(x, y, 2.0 - std::abs(x - 2.0));
    std::vector<std::vector<Int32>> quads;
    for (Int32 y = 0; y < 3; ++y)
        for (Int32 x = 0; x < 4; ++x)
            quads.push_back({y * 5 + x, y * 5 + x + 1, (y + 1) * 5 + x + 1, (y + 1) * 5 + x});
    PolygonObject* mesh = Own(MeshFromLists(points, quads));
    Neighbor neighbor;
    ASSERT_TRUE(neighbor.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    SetDegrees(WIRELOOM_RESERVED_100101, 30.0);
    const std::vector<UChar> byHand = AngleMarksByHand(mesh, neighbor, 30.0);
    ASSERT_EQ(std::count(byHand.begin(), byHand.end(), 1), 14 + 3);

    // Marks of one entry first: their storage is guarded from the first growth on (empty marks
    // have none to guard).
    GuardedArrays guarded;
    for (const Int32 start : {1, 0})
    {
        // The growths of a whole run, then each of them failing.
        Int64 growths = 0;
        for (Int64 n = 0; n <= growths; ++n)
        {
            EdgeMarks marks;
            ASSERT_TRUE(marks.Resize(start));
            VertexNormals normals;
            sdktest::FailAllocationAt(n == 0 ? INT64_MAX : n, true);
            Generator().FilterEdgesByAngle(&Data(), marks, neighbor, mesh->GetPolygonR(), mesh,
                                           mesh->GetPointR(), normals);
            if (n == 0)
                growths = sdktest::CountedAllocations();
            sdktest::FailAllocationAt(0);
            const std::string what = "start " + std::to_string(start) + ", growth " + std::to_string(n) +
                                     " of " + std::to_string(growths) + " failed";
            EXPECT_EQ(GuardedArrays::TakeOverruns(), 0) << what;
            ASSERT_LE(marks.GetCount(), neighbor.GetEdgeCount()) << what;
            Int32 unmarked = 0;
            for (Int32 e = 0; e < neighbor.GetEdgeCount(); ++e)
            {
                const UChar mark = e < marks.GetCount() ? marks[e] : 0;
                if (mark != byHand[std::size_t(e)])
                {
                    EXPECT_TRUE(n > 0 && mark == 0) << what << ": edge " << e;
                    ++unmarked;
                }
            }
            EXPECT_LE(unmarked, n > 0 ? 1 : 0) << what;
        }
        EXPECT_GE(growths, 3) << "start " << start;
    }
}

} // namespace
