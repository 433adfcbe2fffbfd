// Point lists of polygon, spline and line objects, of flattened sources (matrix objects, emitters,
// particle groups) and of Objects lists.
#include "mesh_fixtures.h"
#include "point_fixtures.h"
#include "test_support.h"

#include "GetPointFunctions.h"

using namespace wireloom;
using testsupport::ExpectLists;
using testsupport::MakeSpline;
using testsupport::MeshFromLists;
using testsupport::PlainLists;

namespace
{

// Fixture for every test below: SceneTest supplies the document and the Insert/Add helpers, and
// this class adds a MoGraph reset on teardown plus a shortcut for polygon point lists.
class PointListsTest : public testsupport::SceneTest
{
protected:
    // A test that switches the MoGraph library off may stop at a failed assertion before switching
    // it back on. Restoring it here, before the base teardown, keeps that state out of later
    // tests.
    void TearDown() override
    {
        sdktest::SetMoGraphLibraryAvailable(true);
        SceneTest::TearDown();
    }

    // Wraps PolygonPointLists so each call starts from an empty PointLists. With the default
    // identity reference the points come out placed by the object's global matrix only.
    PointLists Polygon(BaseObject* object, Int32 mode, const Matrix& reference = Matrix())
    {
        PointLists result;
        PolygonPointLists(object, mode, reference, result);
        return result;
    }
};

// inverse(reference) * mg * p for every point.
std::vector<Vector> Placed(const std::vector<Vector>& points, const Matrix& mg, const Matrix& reference)
{
    // Builds the expected points the way the code under test places them. Example: with mg a pure
    // move by (10, 0, 0) and reference identity, (0, 0, 0) becomes (10, 0, 0).
    std::vector<Vector> placed;
    for (const Vector& p : points)
        placed.push_back(~reference * (mg * p));
    return placed;
}

} // namespace

