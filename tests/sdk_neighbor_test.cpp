// The adjacency: edge numbering, polygons around points and across edges.
#include "large_meshes.h"
#include "mesh_fixtures.h"
#include "test_support.h"

#include <algorithm>
#include <map>
#include <random>
#include <thread>
#include <utility>

using testsupport::MeshFromLists;
using testsupport::UnitQuadGrid;

namespace
{

// Answers by looking at every polygon: the reference for the adjacency's O(valence) queries.
class BruteForceAdjacency
{
public:
    // Copies the polygons into its own vector, so the reference answers from the corners as they
    // were at construction even if the caller's array changes later.
    BruteForceAdjacency(const CPolygon* polygons, Int32 count) : _polygons(polygons, polygons + count) {}

    // Side k runs from corner k to corner (k + 1) % 4, so side 3 closes d back to a. A side whose
    // ends are equal never joins anything, and the order of a and b does not matter. For {0, 1, 2,
    // 2}, side 2 (2-2) joins nothing and side 3 joins 0 and 2.
    static Bool Joins(const CPolygon& p, Int32 k, Int32 a, Int32 b)
    {
        const Int32 c[4] = {p.a, p.b, p.c, p.d};
        const Int32 u = c[k], v = c[(k + 1) % 4];
        return u != v && ((u == a && v == b) || (u == b && v == a));
    }
    // The polygons with a side joining a and b, ascending.
    std::vector<Int32> PolygonsOnEdge(Int32 a, Int32 b) const
    {
        // Polygons are tried in index order, so the result comes out ascending.
        std::vector<Int32> result;
        for (Int32 i = 0; i < Int32(_polygons.size()); ++i)
            for (Int32 k = 0; k < 4; ++k)
                if (Joins(_polygons[size_t(i)], k, a, b))
                {
                    // The break counts a polygon once even when several of its sides join the
                    // pair. For example, {0, 1, 0, 1} has four sides on 0-1 but is listed once.
                    result.push_back(i);
                    break;
                }
        return result;
    }
    // Gives -1 for a polygon index out of range. Otherwise it gives the lowest polygon on the edge
    // other than the given one, so a polygon not on the edge gets the edge's first polygon. On the
    // book of pages (edge 0-1 held by 0, 1, 2), asking from 0 gives 1 and asking from 2 gives 0.
    Int32 Across(Int32 a, Int32 b, Int32 polygon) const
    {
        if (polygon < 0 || polygon >= Int32(_polygons.size()))
            return -1;
        for (Int32 q : PolygonsOnEdge(a, b))
            if (q != polygon)
                return q;
        return -1;
    }
    // Each polygon is listed once, in ascending order, even when the point fills two of its
    // corners (a triangle's c and d).
    std::vector<Int32> PolygonsAtPoint(Int32 point) const
    {
        std::vector<Int32> result;
        for (Int32 i = 0; i < Int32(_polygons.size()); ++i)
        {
            const CPolygon& p = _polygons[size_t(i)];
            if (p.a == point || p.b == point || p.c == point || p.d == point)
                result.push_back(i);
        }
        return result;
    }

private:
    std::vector<CPolygon> _polygons;
};

// Count starts at -1 so that a query which never writes it fails the check. A null list must go
// with a zero count, and a non-null list with a non-zero count.
std::vector<Int32> PointPolygonList(const Neighbor& nb, Int32 point)
{
    Int32 count = -1;
    const Int32* list = nb.PointPolygons(point, &count);
    EXPECT_EQ(list == nullptr, count == 0) << "point " << point;
    return list ? std::vector<Int32>(list, list + count) : std::vector<Int32>();
}

// Checks the queries of nb by points (the polygons around a point, of a point pair, across a
// side) over pointCount points against looking at all polygons.
void ExpectPointQueriesMatchBruteForce(const Neighbor& nb, Int32 pointCount,
                                       const std::vector<CPolygon>& polygons)
{
    // P is also the first out-of-range polygon index probed below.
    const Int32 P = Int32(polygons.size());
    const BruteForceAdjacency ref(polygons.data(), P);
    // Runs one step past each end of the point range, so -1 and pointCount probe the out-of-range
    // answers: an empty list, -1 polygons, and -1 across.
    for (Int32 a = -1; a <= pointCount; ++a)
    {
        const Bool inRange = a >= 0 && a < pointCount;
        EXPECT_EQ(PointPolygonList(nb, a), inRange ? ref.PolygonsAtPoint(a) : std::vector<Int32>()) << a;
        for (Int32 b = -1; b <= pointCount; ++b)
        {
            const Bool pairInRange = inRange && b >= 0 && b < pointCount;
            const std::vector<Int32> onEdge = pairInRange ? ref.PolygonsOnEdge(a, b) : std::vector<Int32>();
            // Both outputs start at -2, a value no answer takes, so an output left unwritten shows
            // as a failure.
            Int32 first = -2, second = -2;
            nb.EdgePolygons(a, b, &first, &second);
            EXPECT_EQ(first, onEdge.size() > 0 ? onEdge[0] : -1) << a << "-" << b;
            EXPECT_EQ(second, onEdge.size() > 1 ? onEdge[1] : -1) << a << "-" << b;
            // Tries every polygon from -1 to P as the one asked from, including the out-of-range
            // ones.
            for (Int32 i = -1; i <= P; ++i)
                EXPECT_EQ(nb.PolygonAcrossEdge(a, b, i), pairInRange ? ref.Across(a, b, i) : -1)
                    << a << "-" << b << " from " << i;
        }
    }
}

// Checks every query of nb over pointCount points against looking at all polygons, and the
// numbering rules: one index per point pair, dense and first-seen over the sides in order, a
// degenerate side on a real edge of its own polygon, one edge of its own for a polygon that is
// one point.
void ExpectMatchesBruteForce(const Neighbor& nb, Int32 pointCount, const std::vector<CPolygon>& polygons)
{
    const Int32 P = Int32(polygons.size());
    const BruteForceAdjacency ref(polygons.data(), P);
    ASSERT_EQ(nb.GetPolygonCount(), P);
    ASSERT_EQ(nb.GetPointCount(), pointCount);

    // Keyed by (lower point, higher point), so the sides 0-1 and 1-0 share one entry and must
    // share one index.
    std::map<std::pair<Int32, Int32>, Int32> indexOfPair;
    // The index a pair seen for the first time must get. Because indices are handed out in
    // polygon-then-side order, the numbering stays dense.
    Int32 nextNew = 0;
    for (Int32 i = 0; i < P; ++i)
    {
        const CPolygon& p = polygons[size_t(i)];
        const Int32 c[4] = {p.a, p.b, p.c, p.d};
        const Int32* e = nb.PolygonEdges(i);
        ASSERT_NE(e, nullptr);
        Bool anyReal = false;
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 u = c[k], v = c[(k + 1) % 4];
            // Every side needs a valid index, even a degenerate one; only the sides with two
            // points take part in the pair bookkeeping below.
            ASSERT_TRUE(e[k] >= 0 && e[k] < nb.GetEdgeCount()) << "polygon " << i << " side " << k;
            if (u == v)
                continue;
            anyReal = true;
            const auto key = std::make_pair(std::min(u, v), std::max(u, v));
            const auto found = indexOfPair.find(key);
            if (found == indexOfPair.end())
            {
                EXPECT_EQ(e[k], nextNew++) << "first-seen numbering at polygon " << i << " side " << k;
                indexOfPair[key] = e[k];
                Int32 a = -1, b = -1;
                // The end points are reported in the direction of the side that first met the
                // pair, not sorted.
                EXPECT_TRUE(nb.EdgePoints(e[k], &a, &b));
                EXPECT_EQ(a, u);
                EXPECT_EQ(b, v);
            }
            else
                EXPECT_EQ(e[k], found->second) << "polygon " << i << " side " << k;
            EXPECT_EQ(nb.EdgeIndex(u, v), e[k]);
        }
        // A polygon that is one point has no real side, so it draws the next fresh index for all
        // four of its sides, and EdgePoints refuses that edge.
        if (!anyReal)
        {
            EXPECT_EQ(e[0], nextNew++) << "a one-point polygon gets an edge of its own";
            EXPECT_TRUE(e[1] == e[0] && e[2] == e[0] && e[3] == e[0]);
            EXPECT_FALSE(nb.EdgePoints(e[0], nullptr, nullptr));
            continue;
        }
        // A degenerate side must carry the index of some side of the same polygon that has two
        // points, never an index from another polygon.
        for (Int32 k = 0; k < 4; ++k)
        {
            if (c[k] != c[(k + 1) % 4])
                continue;
            Bool onOwnRealSide = false;
            for (Int32 j = 0; j < 4; ++j)
                onOwnRealSide = onOwnRealSide || (c[j] != c[(j + 1) % 4] && e[j] == e[k]);
            EXPECT_TRUE(onOwnRealSide) << "degenerate side " << k << " of polygon " << i;
        }
        // A triangle stored with c == d must have its degenerate c-d side reuse the b-c edge.
        if (p.c == p.d && p.a != p.b && p.b != p.c && p.c != p.a)
        {
            EXPECT_EQ(e[2], e[1]) << "a triangle's c-d side is its b-c edge";
        }
    }
    // The total equals the distinct pairs plus one edge per one-point polygon. It is at most four
    // per polygon, since each polygon adds at most four.
    EXPECT_EQ(nb.GetEdgeCount(), nextNew);
    EXPECT_LE(nb.GetEdgeCount(), 4 * P);

