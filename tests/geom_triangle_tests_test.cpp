#include "geom_fixtures.h"

using namespace wireloom::geom;
using namespace geomtest;

namespace
{
const Vector A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
} // namespace

TEST(GeomTriangleTests, LineAndRayAgainstTriangle)
{
    Vector point(9, 9, 9);
    Vector2d coordinates(9, 9);
    EXPECT_TRUE(LineTriangleIntersection(Vector(0.25, 0.25, 5), Vector(0, 0, -1), A, B, C, point,
                                         &coordinates, 1e-6));
    EXPECT_EQ(point, Vector(0.25, 0.25, 0));
    EXPECT_EQ(coordinates, Vector2d(0.25, 0.25));

    // Below the triangle, looking away: the ray misses where the line hits.
    EXPECT_TRUE(
        LineTriangleIntersection(Vector(0.25, 0.25, -5), Vector(0, 0, -1), A, B, C, point, nullptr, 1e-6));
    EXPECT_FALSE(
        RayTriangleIntersection(Vector(0.25, 0.25, -5), Vector(0, 0, -1), A, B, C, point, nullptr, 1e-6));
    EXPECT_TRUE(
        RayTriangleIntersection(Vector(0.25, 0.25, -5), Vector(0, 0, 1), A, B, C, point, nullptr, 1e-6));

    // x is the coefficient of C - A, y that of B - A; outside the triangle the plane point stays written.
    point = Vector(9, 9, 9);
    EXPECT_FALSE(
        LineTriangleIntersection(Vector(0.8, 0.6, 1), Vector(0, 0, 1), A, B, C, point, &coordinates, 1e-6));
    EXPECT_EQ(point, Vector(0.8, 0.6, 0));
    ExpectNear2(coordinates, Vector2d(0.6, 0.8), 1e-15);

    // A line parallel to the plane, and triangles with collinear or coinciding corners, never hit.
    point = Vector(9, 9, 9);
    EXPECT_FALSE(
        LineTriangleIntersection(Vector(0.2, 0.2, 1), Vector(1, 0, 0), A, B, C, point, nullptr, 1e-6));
    EXPECT_EQ(point, Vector(9, 9, 9));
    EXPECT_FALSE(LineTriangleIntersection(Vector(0.5, 0, 1), Vector(0, 0, -1), A, B, Vector(2, 0, 0), point,
                                          nullptr, 1e-6));
    EXPECT_FALSE(
        LineTriangleIntersection(Vector(0, 0.5, 1), Vector(0, 1, -1), A, A, C, point, nullptr, 1e-6));
}

TEST(GeomTriangleTests, LineAndRayAgainstQuad)
{
    const Vector a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    struct Case
    {
        Vector from;
        Bool hits;
    };
    const Case cases[] = {
        {Vector(0.9, 0.2, 3), true}, // through the triangle (a, b, c)
        {Vector(0.2, 0.9, 3), true}, // through the triangle (a, c, d)
        {Vector(1.2, 0.5, 3), false},
    };
    for (const Case& k : cases)
    {
        Vector point(9, 9, 9);
        EXPECT_EQ(LineQuadIntersection(k.from, Vector(0, 0, -1), a, b, c, d, point, 1e-6), k.hits)
            << Text(k.from);
        if (k.hits)
        {
            EXPECT_EQ(point, Vector(k.from.x, k.from.y, 0));
        }
        EXPECT_EQ(RayQuadIntersection(k.from, Vector(0, 0, -1), a, b, c, d, point, 1e-6), k.hits)
            << Text(k.from);
        EXPECT_FALSE(RayQuadIntersection(k.from, Vector(0, 0, 1), a, b, c, d, point, 1e-6)) << Text(k.from);
    }
}