// Mode 1 gives all points, 2 edge midpoints, 3 n-gon centres and 4 the origin. Each case checks
// one mode against a quad, a triangle or a spline that share the same global matrix.
TEST_F(PointListsTest, PolygonPointsByMode)
{
    // Vectors are rotated first and then moved, and the reference scales by 2, so its inverse
    // halves every coordinate. This makes wrong matrix order show up in the results.
    const Matrix mg = MatrixMove(Vector(10.0, 0.0, 0.0)) * MatrixRotZ(0.5);
    const Matrix reference = MatrixMove(Vector(0.0, 0.0, 5.0)) * MatrixScale(Vector(2.0));
    PolygonObject* quad = Insert(MeshFromLists({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}));
    PolygonObject* triangle = Insert(MeshFromLists({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}));
    SplineObject* spline = Insert(MakeSpline({{Vector(1.0, 2.0, 3.0), Vector(4.0, 5.0, 6.0)}}));
    // All three objects get the same mg, so the expected values differ only by their local points.
    for (BaseObject* object : std::initializer_list<BaseObject*>{quad, triangle, spline})
        object->SetMg(mg);

    struct Case
    {
        const char* name;
        BaseObject* object;
        Int32 mode;
        PlainLists expected;
    };
    // An empty inner list and no list at all are different results. Mode 3 on a quad outside any
    // n-gon yields one empty list, while modes 0 and 5, and modes 2 and 3 on a spline, yield no
    // list.
    const Case cases[] = {
        {"quad, all points", quad, 1, {Placed({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, mg, reference)}},
        {"quad, edge midpoints a-b, b-c, c-d, d-a",
         quad,
         2,
         {Placed({{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}, mg, reference)}},
        {"triangle, edge midpoints a-b, b-c, c-a",
         triangle,
         2,
         {Placed({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, mg, reference)}},
        {"quad outside any n-gon: no centre", quad, 3, {{}}},
        {"origin", quad, 4, {Placed({{0, 0, 0}}, mg, reference)}},
        {"other modes", quad, 0, {}},
        {"other modes", quad, 5, {}},
        {"a spline's points", spline, 1, {Placed({{1, 2, 3}, {4, 5, 6}}, mg, reference)}},
        {"a spline has no edges", spline, 2, {}},
        {"a spline has no n-gons", spline, 3, {}},
    };
    // The rotation and the inverted reference introduce rounding, hence the 1e-9 tolerance instead
    // of exact equality.
    for (const Case& c : cases)
        ExpectLists(Polygon(c.object, c.mode, reference), c.expected, c.name, 1e-9);

    // The origin in the object's own space is (0, 0, 0).
    ExpectLists(Polygon(quad, 4, mg), {{Vector()}}, "origin in own space", 1e-12);
    // A result is appended to what the caller holds.
    PointLists result = Polygon(quad, 4);
    // Results are appended: the origin list from mode 4 stays, and mode 1 adds a second list.
    PolygonPointLists(quad, 1, Matrix(), result);
    EXPECT_EQ(result.GetCount(), 2);
    // A null object adds nothing and leaves the lists already gathered untouched.
    PolygonPointLists(nullptr, 1, Matrix(), result);
    EXPECT_EQ(result.GetCount(), 2);
}

// An edge shared by two polygons yields one midpoint, and an edge inside an n-gon yields none.
TEST_F(PointListsTest, EdgeMidpointsOnceAndNotInsideNgons)
{
    // Two unit quads side by side sharing the edge 1-4.
    PolygonObject* pair = Insert(testsupport::UnitQuadGrid(2, 1));
    // Quad 0 gives its four midpoints. Quad 1 adds only three, because its side at (1, 0.5, 0) was
    // already produced by quad 0.
    const PlainLists separate = {
        {{0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}, {1.5, 0, 0}, {2, 0.5, 0}, {1.5, 1, 0}}};
    ExpectLists(Polygon(pair, 2), separate, "separate quads: the shared edge once");

    const Int32 both[] = {0, 1};
    // Polygons 0 and 1 form one n-gon, so the midpoint (1, 0.5, 0) of their shared edge drops out
    // of the joined list.
    ASSERT_TRUE(pair->AddNgon(both, 2));
    const PlainLists joined = {
        {{0.5, 0, 0}, {0.5, 1, 0}, {0, 0.5, 0}, {1.5, 0, 0}, {2, 0.5, 0}, {1.5, 1, 0}}};
    ExpectLists(Polygon(pair, 2), joined, "one n-gon: its inner edge left out");
    // Worked value: the corner means (0.5, 0.5) and (1.5, 0.5) average to (1, 0.5).
    ExpectLists(Polygon(pair, 3), {{{1, 0.5, 0}}}, "one n-gon: its centre");

    // Without the host's n-gon map (it could not be allocated) no n-gon is known.
    sdktest::FailAllocations(1);
    ExpectLists(Polygon(pair, 2), separate, "no n-gon map");
    sdktest::FailAllocations(1);
    ExpectLists(Polygon(pair, 3), {{}}, "no n-gon map: no centres");
    sdktest::FailAllocations(0);

    // A side whose two corners are one point has no edge of its own and gives no midpoint.
    PolygonObject* collapsed = Insert(MeshFromLists({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 0, 1, 2}}));
    // For corners 0, 0, 1, 2 the side a-b is skipped. The sides (0,0)-(2,0), (2,0)-(0,2) and
    // (0,2)-(0,0) give (1,0), (1,1) and (0,1).
    ExpectLists(Polygon(collapsed, 2), {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, "a quad with a = b");

    // Nothing when the adjacency cannot be built or there are no polygons.
    PolygonObject* broken = Insert(MeshFromLists({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}));
    // Index 7 points past the three vertices, so no adjacency can be built. Modes 2 and 3 then
    // return no list at all rather than an empty one.
    broken->GetPolygonW()[0].c = 7;
    EXPECT_TRUE(Polygon(broken, 2).IsEmpty());
    EXPECT_TRUE(Polygon(broken, 3).IsEmpty());
    PolygonObject* cloud = Insert(testsupport::PointCloud({{0, 0, 0}}));
    // A point cloud has points but no polygons: mode 2 yields no list, yet mode 1 still yields its
    // single point.
    EXPECT_TRUE(Polygon(cloud, 2).IsEmpty());
    ExpectLists(Polygon(cloud, 1), {{{0, 0, 0}}}, "a point cloud's points");
}

// An n-gon's centre is the mean of its polygons' centres, each polygon centre being the mean of
// that polygon's corners. It is not the mean of the n-gon's distinct corners.
TEST_F(PointListsTest, NgonCentreIsTheMeanOfItsPolygonsCornerMeans)
{
    // n-gon 0: a quad and a triangle; n-gon 1: one quad; polygon 3 belongs to no n-gon.
    PolygonObject* mesh = Insert(MeshFromLists({{0, 0, 0},
                                                {2, 0, 0},
                                                {2, 2, 0},
                                                {0, 2, 0},
                                                {4, 0, 0},
                                                {10, 0, 0},
                                                {12, 0, 0},
                                                {12, 2, 0},
                                                {10, 2, 0}},
                                               {{0, 1, 2, 3}, {1, 4, 2}, {5, 6, 7, 8}, {5, 6, 7}}));
    const Int32 first[] = {0, 1};
    const Int32 second[] = {2};
    // Polygon 3 is left out of both n-gons, so only two centres are expected.
    ASSERT_TRUE(mesh->AddNgon(first, 2));
    ASSERT_TRUE(mesh->AddNgon(second, 1));
    const Matrix mg = MatrixMove(Vector(0.0, 0.0, 3.0));
    // The move by 3 along z gives both expected centres z = 3 through Placed.
    mesh->SetMg(mg);
    // (1, 1) and (8/3, 2/3) averaged; the mean of all five corners would be (1.6, 0.8).
    ExpectLists(Polygon(mesh, 3), {Placed({{11.0 / 6.0, 5.0 / 6.0, 0}, {11, 1, 0}}, mg, Matrix())},
                "n-gon centres", 1e-12);
}

// Sampling walks the object's own point and segment counts. The positions, however, come from the
// deform cache of the object's cache, and the object's matrix is then applied.
TEST_F(PointListsTest, SplineSamplesAlongTheDeformedSpline)
{
    // The object itself has segments of 3 and 2 points; its cache's deform cache is sampled.
    SplineObject* spline = Insert(MakeSpline({{Vector(), Vector(), Vector()}, {Vector(), Vector()}}));
    spline->SetMg(MatrixMove(Vector(0.0, 100.0, 0.0)));
    // The cache's own shape is never sampled. It only carries the deform cache.
    SplineObject* cache = MakeSpline({{Vector(), Vector(1.0)}});
    SplineObject* deformed = MakeSpline(
        {{Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0)}, {Vector(0, 0, 5), Vector(0, 20, 5)}});
    ASSERT_TRUE(sdktest::SetCacheOf(spline, cache));
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, deformed));

    // Offsets i / 5 of the segment being walked: 0, 0.2, 0.4 of the first (length 20), 0.6 and 0.8
    // of the second (length 20).
    const Vector up(0.0, 100.0, 0.0);
    // Point i of the five uses offset i / 5 within the segment it falls in. So 0.2 of 20 is (4, 0,
    // 0) and 0.4 is (8, 0, 0), both then moved up by 100.
    const std::vector<Vector> first = {up + Vector(0, 0, 0), up + Vector(20.0 * 0.2f, 0, 0),
                                       up + Vector(20.0 * 0.4f, 0, 0)};
    // Points 3 and 4 fall in the object's second segment, so 0.6 and 0.8 of the second deformed
    // segment give (0, 12, 5) and (0, 16, 5) before the move.
    const std::vector<Vector> second = {up + Vector(0, 20.0 * 0.6f, 5), up + Vector(0, 20.0 * 0.8f, 5)};
    PointLists result;
    // The arguments are perSegment = true, an identity reference and mode 1. The two lists follow
    // the object's segments of 3 and 2.
    SplinePointLists(spline, result, true, Matrix(), 1);
    ExpectLists(result, {first, second}, "per segment", 1e-9);
    // Each call appends, so the lists are reset before every check.
    result.Reset();
    SplinePointLists(spline, result, false, Matrix(), 1);
    std::vector<Vector> all = first;
    all.insert(all.end(), second.begin(), second.end());
    ExpectLists(result, {all}, "one list", 1e-9);

    // Without the spline library (or a sampler) every position is the object's origin.
    sdktest::SetSplineLibraryAvailable(false);
    result.Reset();
    // Without the library every sample is the object's origin (0, 100, 0). The reference moves by
    // the same amount, so its inverse brings each of the five points to (0, 0, 0).
    SplinePointLists(spline, result, false, MatrixMove(up), 1);
    ExpectLists(result, {std::vector<Vector>(5, Vector())}, "no spline library");
    sdktest::SetSplineLibraryAvailable(true);
    // When the sampler cannot be allocated the segment structure is kept: 3 and 2 copies of the
    // origin (0, 100, 0).
    sdktest::FailAllocations(1);
    result.Reset();
    SplinePointLists(spline, result, true, Matrix(), 1);
    sdktest::FailAllocations(0);
    ExpectLists(result, {std::vector<Vector>(3, up), std::vector<Vector>(2, up)}, "no sampler");

    // A cache without a deform cache: the line routine with the caller's mode.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, nullptr));
    result.Reset();
    // With no deform cache on the cache, the work goes to the line routine with the mode passed
    // in. LINE_POINTS_ORIGIN yields only the object's origin.
    SplinePointLists(spline, result, true, Matrix(), LINE_POINTS_ORIGIN);
    ExpectLists(result, {{up}}, "line routine, origin");
}

