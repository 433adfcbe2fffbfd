// Ray tests against polygon objects: the collider against a plain loop over every triangle.
#include "large_meshes.h"
#include "mesh_fixtures.h"
#include "test_support.h"

#include <cmath>
#include <limits>
#include <random>

using testsupport::MeshFromLists;

namespace
{

// One triangle hit by a ray: ray parameter, polygon and triangle (0 for a, b, c; 1 for a, c, d).
struct LoopHit
{
    Float t;
    Int32 face;
    Int32 triangle;
    Bool backface;
};

// Every triangle that origin + t * direction meets for t in (1e-9, length / |direction|], by the
// Moeller-Trumbore test over all triangles, a hit counting when every barycentric coordinate is at
// least -tolerance (a negative tolerance asks for a hit inside by that margin).
std::vector<LoopHit> LoopHits(const PolygonObject* mesh, const Vector& origin, const Vector& direction,
                              Float length, Float tolerance)
{
    std::vector<LoopHit> hits;
    const Vector* points = mesh->GetPointR();
    const Float limit = length / std::sqrt(Dot(direction, direction));
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
    {
        const CPolygon& p = mesh->GetPolygonR()[i];
        for (Int32 half = 0; half < (p.c == p.d ? 1 : 2); ++half)
        {
            const Vector& a = points[p.a];
            const Vector& b = points[half ? p.c : p.b];
            const Vector& c = points[half ? p.d : p.c];
            const Vector e1 = b - a, e2 = c - a;
            const Vector pv = Cross(direction, e2);
            const Float det = Dot(e1, pv);
            if (det == 0.0)
                continue;
            const Vector tv = origin - a;
            const Float u = Dot(tv, pv) / det;
            const Vector qv = Cross(tv, e1);
            const Float v = Dot(direction, qv) / det;
            const Float t = Dot(e2, qv) / det;
            if (u >= -tolerance && v >= -tolerance && u + v <= 1.0 + tolerance && t > 1e-9 && t <= limit)
                hits.push_back({t, i, half, Dot(Cross(e1, e2), direction) > 0.0});
        }
    }
    return hits;
}

Float NearestT(const std::vector<LoopHit>& hits)
{
    Float t = std::numeric_limits<Float>::infinity();
    for (const LoopHit& h : hits)
        t = std::min(t, h.t);
    return t;
}

// Casts one ray through collider and checks it against the loop: a ray that passes well inside
// some triangle must hit, one that passes well outside every triangle must miss, and a hit must be
// the nearest (within rounding) and lie on the triangle it names. Rays that only graze an edge may
// hit the polygon or its neighbour. True when the collider hit.
Bool ExpectAgreesWithLoop(GeRayCollider* collider, const PolygonObject* mesh, const Vector& origin,
                          const Vector& direction, const std::string& what, Float length = RAY_TEST_DISTANCE)
{
    const std::vector<LoopHit> sure = LoopHits(mesh, origin, direction, length, -1e-6);
    const std::vector<LoopHit> possible = LoopHits(mesh, origin, direction, length, 1e-6);
    const Bool hit = collider->Intersect(origin, direction, length);
    EXPECT_EQ(collider->GetIntersectionCount(), hit ? 1 : 0) << what;
    if (!sure.empty())
    {
        EXPECT_TRUE(hit) << what << ": passes inside polygon " << sure[0].face;
    }
    if (possible.empty())
    {
        EXPECT_FALSE(hit) << what << ": passes outside every polygon";
    }
    if (!hit)
        return false;
    GeRayColResult result;
    EXPECT_TRUE(collider->GetNearestIntersection(&result)) << what;
    const Float dirLength = std::sqrt(Dot(direction, direction));
    const Float t = result.distance / dirLength;
    const Float slack = 1e-7 * (1.0 + t);
    EXPECT_LE(t, NearestT(sure) + slack) << what;
    EXPECT_GE(t, NearestT(possible) - slack) << what;
    Bool onNamedTriangle = false;
    for (const LoopHit& h : possible)
    {
        if (h.face == result.face_id && h.triangle == result.tri_face_id && std::abs(h.t - t) <= slack)
        {
            onNamedTriangle = true;
            EXPECT_EQ(result.backface, h.backface) << what;
        }
    }
    EXPECT_TRUE(onNamedTriangle) << what << ": polygon " << result.face_id << " triangle "
                                 << result.tri_face_id << " at t " << t;
    const Vector expected = origin + direction * t;
    EXPECT_NEAR(result.hitpos.x, expected.x, slack * dirLength) << what;
    EXPECT_NEAR(result.hitpos.y, expected.y, slack * dirLength) << what;
    EXPECT_NEAR(result.hitpos.z, expected.z, slack * dirLength) << what;
    return true;
}

Vector RandomUnit(std::mt19937& random)
{
    std::normal_distribution<Float> normal;
    for (;;)
    {
        const Vector v(normal(random), normal(random), normal(random));
        const Float length = std::sqrt(Dot(v, v));
        if (length > 1e-3)
            return v * (1.0 / length);
    }
}

Vector Unit(const Vector& v)
{
    return v * (1.0 / std::sqrt(Dot(v, v)));
}

// Random polygons over random points in a box of half-size 10: quadrangles (also non-planar and
// bow-tied), triangles, and some with repeated corners.
PolygonObject* RandomSoup(std::mt19937& random, Int32 pointCount, Int32 polygonCount)
{
    std::uniform_real_distribution<Float> coordinate(-10.0, 10.0);
    std::vector<Vector> points;
    for (Int32 i = 0; i < pointCount; ++i)
        points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    std::vector<std::vector<Int32>> polygons;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        std::vector<Int32> corners;
        for (Int32 k = 0; k < 4; ++k)
            corners.push_back(Int32(random() % UInt32(pointCount)));
        if (random() % 3 == 0)
            corners.pop_back();
        polygons.push_back(corners);
    }
    return MeshFromLists(points, polygons);
}