    ExpectPointQueriesMatchBruteForce(nb, pointCount, polygons);
    // Any pair with no side joining it must give -1, as must any pair with an end out of range.
    for (Int32 a = -1; a <= pointCount; ++a)
    {
        const Bool inRange = a >= 0 && a < pointCount;
        for (Int32 b = -1; b <= pointCount; ++b)
        {
            if (inRange && b >= 0 && b < pointCount && !ref.PolygonsOnEdge(a, b).empty())
                continue;
            EXPECT_EQ(nb.EdgeIndex(a, b), -1) << a << "-" << b;
        }
    }
    // The polygons of an edge by its index are those of its end points.
    for (Int32 e = -1; e <= nb.GetEdgeCount(); ++e)
    {
        // byPoints stays at -1, -1 when EdgePoints fails: out of range, or the edge of a one-point
        // polygon. PolygonsOfEdge must then give -1 for both outputs as well.
        Int32 a = -1, b = -1, first = -2, second = -2, byPoints[2] = {-1, -1};
        if (nb.EdgePoints(e, &a, &b))
            nb.EdgePolygons(a, b, &byPoints[0], &byPoints[1]);
        nb.PolygonsOfEdge(e, &first, &second);
        EXPECT_EQ(first, byPoints[0]) << "edge " << e;
        EXPECT_EQ(second, byPoints[1]) << "edge " << e;
    }
    EXPECT_EQ(nb.PolygonEdges(-1), nullptr);
    EXPECT_EQ(nb.PolygonEdges(P), nullptr);
    EXPECT_FALSE(nb.EdgePoints(-1, nullptr, nullptr));
    EXPECT_FALSE(nb.EdgePoints(nb.GetEdgeCount(), nullptr, nullptr));
}