// Offsets are computed as Float32(i) / Float32(n). Since i < n, the last offset is below 1 and the
// end of the spline is never sampled.
TEST_F(PointListsTest, SplineOffsetsAreSinglePrecisionAndNeverReachTheEnd)
{
    // Five points without segments over a deformed line 1e8 long: offsets 0, 0.2f, ..., 0.8f.
    SplineObject* spline = Insert(MakeSpline({{Vector(), Vector(), Vector(), Vector(), Vector()}}));
    SplineObject* cache = MakeSpline({{Vector(), Vector(1.0)}});
    ASSERT_TRUE(sdktest::SetCacheOf(spline, cache));
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, MakeSpline({{Vector(), Vector(1e8, 0.0, 0.0)}})));
    PointLists result;
    SplinePointLists(spline, result, true, Matrix(), 1);
    // The assertion message states this spline has no segments, so the five points come back as
    // one list even with perSegment set.
    ASSERT_EQ(result.GetCount(), 1) << "no segments: one list whatever perSegment says";
    ASSERT_EQ(result[0].GetCount(), 5);
    for (Int32 i = 0; i < 5; ++i)
        EXPECT_NEAR(result[0][i].x, 1e8 * Float(Float32(i) / Float32(5)), 1e-6) << i;
    // 0.2f is slightly above 0.2, and scaled by 1e8 it lands about 0.3 away from 2e7. A
    // double-precision offset would miss that by less than the 0.25 threshold.
    EXPECT_GT(std::fabs(result[0][1].x - 2e7), 0.25) << "0.2 in double precision would give 2e7";
    EXPECT_LT(result[0][4].x, 1e8) << "t = i / n never reaches the end";
}