class RayColliderTest : public testsupport::SdkTest
{
protected:
    void TearDown() override
    {
        GeRayCollider::Free(collider);
        for (PolygonObject* mesh : meshes)
            PolygonObject::Free(mesh);
        SdkTest::TearDown();
    }
    // A collider built over mesh (kept until the test ends), reading it in place or from copies.
    GeRayCollider* Build(PolygonObject* mesh, Bool inPlace = false)
    {
        meshes.push_back(mesh);
        GeRayCollider::Free(collider);
        collider = GeRayCollider::Alloc();
        EXPECT_NE(collider, nullptr);
        EXPECT_TRUE(collider && (inPlace ? collider->InitInPlace(mesh) : collider->Init(mesh)));
        return collider;
    }

    GeRayCollider* collider = nullptr;
    std::vector<PolygonObject*> meshes;
};

} // namespace

TEST_F(RayColliderTest, RandomRaysAgreeWithTheLoopOverAllTriangles)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<Float> unit(0.0, 1.0), wide(-20.0, 20.0);
    for (Int32 round = 0; round < 12; ++round)
    {
        PolygonObject* mesh = round % 3 == 0   ? testsupport::HillsQuadGrid(12 + round, 9)
                              : round % 3 == 1 ? RandomSoup(random, 40, 60)
                                               : testsupport::FlatQuadGrid(7, 5 + round);
        Build(mesh, round % 2 == 1);
        const Vector* points = mesh->GetPointR();
        for (Int32 ray = 0; ray < 400; ++ray)
        {
            const Vector origin(wide(random), wide(random), wide(random));
            Vector direction = RandomUnit(random);
            if (ray % 2 == 1)
            {
                // Aimed at a point inside a random triangle, sometimes with a non-unit direction.
                const CPolygon& p = mesh->GetPolygonR()[random() % UInt32(mesh->GetPolygonCount())];
                Float u = unit(random), v = unit(random);
                if (u + v > 1.0)
                {
                    u = 1.0 - u;
                    v = 1.0 - v;
                }
                const Vector target =
                    points[p.a] + (points[p.b] - points[p.a]) * u + (points[p.c] - points[p.a]) * v;
                direction = (target - origin) * (ray % 4 == 1 ? 1.0 : 0.37);
            }
            const std::string what = "round " + std::to_string(round) + " ray " + std::to_string(ray);
            ExpectAgreesWithLoop(collider, mesh, origin, direction, what);
            if (HasFailure())
                return;
        }
    }
}