// Passes the vector's data and size. An empty vector passes a count of zero.
Bool InitFrom(Neighbor& nb, Int32 pointCount, const std::vector<CPolygon>& polygons)
{
    return nb.Init(pointCount, polygons.data(), Int32(polygons.size()), nullptr);
}

} // namespace

TEST(NeighborTest, GridAgreesWithAllPairs)
{
    PolygonObject* mesh = UnitQuadGrid(4, 3, {5});
    Neighbor nb;
    ASSERT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    // A 4 x 3 grid has 5 * 3 + 4 * 4 = 31 edges; every side of the missing quad borders another.
    EXPECT_EQ(nb.GetEdgeCount(), 31);
    // Copies the mesh's polygons so the brute-force reference has its own array.
    ExpectMatchesBruteForce(
        nb, mesh->GetPointCount(),
        std::vector<CPolygon>(mesh->GetPolygonR(), mesh->GetPolygonR() + mesh->GetPolygonCount()));
    PolygonObject::Free(mesh);
}

TEST(NeighborTest, TriangleSideReusesItsOwnEdgeAndBadCornersFail)
{
    PolygonObject* mesh =
        MeshFromLists({Vector(0.0), Vector(1.0, 0.0, 0.0), Vector(0.0, 1.0, 0.0)}, {{0, 1, 2}});
    Neighbor nb;
    // The one triangle comes back as four corners with c == d, so its sides get the indices 0
    // (0-1), 1 (1-2), 1 again (the degenerate 2-2 takes the b-c edge), and 2 (2-0).
    ASSERT_TRUE(nb.Init(3, mesh->GetPolygonR(), 1, nullptr));
    const Int32* e = nb.PolygonEdges(0);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(e[3], 2);
    // Corner 2 is not below a point count of 2, so Init fails. The failed Init also drops the
    // adjacency built by the call before it, leaving zero edges.
    EXPECT_FALSE(nb.Init(2, mesh->GetPolygonR(), 1, nullptr));
    EXPECT_EQ(nb.GetEdgeCount(), 0);
    EXPECT_FALSE(nb.Init(3, mesh->GetPolygonR(), -1, nullptr));
    PolygonObject::Free(mesh);
}