// Segment counts that run past the point count are trimmed to the points that remain.
TEST_F(PointListsTest, SegmentCountsPastThePointsAreCut)
{
    // Five points whose segment entries claim 3 and 5.
    SplineObject* spline =
        Insert(MakeSpline({{Vector(0.0), Vector(1.0), Vector(2.0)}, {Vector(3.0), Vector(4.0)}}));
    // Segment 1 claims 5 points while only 2 remain after segment 0's 3, so its list holds 2.
    spline->GetSegmentW()[1].cnt = 5;
    PointLists result;
    // LinePointLists takes (object, result, reference, objectMatrix, perSegment, mode). The
    // object's own global matrix is passed here, and it is the identity for this spline.
    LinePointLists(spline, result, Matrix(), spline->GetMg(), true, 1);
    ExpectLists(result, {{Vector(0.0), Vector(1.0), Vector(2.0)}, {Vector(3.0), Vector(4.0)}}, "per segment");
    result.Reset();
    LinePointLists(spline, result, Matrix(), spline->GetMg(), false, 1);
    ExpectLists(result, {{Vector(0.0), Vector(1.0), Vector(2.0), Vector(3.0), Vector(4.0)}}, "one list");

    // A segment past the end gives an empty list; the sampler walks the same cut counts.
    spline->GetSegmentW()[0].cnt = 6;
    result.Reset();
    LinePointLists(spline, result, Matrix(), spline->GetMg(), true, 1);
    ExpectLists(result, {{Vector(0.0), Vector(1.0), Vector(2.0), Vector(3.0), Vector(4.0)}, {}},
                "first segment holds all");
    SplineObject* cache = MakeSpline({{Vector(), Vector(1.0)}});
    ASSERT_TRUE(sdktest::SetCacheOf(spline, cache));
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, MakeSpline({{Vector(), Vector(1.0)}})));
    result.Reset();
    // The sampler uses the same trimmed counts: 5 samples for segment 0 and none for segment 1.
    SplinePointLists(spline, result, true, Matrix(), 1);
    ASSERT_EQ(result.GetCount(), 2);
    EXPECT_EQ(result[0].GetCount(), 5);
    EXPECT_EQ(result[1].GetCount(), 0);
}

// The line mode picks the source. OBJECT uses the object's points, CACHE a cache (preferring
// deform caches) and ORIGIN the object's position.
TEST_F(PointListsTest, LinePointsFromTheObjectOrItsCaches)
{
    LineObject* line = Insert(LineObject::Alloc(2, 0));
    line->GetPointW()[1] = Vector(1.0, 0.0, 0.0);
    const Matrix mg = MatrixMove(Vector(0.0, 0.0, 7.0));
    line->SetMg(mg);
    LineObject* deformed = LineObject::Alloc(2, 0);
    deformed->GetPointW()[0] = Vector(5.0, 0.0, 0.0);
    deformed->GetPointW()[1] = Vector(6.0, 0.0, 0.0);
    // The deform cache's own local move by 50 along y is not applied. The expected CACHE points
    // use only the objectMatrix argument.
    deformed->SetMl(MatrixMove(Vector(0.0, 50.0, 0.0)));
    ASSERT_TRUE(sdktest::SetDeformCacheOf(line, deformed));
    // The objectMatrix argument places the points for OBJECT and CACHE. For ORIGIN the test passes
    // the identity to show the object's own matrix is read instead.
    auto lines = [&](Int32 mode, const Matrix& objectMatrix)
    {
        PointLists result;
        LinePointLists(line, result, Matrix(), objectMatrix, false, mode);
        return result;
    };
    ExpectLists(lines(LINE_POINTS_OBJECT, mg), {{mg * Vector(0.0), mg * Vector(1.0, 0.0, 0.0)}},
                "the object");
    ExpectLists(lines(LINE_POINTS_CACHE, mg), {{mg * Vector(5.0, 0.0, 0.0), mg * Vector(6.0, 0.0, 0.0)}},
                "the deform cache, placed with the object's matrix");
    // Even with an identity objectMatrix, the origin is mg.off, which is (0, 0, 7).
    ExpectLists(lines(LINE_POINTS_ORIGIN, Matrix()), {{mg.off}}, "the origin from the object's own matrix");

    // Without a deform cache: the cache's deform cache, else the cache.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(line, nullptr));
    LineObject* cache = LineObject::Alloc(1, 0);
    cache->GetPointW()[0] = Vector(8.0, 0.0, 0.0);
    ASSERT_TRUE(sdktest::SetCacheOf(line, cache));
    // With no deform cache on the object, the plain cache supplies the point (8, 0, 0).
    ExpectLists(lines(LINE_POINTS_CACHE, mg), {{mg * Vector(8.0, 0.0, 0.0)}}, "the cache");
    LineObject* cacheDeformed = LineObject::Alloc(1, 0);
    cacheDeformed->GetPointW()[0] = Vector(9.0, 0.0, 0.0);
    // Once the cache has a deform cache, that one is read in preference to the cache.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, cacheDeformed));
    ExpectLists(lines(LINE_POINTS_CACHE, mg), {{mg * Vector(9.0, 0.0, 0.0)}}, "the cache's deform cache");
    // Modes other than CACHE ignore every cache and read the object's own two points.
    ExpectLists(lines(LINE_POINTS_OBJECT, mg), {{mg * Vector(0.0), mg * Vector(1.0, 0.0, 0.0)}},
                "other modes read the object itself");
}