// Rays aimed exactly at points and at shared and border edges, from a camera above and from
// glancing angles: each must hit one of the polygons there, never pass between them.
TEST_F(RayColliderTest, RaysAtPointsAndEdgesNeverSlipBetweenPolygons)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<Float> unit(0.0, 1.0);
    PolygonObject* grids[] = {
        testsupport::FlatQuadGrid(6, 5), testsupport::HillsQuadGrid(8, 7),
        testsupport::QuadGridMesh(5, 5, [](Int32 x, Int32 y) { return 0.1 * x * x - 0.3 * y; })};
    for (PolygonObject* mesh : grids)
    {
        Build(mesh);
        const Vector* points = mesh->GetPointR();
        for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
        {
            const CPolygon& p = mesh->GetPolygonR()[i];
            const Int32 corners[4] = {p.a, p.b, p.c, p.d};
            for (Int32 k = 0; k < 4; ++k)
            {
                const Vector& a = points[corners[k]];
                const Vector& b = points[corners[(k + 1) % 4]];
                // The corner, the middle of the side, a random point of it, and the quadrangle's
                // diagonal (the edge between its two triangles).
                const Vector targets[] = {a, (a + b) * 0.5, a + (b - a) * unit(random),
                                          points[p.a] + (points[p.c] - points[p.a]) * unit(random)};
                for (const Vector& target : targets)
                {
                    const Vector above =
                        target + Vector(unit(random) * 6.0 - 3.0, unit(random) * 6.0 - 3.0, 40.0);
                    const Vector glancing = target + Vector(unit(random) * 30.0 - 15.0, 25.0, 4.0);
                    for (const Vector& origin : {above, glancing})
                    {
                        const Vector direction = Unit(target - origin);
                        const std::string what =
                            "polygon " + std::to_string(i) + " side " + std::to_string(k);
                        ASSERT_TRUE(collider->Intersect(origin, direction, RAY_TEST_DISTANCE)) << what;
                        GeRayColResult result;
                        ASSERT_TRUE(collider->GetNearestIntersection(&result));
                        EXPECT_LE(result.distance, std::sqrt(Dot(target - origin, target - origin)) + 1e-9)
                            << what;
                        ExpectAgreesWithLoop(collider, mesh, origin, direction, what);
                    }
                }
            }
            if (HasFailure())
                return;
        }
    }
}

// A flat quadrangle with a second one folded up along its side x = 1.
TEST_F(RayColliderTest, RayInAPolygonsPlaneMissesItAndHitsTheFoldedNeighbourAtTheEdge)
{
    Build(MeshFromLists({Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0), Vector(2, 0, 1),
                         Vector(2, 1, 1)},
                        {{0, 1, 2, 3}, {1, 4, 5, 2}}));
    // Along the flat polygon, in its plane, onto the shared edge.
    for (const Float y : {0.0, 0.25, 0.5, 1.0})
    {
        ASSERT_TRUE(collider->Intersect(Vector(-1, y, 0), Vector(1, 0, 0), RAY_TEST_DISTANCE)) << y;
        GeRayColResult result;
        ASSERT_TRUE(collider->GetNearestIntersection(&result));
        EXPECT_EQ(result.face_id, 1) << y;
        EXPECT_NEAR(result.distance, 2.0, 1e-12) << y;
    }
    // Along the shared edge itself: both polygons hold the ray in their planes, so it grazes them.
    EXPECT_FALSE(collider->Intersect(Vector(1, -1, 0), Vector(0, 1, 0), RAY_TEST_DISTANCE));
    // Through the shared edge from above: one of the two.
    ASSERT_TRUE(collider->Intersect(Vector(1, 0.5, 5), Vector(0, 0, -1), RAY_TEST_DISTANCE));
    GeRayColResult result;
    ASSERT_TRUE(collider->GetNearestIntersection(&result));
    EXPECT_TRUE(result.face_id == 0 || result.face_id == 1);
    EXPECT_NEAR(result.distance, 5.0, 1e-12);
}