TEST(GeomTriangleTests, SegmentTriangleIntersection)
{
    struct Case
    {
        const char* name;
        Vector p0, p1;
        Bool hits;
        Vector point;
    };
    const Case cases[] = {
        {"through the middle", Vector(0.25, 0.25, 1), Vector(0.25, 0.25, -1), true, Vector(0.25, 0.25, 0)},
        {"upwards", Vector(0.25, 0.25, -1), Vector(0.25, 0.25, 3), true, Vector(0.25, 0.25, 0)},
        {"short of the plane", Vector(0.25, 0.25, 1), Vector(0.25, 0.25, 0.5), false, Vector()},
        {"through the edge point (0.5, 0.5)", Vector(0.5, 0.5, 1), Vector(0.5, 0.5, -1), true,
         Vector(0.5, 0.5, 0)},
        {"through the vertex B", Vector(1, 0, 1), Vector(1, 0, -1), true, Vector(1, 0, 0)},
        {"slanted, mostly along x", Vector(-3.75, 0.25, 1), Vector(4.25, 0.25, -1), true,
         Vector(0.25, 0.25, 0)},
        {"beside the triangle", Vector(0.75, 0.75, 1), Vector(0.75, 0.75, -1), false, Vector()},
        {"ending on the plane", Vector(0.25, 0.25, 1), Vector(0.25, 0.25, 0), true, Vector(0.25, 0.25, 0)},
    };
    for (const Case& c : cases)
    {
        Vector point(9, 9, 9), bary(9, 9, 9);
        EXPECT_EQ(SegmentTriangleIntersection(c.p0, c.p1, A, B, C, point, &bary, 1e-9), c.hits) << c.name;
        if (!c.hits)
            continue;
        ExpectNear(point, c.point, 1e-15);
        // Independent check: the barycentric coordinates rebuild the point.
        ExpectNear(A * bary.x + B * bary.y + C * bary.z, c.point, 1e-15);
        EXPECT_NEAR(bary.x + bary.y + bary.z, 1.0, 1e-15);
    }
    Vector point;
    // Just beside each edge, by 2e-10 (4e-10 for B-C) in the barycentric coordinate across it, which
    // the tolerance of 1e-9 would admit: the sheared areas differ in sign, so the segment misses.
    // Looking down and up sees the triangle from either side, which flips the signs of the areas.
    const Float e = 2e-10;
    for (const Vector& beside : {Vector(0.5 + e, 0.5 + e, 0), Vector(-e, 0.5, 0), Vector(0.5, -e, 0)})
    {
        for (const Vector& up : {Vector(0, 0, 1), Vector(0, 0, -1)})
            EXPECT_FALSE(SegmentTriangleIntersection(beside + up, beside - up, A, B, C, point, nullptr, 1e-9))
                << Text(beside) << " " << up.z;
    }
    // t = 0.5 for the segment from z = 1 to z = -1: the point is halfway.
    EXPECT_TRUE(SegmentTriangleIntersection(Vector(0.25, 0.25, 1), Vector(0.25, 0.25, -1), A, B, C, point,
                                            nullptr, 1e-9));
    EXPECT_EQ(point, Vector(0.25, 0.25, 0));
    // A degenerate triangle never hits.
    EXPECT_FALSE(SegmentTriangleIntersection(Vector(0.5, 0, 1), Vector(0.5, 0, -1), A, B, Vector(2, 0, 0),
                                             point, nullptr, 1e-6));
}

// A segment of length 0 has no direction: a point 5 units in front of the triangle, or in it, does
// not hit.
TEST(GeomTriangleTests, SegmentOfLengthZeroNeverHits)
{
    const Vector d(0, 0, 0), e(0, 1, 0), f(0, 0, 1); // in the plane x = 0
    const Vector points[] = {Vector(5, 0.25, 0.25), Vector(-5, 0.25, 0.25), Vector(0, 0.25, 0.25)};
    for (const Vector& p : points)
    {
        Vector point(9, 9, 9);
        EXPECT_FALSE(SegmentTriangleIntersection(p, p, d, e, f, point, nullptr, 1e-6)) << Text(p);
        EXPECT_EQ(point, Vector(9, 9, 9));
    }
    EXPECT_FALSE(TriangleEdgesHitTriangle(Vector(5, 0.25, 0.25), Vector(5, 0.25, 0.25), Vector(5, 0.25, 0.25),
                                          d, e, f, 1e-6));
}