TEST_F(PointListsTest, MatrixClonesAndTheirDeformCache)
{
    testsupport::BoundParticleService service;
    BaseObject* matrix = Add(Omgmatrix);
    const Matrix mg = MatrixMove(Vector(0.0, 10.0, 0.0));
    matrix->SetMg(mg);
    const Matrix reference = MatrixMove(Vector(1.0, 0.0, 0.0));
    // An object without a MoData tag yields no list at all.
    EXPECT_TRUE(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference).IsEmpty())
        << "no MoData tag";
    MoDataTag* tag = testsupport::AddMoData(matrix, {});
    // A tag with zero clones yields one empty list, unlike the missing tag above.
    tag->SetClones(nullptr, nullptr, 0);
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference), {{}}, "no clones");

    // Clones whose flags are 1, 0, 1, 3, 2: those with bit 1 set, in order.
    BaseObject::Free(tag);
    testsupport::AddMoData(
        matrix, {{Vector(0.0), 1}, {Vector(1.0), 0}, {Vector(2.0), 1}, {Vector(3.0), 3}, {Vector(4.0), 2}});
    // Flags 1, 0, 1, 3, 2: the clones whose flags include the value 1 are 0, 2 and 3. Example:
    // clone 0 at the origin becomes (0, 10, 0) by mg and (-1, 10, 0) after the inverse reference.
    const PlainLists clones = {Placed({Vector(0.0), Vector(2.0), Vector(3.0)}, mg, reference)};
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference), clones,
                "clones 0, 2, 3");
    // The same clone positions must come out whether the tag hands out its own data or copies.
    static_cast<MoDataTag*>(matrix->GetTag(ID_MOTAGDATA))->SetHandsOutCopies(true);
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference), clones,
                "data the caller owns (and releases)");
    static_cast<MoDataTag*>(matrix->GetTag(ID_MOTAGDATA))->SetHandsOutCopies(false);
    // With MoGraph unavailable the tag is still present, so the result is one empty list rather
    // than none.
    sdktest::SetMoGraphLibraryAvailable(false);
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference), {{}},
                "no MoGraph library");
    sdktest::SetMoGraphLibraryAvailable(true);

    // A cache with a deform cache: the first point of every whole group of four.
    std::vector<Vector> ten;
    for (Int32 i = 0; i < 10; ++i)
        ten.emplace_back(Float(i), 0.0, 0.0);
    PolygonObject* cache = testsupport::PointCloud({Vector()});
    ASSERT_TRUE(sdktest::SetCacheOf(matrix, cache));
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, testsupport::PointCloud(ten)));
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference),
                {Placed({ten[0], ten[4]}, mg, reference)}, "10 deformed points give 2");
    // Three points make no whole group, so the list is empty.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, testsupport::PointCloud({ten[0], ten[1], ten[2]})));
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference), {{}},
                "3 give none");
    // A cache without a deform cache does not replace the clones, and the MoData clones are used
    // again.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(cache, nullptr));
    ExpectLists(ExtractPointLists(matrix, SOURCE_MATRIX_POINTS, doc, 0, false, reference), clones,
                "a cache without deform cache: the clones");

    // A kind-3 clone that is a polygon object (a matrix object's deformed cache): all its points,
    // then those of the mode.
    PolygonObject* quad = Insert(MeshFromLists({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}));
    // With SOURCE_MATRIX_POINTS on a polygon object the first list holds every point and the
    // second holds the points of the given mode. Here that mode is the edge midpoints (1,0),
    // (2,1), (1,2), (0,1).
    ExpectLists(
        ExtractPointLists(quad, SOURCE_MATRIX_POINTS, doc, POLYGON_POINTS_EDGE_MIDPOINTS, false, Matrix()),
        {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}}},
        "points, then edge midpoints");
}

// ExtractPointLists takes (object, kind, document, mode, perSegment, reference) and dispatches on
// kind. Each row shows one route or one way to get no list at all.
TEST_F(PointListsTest, ExtractionByKind)
{
    testsupport::BoundParticleService service;
    PolygonObject* quad = Insert(MeshFromLists({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}));
    SplineObject* spline = Insert(MakeSpline({{Vector(1.0), Vector(2.0)}, {Vector(3.0)}}));
    LineObject* line = Insert(LineObject::Alloc(1, 0));
    line->GetPointW()[0] = Vector(4.0);
    BaseObject* emitter = Add(Oemitter);
    struct Case
    {
        const char* name;
        BaseObject* object;
        Int32 kind;
        Int32 mode;
        Bool perSegment;
        PlainLists expected;
    };
    // Kind 0 and kind 4 match no route, and a polygon with mode 0 matches no mode. In all three
    // cases the result is no list, not an empty one.
    const Case cases[] = {
        {"null object", nullptr, SOURCE_SPLINE, 1, false, {}},
        {"kind 0", quad, 0, 1, false, {}},
        {"unknown kind", quad, 4, 1, false, {}},
        {"polygon, mode handed on", quad, SOURCE_POLYGON, POLYGON_POINTS_ORIGIN, false, {{Vector()}}},
        {"polygon, mode 0", quad, SOURCE_POLYGON, 0, false, {}},
        {"spline per segment", spline, SOURCE_SPLINE, 1, true, {{Vector(1.0), Vector(2.0)}, {Vector(3.0)}}},
        {"spline as one list", spline, SOURCE_SPLINE, 1, false, {{Vector(1.0), Vector(2.0), Vector(3.0)}}},
        {"line", line, SOURCE_LINE, 1, true, {{Vector(4.0)}}},
        {"particles of another type", quad, SOURCE_PARTICLES, 1, false, {}},
        {"emitter without particle tag", emitter, SOURCE_PARTICLES, 1, false, {}},
    };
    // The identity reference leaves every expected point in world space, which equals local space
    // for these unmoved objects.
    for (const Case& c : cases)
        ExpectLists(ExtractPointLists(c.object, c.kind, doc, c.mode, c.perSegment, Matrix()), c.expected,
                    c.name);
}