TEST_F(RayColliderTest, FaceIdsTrianglesBackfacesAndDistances)
{
    // Polygon 0 a triangle, polygon 1 a quadrangle (normals +z), polygon 2 a quadrangle facing -z.
    Build(MeshFromLists({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(2, 0, 0), Vector(3, 0, 0),
                         Vector(3, 1, 0), Vector(2, 1, 0), Vector(5, 0, 0), Vector(5, 1, 0), Vector(6, 1, 0),
                         Vector(6, 0, 0)},
                        {{0, 1, 2}, {3, 4, 5, 6}, {7, 8, 9, 10}}));
    struct Case
    {
        Vector origin, direction;
        Int32 face, triangle;
        Bool backface;
        Float distance;
    };
    const Case cases[] = {
        {Vector(0.2, 0.2, 3), Vector(0, 0, -1), 0, 0, false, 3.0},
        {Vector(0.2, 0.2, -3), Vector(0, 0, 2), 0, 0, true, 3.0},  // from below, direction of length 2
        {Vector(2.8, 0.2, 1), Vector(0, 0, -1), 1, 0, false, 1.0}, // below the diagonal 3-5: (a, b, c)
        {Vector(2.2, 0.8, 1), Vector(0, 0, -1), 1, 1, false, 1.0}, // above it: (a, c, d)
        {Vector(5.5, 0.2, 1), Vector(0, 0, -0.5), 2, 1, true, 1.0},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(collider->Intersect(c.origin, c.direction, RAY_TEST_DISTANCE)) << c.face;
        GeRayColResult result;
        ASSERT_TRUE(collider->GetNearestIntersection(&result));
        EXPECT_EQ(result.face_id, c.face);
        EXPECT_EQ(result.tri_face_id, c.triangle) << c.face;
        EXPECT_EQ(result.backface, c.backface) << c.face;
        EXPECT_NEAR(result.distance, c.distance, 1e-12) << c.face;
        EXPECT_NEAR(result.hitpos.z, 0.0, 1e-12) << c.face;
        EXPECT_NEAR(result.hitpos.x, c.origin.x, 1e-12) << c.face;
    }
}