// Three quads hinged on the edge 0-1 like the pages of a book, and a fourth quad beside them.
TEST(NeighborTest, NonManifoldEdgeGivesTheFirstOtherPolygon)
{
    // Polygons 0, 1 and 2 all have a side on 0-1 (polygon 1 as 1-0). Polygon 3 shares only the
    // edge 1-2 with polygon 0.
    const std::vector<CPolygon> pages = {{0, 1, 2, 3}, {1, 0, 4, 5}, {0, 1, 6, 7}, {1, 8, 9, 2}};
    Neighbor nb;
    ASSERT_TRUE(InitFrom(nb, 10, pages));
    EXPECT_EQ(nb.PolygonAcrossEdge(0, 1, 0), 1);
    // The point order of the question does not matter: asking 1-0 from polygon 1 finds polygon 0.
    EXPECT_EQ(nb.PolygonAcrossEdge(1, 0, 1), 0);
    EXPECT_EQ(nb.PolygonAcrossEdge(0, 1, 2), 0) << "the first other polygon by index";
    EXPECT_EQ(nb.PolygonAcrossEdge(0, 1, 3), 0) << "a polygon not on the edge sees its first polygon";
    Int32 first = -2, second = -2;
    // With three polygons on the edge, EdgePolygons gives the two lowest, 0 and 1, whatever order
    // the points are given in.
    nb.EdgePolygons(1, 0, &first, &second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(nb.PolygonEdges(1)[0], 0);
    EXPECT_EQ(nb.PolygonEdges(2)[0], 0) << "all three pages share one edge index";
    ExpectMatchesBruteForce(nb, 10, pages);
}

// Two triangles that touch only at point 2, and a quad that touches the first at point 0 only.
TEST(NeighborTest, BowtiePointListsBothWingsWithoutAnEdgeBetween)
{
    // Counting the edges: polygon 0 gives 0-1, 1-2 and 2-0; polygon 1 gives 2-3, 3-4 and 4-2; the
    // quad gives four. The degenerate sides add none, for 10 in all.
    const std::vector<CPolygon> bowtie = {{0, 1, 2, 2}, {2, 3, 4, 4}, {0, 5, 6, 7}};
    Neighbor nb;
    ASSERT_TRUE(InitFrom(nb, 8, bowtie));
    EXPECT_EQ(PointPolygonList(nb, 2), (std::vector<Int32>{0, 1}));
    EXPECT_EQ(PointPolygonList(nb, 0), (std::vector<Int32>{0, 2}));
    EXPECT_EQ(nb.GetEdgeCount(), 10);
    for (Int32 i = 0; i < 3; ++i)
    {
        const CPolygon& p = bowtie[size_t(i)];
        const Int32 c[4] = {p.a, p.b, p.c, p.d};
        for (Int32 k = 0; k < 4; ++k)
            if (c[k] != c[(k + 1) % 4])
            {
                EXPECT_EQ(nb.PolygonAcrossEdge(c[k], c[(k + 1) % 4], i), -1) << "every side is a border";
            }
    }
    // In first-seen order 0-1 is 0, 1-2 is 1, 2-0 is 2, so 2-3, polygon 1's first side, is 3.
    EXPECT_EQ(nb.EdgeIndex(2, 3), 3);
    EXPECT_EQ(nb.EdgeIndex(1, 3), -1) << "points of two wings are joined by no side";
    ExpectMatchesBruteForce(nb, 8, bowtie);
}

TEST(NeighborTest, DegenerateSidesTakeARealEdgeOfTheirPolygon)
{
    struct Case
    {
        const char* name;
        CPolygon polygon;
        Int32 edges[4];
        Int32 edgeCount;
    };
    // In every case the expected degenerate side takes the index of the nearest real side before
    // it, wrapping round. In {0, 0, 1, 2}, side 0 takes side 3's 2-0, which is index 2. Sides that
    // all join one pair give a single edge.
    const Case cases[] = {
        {"triangle", {0, 1, 2, 2}, {0, 1, 1, 2}, 3},
        {"first two corners equal", {0, 0, 1, 2}, {2, 0, 1, 2}, 3},
        {"last corner equals the first", {0, 1, 2, 0}, {0, 1, 2, 2}, 3},
        {"two corners left", {0, 0, 1, 1}, {0, 0, 0, 0}, 1},
        {"a side walked back", {0, 1, 0, 1}, {0, 0, 0, 0}, 1},
        {"one point", {3, 3, 3, 3}, {0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        Neighbor nb;
        // Four points keep every corner of these cases in range, including the 3 of the one-point
        // polygon.
        ASSERT_TRUE(nb.Init(4, &c.polygon, 1, nullptr)) << c.name;
        EXPECT_EQ(nb.GetEdgeCount(), c.edgeCount) << c.name;
        const Int32* e = nb.PolygonEdges(0);
        for (Int32 k = 0; k < 4; ++k)
            EXPECT_EQ(e[k], c.edges[k]) << c.name << " side " << k;
        ExpectMatchesBruteForce(nb, 4, {c.polygon});
    }
}

TEST(NeighborTest, BadInputFailsAndLeavesAnEmptyAdjacency)
{
    const CPolygon quad{0, 1, 2, 3};
    struct Case
    {
        const char* name;
        Int32 pointCount;
        CPolygon polygon;
        Int32 polygonCount;
        Bool nullArray;
    };
    const Case cases[] = {
        {"corner at the point count", 4, {0, 1, 2, 4}, 1, false},
        {"negative corner", 4, {0, -1, 2, 3}, 1, false},
        {"negative corners c and d of a triangle", 4, {0, 1, -2, -2}, 1, false},
        {"negative point count", -1, quad, 1, false},
        {"negative polygon count", 4, quad, -1, false},
        {"no polygon array", 4, quad, 1, true},
        {"no points for the corners", 0, quad, 1, false},
    };
    for (const Case& c : cases)
    {
        Neighbor nb;
        // A valid adjacency is built first, so each failing Init below must be seen to clear it
        // rather than leave the old answers in place.
        ASSERT_TRUE(nb.Init(4, &quad, 1, nullptr));
        EXPECT_FALSE(nb.Init(c.pointCount, c.nullArray ? nullptr : &c.polygon, c.polygonCount, nullptr))
            << c.name;
        EXPECT_EQ(nb.GetEdgeCount(), 0) << c.name;
        EXPECT_EQ(nb.GetPolygonCount(), 0) << c.name;
        EXPECT_EQ(nb.PolygonEdges(0), nullptr) << c.name;
        EXPECT_EQ(nb.PointPolygons(0, nullptr), nullptr) << c.name;
        EXPECT_EQ(nb.PolygonAcrossEdge(0, 1, 0), -1) << c.name;
    }
    Neighbor empty;
    // Zero polygons with no array is accepted. Point 4 is in range but lies on no polygon, so it
    // has an empty list.
    EXPECT_TRUE(empty.Init(5, nullptr, 0, nullptr)) << "no polygons is a valid, empty adjacency";
    EXPECT_EQ(empty.GetEdgeCount(), 0);
    EXPECT_EQ(empty.PointPolygons(4, nullptr), nullptr);
}

TEST(NeighborTest, OutlivesItsPolygonArrayAndDependsOnItAlone)
{
    // Three quads of a 3 x 3 point grid: polygon 0 shares 1-4 with polygon 1 and 3-4 with polygon
    // 2.
    std::vector<CPolygon> polygons = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}};
    Neighbor nb;
    ASSERT_TRUE(InitFrom(nb, 8, polygons));
    const std::vector<CPolygon> kept = polygons;
    std::vector<Int32> edges;
    for (Int32 i = 0; i < 3; ++i)
        edges.insert(edges.end(), nb.PolygonEdges(i), nb.PolygonEdges(i) + 4);
    // The caller's array is overwritten and then released, so the queries after this can only
    // answer from what Init kept.
    std::fill(polygons.begin(), polygons.end(), CPolygon{7, 7, 7, 7});
    polygons.clear();
    polygons.shrink_to_fit();
    EXPECT_EQ(nb.PolygonAcrossEdge(1, 4, 0), 1);
    EXPECT_EQ(nb.PolygonAcrossEdge(3, 4, 0), 2);
    ExpectMatchesBruteForce(nb, 8, kept);

    // Unused points (here 40 more) change no edge index.
    Neighbor more;
    // The same polygons with 40 more points, none of them used, must be numbered exactly as
    // before.
    ASSERT_TRUE(InitFrom(more, 48, kept));
    for (Int32 i = 0; i < 3; ++i)
        for (Int32 k = 0; k < 4; ++k)
            EXPECT_EQ(more.PolygonEdges(i)[k], edges[size_t(4 * i + k)]);
}

// Small random meshes with shared, non-manifold, flipped and degenerate sides, every query
// against looking at all polygons.
TEST(NeighborTest, RandomMeshesMatchBruteForce)
{
    // A fixed seed makes a failing round repeat. With 1 to 9 points and 0 to 13 polygons, repeated
    // corners, shared sides and edges held by three or more polygons are common.
    std::mt19937 random(20240611);
    for (Int32 round = 0; round < 1000; ++round)
    {
        const Int32 pointCount = 1 + Int32(random() % 9);
        const Int32 polygonCount = Int32(random() % 14);
        std::vector<CPolygon> polygons;
        for (Int32 i = 0; i < polygonCount; ++i)
        {
            const auto corner = [&] { return Int32(random() % UInt32(pointCount)); };
            CPolygon p{corner(), corner(), corner(), corner()};
            // About a third of the polygons are forced into the triangle form, c == d.
            if (random() % 3 == 0)
                p.d = p.c;
            polygons.push_back(p);
        }
        // nb copies the corners through Init; inPlace is built by InitInPlace over the same
        // vector, which stays unchanged through its checks.
        Neighbor nb, inPlace;
        ASSERT_TRUE(InitFrom(nb, pointCount, polygons)) << "round " << round;
        // Answered from the point lists before anything asks for an edge index, then from the
        // edges.
        ExpectPointQueriesMatchBruteForce(nb, pointCount, polygons);
        ExpectMatchesBruteForce(nb, pointCount, polygons);
        // Reading the corners in place answers alike.
        ASSERT_TRUE(inPlace.InitInPlace(pointCount, polygons.data(), polygonCount)) << "round " << round;
        ExpectMatchesBruteForce(inPlace, pointCount, polygons);
        // Stops at the first failing round and names it.
        if (HasFatalFailure() || HasNonfatalFailure())
            FAIL() << "round " << round;
    }
}

TEST(NeighborTest, QueriesAgreeWithAWalkOverAllSides)
{
    // Quads, triangles, a polygon with a repeated corner and one collapsed to a point.
    PolygonObject* mesh = MeshFromLists(
        {Vector(0.0), {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}},
        {{0, 1, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7, 6}, {4, 5, 7, 7}, {2, 2, 2, 2}, {6, 7, 4, 3}});
    // Built over a bigger mesh first: a second Init keeps nothing of the first.
    PolygonObject* grid = UnitQuadGrid(5, 5);
    // Building over the 5 x 5 grid first and freeing that grid before the second Init checks that
    // the later answers hold nothing of the first mesh.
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
    // Degenerate sides are left out, so only sides with two points are walked.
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
        // Each side with two points must have an edge index, and that index must be one of the
        // four held by the side's polygon.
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
        // Sides are in polygon order, so the first two distinct polygons met are the lowest. A
        // polygon with two sides on the pair is counted once, and an edge of one polygon leaves
        // next at -1.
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
        // Built in polygon order, so the expected list is ascending with each polygon once.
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

// A point of many polygons: fans of triangles (and of quads folded back on a spoke), one-sided and
// doubled back (every spoke then non-manifold), with the hub before or after its rim points.
TEST(NeighborTest, FansMatchBruteForceWhereverTheHubIs)
{
    for (const Bool hubLast : {false, true})
        for (const Int32 n : {3, 8, 40})
        {
            // hubLast moves the hub after its rim points in the numbering; n covers a small fan, a
            // medium one and one of 40 triangles.
            PolygonObject* fan = testsupport::TriangleFanMesh(n, 1.0, hubLast);
            ASSERT_NE(fan, nullptr);
            std::vector<CPolygon> polygons(fan->GetPolygonR(), fan->GetPolygonR() + n);
            // The hub is taken as corner a of the first triangle; the quads below use it as their
            // first corner.
            const Int32 hub = polygons[0].a;
            PolygonObject::Free(fan);
            std::vector<CPolygon> doubled = polygons;
            std::vector<CPolygon> quads;
            for (const CPolygon& t : polygons)
            {
                // The doubled copy swaps b and c and repeats b as d, so each spoke gains a second
                // pair of polygons and becomes non-manifold.
                doubled.push_back(CPolygon{t.a, t.c, t.b, t.b});
                // Sides hub-b, b-c, c-b and b-hub: the quad walks out to the rim and back along
                // the same spoke.
                quads.push_back(CPolygon{hub, t.b, t.c, t.b});
            }
            for (const auto& mesh : {polygons, doubled, quads})
            {
                Neighbor nb;
                ASSERT_TRUE(InitFrom(nb, n + 1, mesh));
                Int32 around = 0;
                nb.PointPolygons(hub, &around);
                // The check expects the hub in every polygon of each mesh, so its list must be as
                // long as the mesh.
                EXPECT_EQ(around, Int32(mesh.size()));
                ExpectMatchesBruteForce(nb, n + 1, mesh);
                // Stops at the first failing mesh and names its size and where the hub is.
                if (HasFailure())
                    FAIL() << "fan of " << n << " (" << mesh.size() << " polygons), hub last " << hubLast;
            }
        }
}

// The edge numbering is made by the first question that needs it; threads that ask at once all
// see the whole of it.
TEST(NeighborTest, NumberingAskedFromSeveralThreadsAtOnceIsMadeOnce)
{
    PolygonObject* mesh = UnitQuadGrid(60, 50);
    const Int32 count = mesh->GetPolygonCount();
    // Built and asked from one thread, to give the numbering every thread must see.
    Neighbor reference;
    ASSERT_TRUE(reference.Init(mesh->GetPointCount(), mesh->GetPolygonR(), count, nullptr));
    std::vector<Int32> expected;
    for (Int32 i = 0; i < count; ++i)
        expected.insert(expected.end(), reference.PolygonEdges(i), reference.PolygonEdges(i) + 4);
    // Twenty fresh adjacencies give the threads repeated chances to ask at the same moment.
    for (Int32 round = 0; round < 20; ++round)
    {
        Neighbor nb;
        ASSERT_TRUE(nb.InitInPlace(mesh->GetPointCount(), mesh->GetPolygonR(), count));
        // Each thread writes only its own vector, so nb is the only thing the four threads share.
        std::vector<std::vector<Int32>> seen(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back(
                [&nb, &seen, t, count]
                {
                    // Half of them start with an edge index, half with the count.
                    if (t % 2 == 0)
                        seen[t].push_back(nb.GetEdgeCount());
                    for (Int32 i = 0; i < count; ++i)
                        seen[t].insert(seen[t].end(), nb.PolygonEdges(i), nb.PolygonEdges(i) + 4);
                    // Odd threads ask the count last but insert it at the front, so every vector
                    // reads the count first and then four indices per polygon.
                    if (t % 2 == 1)
                        seen[t].insert(seen[t].begin(), nb.GetEdgeCount());
                });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::vector<Int32>& answers : seen)
        {
            // Each thread must have seen the whole count, whichever question it asked first.
            ASSERT_EQ(answers.front(), reference.GetEdgeCount());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), answers.begin() + 1))
                << "round " << round;
        }
    }
    PolygonObject::Free(mesh);
}

TEST(NeighborTest, FailureSwitchFailsTheChosenInits)
{
    PolygonObject* mesh = UnitQuadGrid(2, 2);
    Neighbor nb;
    // As set here, the Init after this succeeds and the InitInPlace after that fails.
    sdktest::FailNeighborInits(1, 1);
    EXPECT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    EXPECT_FALSE(nb.InitInPlace(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount()));
    // The forced failure leaves an empty adjacency, as bad input does.
    EXPECT_EQ(nb.GetEdgeCount(), 0);
    EXPECT_TRUE(nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    // The last Init is not affected. The 2 x 2 grid has 3 x 3 points and 2 * 3 + 3 * 2 = 12 edges.
    EXPECT_EQ(nb.GetEdgeCount(), 12);
    PolygonObject::Free(mesh);
}