// Only particles flagged VISIBLE count; ALIVE alone does not.
TEST_F(PointListsTest, EmitterParticlesThatAreVisible)
{
    BaseObject* emitter = Add(Oemitter);
    emitter->SetMg(MatrixMove(Vector(100.0, 0.0, 0.0))); // particles are global: not applied
    const Matrix reference = MatrixMove(Vector(0.0, 0.0, 1.0));
    // Neither particle here is VISIBLE, so the tag exists but the result is a single empty list.
    testsupport::AddParticles(emitter,
                              {{Vector(1.0), PARTICLEFLAGS::ALIVE}, {Vector(2.0), PARTICLEFLAGS::NONE}});
    ExpectLists(ExtractPointLists(emitter, SOURCE_PARTICLES, doc, 0, false, reference), {{}},
                "no visible particle");
    // The first particle tag is freed before a new one is added, so the emitter is left with only
    // the second tag.
    BaseTag* first = emitter->GetFirstTag();
    BaseTag::Free(first);
    // Particles at 1 (VISIBLE) and 3 (ALIVE and VISIBLE) qualify, and the one at 2 (ALIVE only)
    // does not.
    testsupport::AddParticles(emitter, {{Vector(1.0), PARTICLEFLAGS::VISIBLE},
                                        {Vector(2.0), PARTICLEFLAGS::ALIVE},
                                        {Vector(3.0), PARTICLEFLAGS::ALIVE | PARTICLEFLAGS::VISIBLE}});
    // Particle positions are already global, so only the inverse reference applies: (1, 1, 1)
    // becomes (1, 1, 0).
    ExpectLists(ExtractPointLists(emitter, SOURCE_PARTICLES, doc, 0, false, reference),
                {{~reference * Vector(1.0), ~reference * Vector(3.0)}},
                "visible particles in the reference space");
    // A singular reference: its inverse counts as the identity, the points stay global.
    ExpectLists(ExtractPointLists(emitter, SOURCE_PARTICLES, doc, 0, false, MatrixScale(Vector(0.0))),
                {{Vector(1.0), Vector(3.0)}}, "singular reference");
}

// The walk takes a group and its following siblings first, then descends. The children of the last
// group visited come before those of earlier ones.
TEST_F(PointListsTest, ParticleGroupsWalkTheirDescendantsSiblingsFirst)
{
    // G (g) with children A (a) and B (b); A has A1 (a1), B has B1 (b1); H (h) follows G.
    ParticleGroupObject* g = testsupport::AddParticleGroup(doc, "G", {Vector(1.0, 0.0, 0.0)});
    ParticleGroupObject* a = testsupport::AddParticleGroup(doc, "A", {Vector(2.0, 0.0, 0.0)}, g);
    ParticleGroupObject* b = testsupport::AddParticleGroup(doc, "B", {Vector(3.0, 0.0, 0.0)}, g);
    testsupport::AddParticleGroup(doc, "A1", {Vector(4.0, 0.0, 0.0), Vector(4.5, 0.0, 0.0)}, a);
    testsupport::AddParticleGroup(doc, "B1", {Vector(5.0, 0.0, 0.0)}, b);
    testsupport::AddParticleGroup(doc, "H", {Vector(6.0, 0.0, 0.0)});
    ParticleSystem* system = ParticleSystem::Find(doc);
    ASSERT_NE(system, nullptr);
    // Per the call's own comment, index 3 is A1's first particle. A1 keeps only its 4.5 particle.
    ASSERT_TRUE(system->KillParticle(3)); // the first particle of A1
    auto xs = [](const BaseArray<Vector>& points)
    {
        std::vector<Float> values;
        for (const Vector& p : points)
            values.push_back(p.x);
        return values;
    };

    BaseArray<Vector> out;
    // No particle service is bound yet, so nothing is collected. The service bound next enables
    // the walk.
    CollectParticlePositions(g, system, out, true);
    EXPECT_TRUE(out.IsEmpty()) << "without the host's particle functions nothing is found";
    testsupport::BoundParticleService service;
    CollectParticlePositions(g, system, out, true);
    // Trace with top = true: G, then its children A and B, then B1 (child of B), then A1. H is G's
    // sibling and is left out because G is the start.
    EXPECT_EQ(xs(out), (std::vector<Float>{1.0, 2.0, 3.0, 5.0, 4.5}))
        << "G, A, B, B1, A1; not H; dead skipped";
    out.Flush();
    CollectParticlePositions(a, system, out, false);
    // Starting at A with top = false, A's later sibling B comes next, then B1 and A1 as before.
    EXPECT_EQ(xs(out), (std::vector<Float>{2.0, 3.0, 5.0, 4.5})) << "A, then B with B1, then A1";
    out.Flush();
    CollectParticlePositions(g, system, out, false);
    // From G with top = false, G's sibling H (6) follows right after G, before any child.
    EXPECT_EQ(xs(out), (std::vector<Float>{1.0, 6.0, 2.0, 3.0, 5.0, 4.5})) << "not at the top: H too";

    // Through ExtractPointLists: a group, its clone (own particles only), particle geometry.
    const Matrix reference = MatrixMove(Vector(0.0, 1.0, 0.0));
    // Maps each expected x into the reference space, which moves y by -1.
    auto atX = [&](std::initializer_list<Float> values)
    {
        std::vector<Vector> points;
        for (Float x : values)
            points.push_back(~reference * Vector(x, 0.0, 0.0));
        return points;
    };
    // From B only B and its child B1 are reached. A comes before B and is not visited.
    ExpectLists(ExtractPointLists(b, SOURCE_PARTICLES, doc, 0, false, reference), {atX({3.0, 5.0})},
                "group B");
    // A clone made without hierarchy has no children, so only its own particle 3 remains.
    auto* clone = static_cast<BaseObject*>(b->GetClone(COPYFLAGS::NO_HIERARCHY));
    ExpectLists(ExtractPointLists(clone, SOURCE_PARTICLES, doc, 0, false, reference), {atX({3.0})},
                "a clone of B");
    BaseObject::Free(clone);
    // No document means no particle system can be looked up, so no list is returned.
    EXPECT_TRUE(ExtractPointLists(b, SOURCE_PARTICLES, nullptr, 0, false, reference).IsEmpty())
        << "no document";
    BaseObject* geometry = Add(Oparticlegeometry);
    // The linked group A yields A and A1, and B is not included, matching the top = true walk from
    // A.
    geometry->GetDataInstance()->SetLink(PARTICLE_GEOMETRY_GROUP, a);
    ExpectLists(ExtractPointLists(geometry, SOURCE_PARTICLES, doc, 0, false, reference), {atX({2.0, 4.5})},
                "geometry linking A");
    // Without a link the first group G is used, and the whole tree under G is walked.
    geometry->GetDataInstance()->SetLink(PARTICLE_GEOMETRY_GROUP, nullptr);
    ExpectLists(ExtractPointLists(geometry, SOURCE_PARTICLES, doc, 0, false, reference),
                {atX({1.0, 2.0, 3.0, 5.0, 4.5})}, "geometry without link: the first group");

    // A particle system without groups, and a document without a particle system.
    BaseDocument* other = BaseDocument::Alloc();
    BaseObject* lone = testsupport::AddObject(other, Oparticlegeometry);
    EXPECT_TRUE(ExtractPointLists(lone, SOURCE_PARTICLES, other, 0, false, reference).IsEmpty())
        << "no system";
    ASSERT_NE(ParticleSystem::Get(other), nullptr);
    EXPECT_TRUE(ExtractPointLists(lone, SOURCE_PARTICLES, other, 0, false, reference).IsEmpty())
        << "no groups";
    BaseDocument::Free(other);
}