TEST_F(RayColliderTest, NearestHitPastEpsilonWithinLength)
{
    // Two parallel quadrangles at z = 0 (polygon 1) and z = 2 (polygon 0).
    Build(MeshFromLists({Vector(0, 0, 2), Vector(1, 0, 2), Vector(1, 1, 2), Vector(0, 1, 2), Vector(0, 0, 0),
                         Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)},
                        {{0, 1, 2, 3}, {4, 5, 6, 7}}));
    GeRayColResult result;
    ASSERT_TRUE(collider->Intersect(Vector(0.5, 0.5, 5), Vector(0, 0, -1), RAY_TEST_DISTANCE));
    ASSERT_TRUE(collider->GetNearestIntersection(&result));
    EXPECT_EQ(result.face_id, 0) << "the nearer of two";
    ASSERT_TRUE(collider->Intersect(Vector(0.5, 0.5, 2), Vector(0, 0, -1), RAY_TEST_DISTANCE));
    ASSERT_TRUE(collider->GetNearestIntersection(&result));
    EXPECT_EQ(result.face_id, 1) << "a ray starting on a polygon does not hit it";
    EXPECT_NEAR(result.distance, 2.0, 1e-12);
    EXPECT_TRUE(collider->Intersect(Vector(0.5, 0.5, 5), Vector(0, 0, -1), 3.0))
        << "a hit at the length counts";
    EXPECT_FALSE(collider->Intersect(Vector(0.5, 0.5, 5), Vector(0, 0, -1), 2.5)) << "one beyond it does not";
    EXPECT_FALSE(collider->Intersect(Vector(0.5, 0.5, 5), Vector(0, 0, 1), RAY_TEST_DISTANCE)) << "behind";

    // Hits up to t = 1e-9 (in units of the direction) do not count, the first one past it does.
    // With a direction of length 1e9 a height h gives t = h * 1e-9, exactly 1e-9 at h = 1.
    const struct
    {
        Float height; // above polygon 0
        Int32 face;
    } near[] = {{0.5, 1}, {1.0, 1}, {1.5, 0}, {2.0, 0}};
    for (const auto& c : near)
    {
        ASSERT_TRUE(
            collider->Intersect(Vector(0.25, 0.25, 2 + c.height), Vector(0, 0, -1e9), RAY_TEST_DISTANCE))
            << c.height;
        ASSERT_TRUE(collider->GetNearestIntersection(&result));
        EXPECT_EQ(result.face_id, c.face) << "height " << c.height;
    }
}

TEST_F(RayColliderTest, EqualDistancesGoToTheLowerPolygonThenTriangle)
{
    // Rays straight down from z = 4 onto polygons in z = 0 with dyadic corners, so that every hit
    // distance is exactly 4 and ties are exact. Nested triangles are listed both ways round, so
    // the answer cannot follow the order in which the hierarchy meets them.
    struct Case
    {
        const char* name;
        std::vector<Vector> points;
        std::vector<std::vector<Int32>> polygons;
        Vector at;
        Int32 face, triangle;
    };
    const std::vector<Vector> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<Vector> nested = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {2, 0, 0}, {2, 2, 0}};
    const Case cases[] = {
        {"two copies of a square, below the diagonal",
         square,
         {{0, 1, 2, 3}, {0, 1, 2, 3}},
         {0.75, 0.25, 4},
         0,
         0},
        {"two copies of a square, above the diagonal",
         square,
         {{0, 1, 2, 3}, {0, 1, 2, 3}},
         {0.25, 0.75, 4},
         0,
         1},
        {"on the diagonal of two copies", square, {{0, 1, 2, 3}, {0, 1, 2, 3}}, {0.5, 0.5, 4}, 0, 0},
        {"the large triangle first", nested, {{0, 1, 2}, {0, 3, 4}}, {1.5, 0.5, 4}, 0, 0},
        {"the small triangle first", nested, {{0, 3, 4}, {0, 1, 2}}, {1.5, 0.5, 4}, 0, 0},
    };
    for (const Case& c : cases)
    {
        Build(MeshFromLists(c.points, c.polygons));
        ASSERT_TRUE(collider->Intersect(c.at, Vector(0, 0, -1), RAY_TEST_DISTANCE)) << c.name;
        GeRayColResult result;
        ASSERT_TRUE(collider->GetNearestIntersection(&result)) << c.name;
        EXPECT_EQ(result.face_id, c.face) << c.name;
        EXPECT_EQ(result.tri_face_id, c.triangle) << c.name;
        EXPECT_EQ(result.distance, 4.0) << c.name;
    }
}