// Brute force: the watertight test agrees with the line test restricted to the segment, away from
// the triangle's edges.
TEST(GeomTriangleTests, SegmentTestAgreesWithLineTest)
{
    const Vector a(0.3, -0.2, 0.1), b(1.7, 0.4, -0.5), c(-0.4, 1.3, 0.8);
    Sequence random(11);
    int hits = 0;
    for (int k = 0; k < 1000; ++k)
    {
        const Vector p0(random.Between(-2, 2), random.Between(-2, 2), random.Between(-2, 2));
        const Vector p1(random.Between(-2, 2), random.Between(-2, 2), random.Between(-2, 2));
        Vector linePoint;
        Vector2d xy;
        const Bool lineHit = LineTriangleIntersection(p0, p1 - p0, a, b, c, linePoint, &xy, 1e-12);
        // Skip the cases within rounding of an edge or of an end of the segment.
        const Float edgeMargin = std::min({xy.x, xy.y, 1.0 - xy.x - xy.y});
        const Float t = Dot(linePoint - p0, p1 - p0) / (p1 - p0).GetSquaredLength();
        if (std::fabs(edgeMargin) < 1e-6 || std::fabs(t) < 1e-6 || std::fabs(t - 1) < 1e-6)
            continue;
        const Bool expected = lineHit && t >= 0 && t <= 1;
        Vector point;
        EXPECT_EQ(SegmentTriangleIntersection(p0, p1, a, b, c, point, nullptr, 0.0), expected) << k;
        if (expected)
        {
            ExpectNear(point, linePoint, 1e-9);
            ++hits;
        }
    }
    EXPECT_GT(hits, 20);
}

TEST(GeomTriangleTests, ShearedTriangleTest)
{
    // Looking down z from (0.25, 0.25, 1) with no shear: t is the height above the plane, negated
    // by Sz = -1 for a downward look.
    Vector bary;
    Float t = 9;
    EXPECT_TRUE(ShearedTriangleTest(Vector(0.25, 0.25, 1), A, B, C, Vector(0, 0, -1), 1, 0, 2, bary, t));
    EXPECT_DOUBLE_EQ(t, 1.0);
    ExpectNear(bary, Vector(0.5, 0.25, 0.25), 1e-15);
    // The origin outside the sheared triangle, and an edge-on triangle.
    EXPECT_FALSE(ShearedTriangleTest(Vector(2, 2, 1), A, B, C, Vector(0, 0, -1), 1, 0, 2, bary, t));
    EXPECT_FALSE(
        ShearedTriangleTest(Vector(0.5, 0, 1), A, B, Vector(2, 0, 0), Vector(0, 0, 1), 0, 1, 2, bary, t));
}

TEST(GeomTriangleTests, TriangleEdgesHitTriangle)
{
    // Two triangles linked like a chain: the edge A-B of the first passes through the second.
    const Vector a(0, 0, 0), b(2, 0, 0), c(1, 0, 2);
    const Vector d(1, -1, 1), e(1, 1, 1), f(1, 0, -1);
    EXPECT_TRUE(TriangleEdgesHitTriangle(a, b, c, d, e, f, 1e-9));
    // Only the second edge hits.
    EXPECT_TRUE(TriangleEdgesHitTriangle(c, a, b, d, e, f, 1e-9));
    // Parallel triangles 1 apart.
    EXPECT_FALSE(TriangleEdgesHitTriangle(A, B, C, A + Vector(0, 0, 1), B + Vector(0, 0, 1),
                                          C + Vector(0, 0, 1), 1e-9));
    // The second triangle's edges miss the first: the test is one-sided.
    EXPECT_FALSE(TriangleEdgesHitTriangle(Vector(-1, -1, 0), Vector(3, -1, 0), Vector(-1, 3, 0),
                                          Vector(0.2, 0.2, -1), Vector(0.4, 0.2, 1), Vector(0.3, 0.4, 1),
                                          1e-9));
    EXPECT_TRUE(TriangleEdgesHitTriangle(Vector(0.2, 0.2, -1), Vector(0.4, 0.2, 1), Vector(0.3, 0.4, 1),
                                         Vector(-1, -1, 0), Vector(3, -1, 0), Vector(-1, 3, 0), 1e-9));
}