// SourcePointLists takes (source, reference object, document, perSegment, settings). Output points
// are in the reference object's space, hence the inverse of its matrix, a move by -10 along z.
TEST_F(PointListsTest, SourcePointListsFlattenTheSource)
{
    BaseObject* reference = Add(Onull);
    reference->SetMg(MatrixMove(Vector(0.0, 0.0, 10.0)));
    BaseObject* null = Add(Onull);
    SplineObject* spline = Insert(MakeSpline({{Vector(1.0), Vector(2.0)}, {Vector(3.0)}}), null);
    Insert(MakeSpline({{Vector(4.0)}}), null);
    BaseContainer settings;
    // SPLINE_SOURCE_OBJECT under POINT_TAG_SPLINE_MODE_ID lets a spline source yield its points.
    // An empty container makes the same spline yield nothing.
    settings.SetInt32(POINT_TAG_SPLINE_MODE_ID, SPLINE_SOURCE_OBJECT);
    const Matrix back = ~reference->GetMg();

    // Nothing found: one empty list, or no list per segment.
    ExpectLists(SourcePointLists(null, reference, doc, false, settings), {{}}, "a null at the top");
    // With perSegment set, a source that yields nothing gives no list instead of one empty list.
    ExpectLists(SourcePointLists(null, reference, doc, true, settings), {}, "a null at the top, per segment");
    // A spline's segments (the clone is placed at the spline's matrix).
    ExpectLists(SourcePointLists(spline, reference, doc, true, settings),
                {{back * Vector(1.0), back * Vector(2.0)}, {back * Vector(3.0)}}, "a spline per segment");
    ExpectLists(SourcePointLists(spline, reference, doc, false, settings),
                {{back * Vector(1.0), back * Vector(2.0), back * Vector(3.0)}}, "a spline as one list");
    // Without a spline source setting the spline object gives nothing; polygon clones never do.
    ExpectLists(SourcePointLists(spline, reference, doc, false, BaseContainer()), {{}}, "no spline source");
    PolygonObject* cube = Insert(testsupport::MakeCube());
    // A polygon source returns one empty list with these settings.
    ExpectLists(SourcePointLists(cube, reference, doc, false, settings), {{}}, "a polygon source");
}