TEST_F(RayColliderTest, MissesAndBadRaysLeaveTheResultUntouched)
{
    Build(testsupport::FlatQuadGrid(2, 2));
    const Float nan = std::numeric_limits<Float>::quiet_NaN(), inf = std::numeric_limits<Float>::infinity();
    struct Case
    {
        const char* name;
        Vector origin, direction;
        Float length;
    };
    const Case cases[] = {
        {"miss", Vector(5, 5, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE},
        {"zero direction", Vector(0.5, 0.5, 1), Vector(0, 0, 0), RAY_TEST_DISTANCE},
        {"not-a-number direction", Vector(0.5, 0.5, 1), Vector(0, nan, -1), RAY_TEST_DISTANCE},
        {"infinite direction", Vector(0.5, 0.5, 1), Vector(0, 0, -inf), RAY_TEST_DISTANCE},
        {"not-a-number origin", Vector(nan, 0.5, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE},
        {"zero length", Vector(0.5, 0.5, 1), Vector(0, 0, -1), 0.0},
        {"negative length", Vector(0.5, 0.5, 1), Vector(0, 0, -1), -4.0},
        {"not-a-number length", Vector(0.5, 0.5, 1), Vector(0, 0, -1), nan},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(collider->Intersect(Vector(0.5, 0.5, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE)) << c.name;
        EXPECT_FALSE(collider->Intersect(c.origin, c.direction, c.length)) << c.name;
        EXPECT_EQ(collider->GetIntersectionCount(), 0) << c.name;
        GeRayColResult result;
        result.face_id = 77;
        result.distance = -3.0;
        EXPECT_FALSE(collider->GetNearestIntersection(&result)) << c.name;
        EXPECT_EQ(result.face_id, 77) << c.name;
        EXPECT_EQ(result.distance, -3.0) << c.name;
    }
    EXPECT_FALSE(collider->GetNearestIntersection(nullptr));
}

TEST_F(RayColliderTest, InitCopiesTheObjectAndRefusesWhatIsNoMesh)
{
    PolygonObject* mesh = testsupport::FlatQuadGrid(1, 1);
    Build(mesh);
    mesh->GetPointW()[0] = Vector(0, 0, 50);
    ASSERT_TRUE(mesh->ResizeObject(4, 0));
    EXPECT_TRUE(collider->Intersect(Vector(0.1, 0.1, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE))
        << "the collider keeps the polygons it was built from";

    PolygonObject* bad = MeshFromLists({Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0)}, {{0, 1, 2}});
    meshes.push_back(bad);
    bad->GetPolygonW()[0].c = 3;
    EXPECT_FALSE(collider->Init(bad)) << "a corner outside the points";
    EXPECT_FALSE(collider->Intersect(Vector(0.1, 0.1, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE));
    bad->GetPolygonW()[0].c = -1;
    EXPECT_FALSE(collider->Init(bad)) << "a negative corner";
    EXPECT_FALSE(collider->InitInPlace(bad)) << "a negative corner, in place";
    EXPECT_FALSE(collider->Init(nullptr));
    EXPECT_FALSE(collider->InitInPlace(nullptr));
    BaseObject* null = BaseObject::Alloc(Onull);
    EXPECT_FALSE(collider->Init(null));
    EXPECT_FALSE(collider->InitInPlace(null));
    BaseObject::Free(null);
    PolygonObject* empty = PolygonObject::Alloc(0, 0);
    meshes.push_back(empty);
    EXPECT_TRUE(collider->Init(empty));
    EXPECT_FALSE(collider->Intersect(Vector(0.1, 0.1, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE));
    EXPECT_TRUE(collider->InitInPlace(empty));
    EXPECT_FALSE(collider->Intersect(Vector(0.1, 0.1, 1), Vector(0, 0, -1), RAY_TEST_DISTANCE));
}

TEST_F(RayColliderTest, MissingLibraryGivesNoCollider)
{
    sdktest::SetRayColliderLibraryAvailable(false);
    EXPECT_EQ(GeRayCollider::Alloc(), nullptr);
    sdktest::SetRayColliderLibraryAvailable(true);
    GeRayCollider* available = GeRayCollider::Alloc();
    EXPECT_NE(available, nullptr);
    GeRayCollider::Free(available);
    EXPECT_EQ(available, nullptr);
    sdktest::SetRayColliderLibraryAvailable(false); // the fixture's tear-down switches it back
}