// The holder's point tags link each source and choose its modes. Entries without a matching tag,
// disabled sources and the holder itself add nothing.
TEST_F(PointListsTest, ObjectListPointListsThroughThePointTags)
{
    BaseObject* holder = Add(Onull, nullptr, "holder");
    holder->SetMg(MatrixMove(Vector(0.0, 5.0, 0.0)));
    SplineObject* a = Insert(MakeSpline({{Vector(1.0)}, {Vector(2.0)}}), nullptr, "a");
    PolygonObject* b =
        Insert(MeshFromLists({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}}), nullptr, "b");
    const Matrix back = ~holder->GetMg();
    // MakeTag puts each new tag first on the holder. The final order is a's tag, b's origin tag,
    // then b's all-points tag.
    auto pointTag = [&](BaseList2D* source, Int32 splineMode, Int32 polygonMode)
    {
        BaseTag* tag = holder->MakeTag(POINT_SOURCE_TAG);
        tag->GetDataInstance()->SetLink(POINT_TAG_SOURCE_ID, source);
        tag->GetDataInstance()->SetInt32(POINT_TAG_SPLINE_MODE_ID, splineMode);
        tag->GetDataInstance()->SetInt32(POINT_TAG_POLYGON_MODE_ID, polygonMode);
        return tag;
    };
    // Tags are inserted first: b's second tag (origin) stands before its first (all points).
    pointTag(b, 1, POLYGON_POINTS_ALL);
    pointTag(b, 1, POLYGON_POINTS_ORIGIN);
    BaseTag* aTag = pointTag(a, SPLINE_SOURCE_OBJECT, 1);

    InExcludeData list;
    // Entry flags are 3 for a and 1 for the others. Only a's flags include 2, which appears to
    // control whether its lists are shown.
    list.InsertObject(a, 3);
    list.InsertObject(holder, 1);
    list.InsertObject(b, 1);
    list.GetData(0)->SetBool(ENTRY_MARK_ID, true);
    PointLists drawLists;
    BaseArray<UChar> drawMarks;
    // The 9 placed here is gone afterwards, so the marks array is replaced, not appended to.
    drawMarks.Append(9);
    // Worked result with holder at y = 5: a's two segments become (1, -4, 1) and (2, -3, 2). b's
    // first tag on the holder is the origin tag, giving (0, -5, 0).
    const PointLists result = ObjectListPointLists(&list, holder, doc, true, &drawLists, &drawMarks);
    ExpectLists(result, {{back * Vector(1.0)}, {back * Vector(2.0)}, {back * Vector()}},
                "a per segment, the holder skipped, b's origin from its first tag");
    EXPECT_EQ(aTag->GetDataInstance()->GetInt32(SOURCE_KIND_ID), SOURCE_SPLINE)
        << "the kind is written into the tag";
    ExpectLists(drawLists, {{back * Vector(1.0)}, {back * Vector(2.0)}}, "only a is shown (flag 2)");
    // One mark per drawn list, both 1.
    EXPECT_EQ(std::vector<UChar>(drawMarks.begin(), drawMarks.end()), (std::vector<UChar>{1, 1}));

    // Without perSegment, each usable entry gives one list, and a's two segments are joined.
    ExpectLists(ObjectListPointLists(&list, holder, doc, false, nullptr, nullptr),
                {{back * Vector(1.0), back * Vector(2.0)}, {back * Vector()}}, "one list per entry");
    // Unusable entries: disabled, without a tag, or not a source.
    a->SetDeformMode(false);
    list.SetFlags(2, 2);
    // With a disabled and b's flags set to 2, no entry yields points. The draw lists and marks are
    // emptied too rather than kept from the previous call.
    EXPECT_TRUE(ObjectListPointLists(&list, holder, doc, false, &drawLists, &drawMarks).IsEmpty());
    EXPECT_TRUE(drawLists.IsEmpty());
    EXPECT_TRUE(drawMarks.IsEmpty());
    EXPECT_TRUE(ObjectListPointLists(nullptr, holder, doc, false, nullptr, nullptr).IsEmpty());
}

TEST_F(PointListsTest, FindPointObjectSearchesCachesThenChildren)
{
    // Clears any allocation failure left armed, so the searches below run normally.
    sdktest::FailAllocations(0);
    BaseObject* null = Add(Onull, nullptr, "null");
    PolygonObject* inNull = Insert(testsupport::PointCloud({Vector()}), null, "in null");
    // A null is not a point object itself, so its child point cloud is returned.
    EXPECT_EQ(FindPointObject(null), inNull);
    EXPECT_EQ(FindPointObject(nullptr), nullptr);
    inNull->SetBit(POINT_OBJECT_SKIP_BIT);
    EXPECT_EQ(FindPointObject(null), nullptr) << "bit 0x200 keeps it out";
    inNull->DelBit(POINT_OBJECT_SKIP_BIT);

    // A generator whose cache is a null holding a polygon object: that object, not the child.
    BaseObject* generator = Add(Onull, nullptr, "generator");
    PolygonObject* child = Insert(testsupport::PointCloud({Vector()}), generator, "child");
    BaseObject* cacheNull = BaseObject::Alloc(Onull);
    PolygonObject* cached = testsupport::PointCloud({Vector()});
    cached->InsertUnder(cacheNull);
    ASSERT_TRUE(sdktest::SetCacheOf(generator, cacheNull));
    EXPECT_EQ(FindPointObject(generator), cached);
    // A cache without point object: the children are searched; the generator itself never counts.
    cached->Remove();
    PolygonObject::Free(cached);
    EXPECT_EQ(FindPointObject(generator), child);
    child->Remove();
    PolygonObject::Free(child);
    // Without child or cached point object the result is null. The null generator is never
    // returned itself.
    EXPECT_EQ(FindPointObject(generator), nullptr);
    // A point object with a deform cache: the deform cache.
    PolygonObject* deformed = testsupport::PointCloud({Vector()});
    // A point object that has a deform cache is answered by that deform cache, not by itself.
    ASSERT_TRUE(sdktest::SetDeformCacheOf(inNull, deformed));
    EXPECT_EQ(FindPointObject(null), deformed);
}
