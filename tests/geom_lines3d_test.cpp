/*
 * Checks the 3D line routines of the geometry toolkit: the closest approach of two lines, point
 * predicates on segments and lines, intersections among lines, rays and segments, and
 * intersections with planes. Output arguments start at sentinel values such as 9 so each case can
 * tell which outputs a routine writes on a hit and which it leaves alone on a miss. The
 * brute-force loop draws from the seeded Sequence, so every run sees the same inputs.
 */
#include "geom_fixtures.h"

using namespace wireloom::geom;
using namespace geomtest;

TEST(GeomLines3D, ClosestApproach)
{
    // Sentinels: the checks below only pass if the call overwrites them.
    Bool parallel = true;
    Float s = 9, t = 9;
    // The x axis and the line through (0, 1, 1) along y.
    EXPECT_EQ(
        ClosestApproach(Vector(), Vector(1, 0, 0), Vector(0, 1, 1), Vector(0, 1, 0), parallel, s, t, 1e-9),
        Vector(0, 0, -1));
    // The gap is the first line's point minus the second's: s = 0 gives the origin and t = -1
    // gives (0, 0, 1), so the gap is (0, 0, -1). A negative t shows the parameters are not clamped
    // to a ray or segment.
    EXPECT_FALSE(parallel);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(t, -1.0);

    // Parallel lines: s = t = 0 and the offset of the two points.
    EXPECT_EQ(ClosestApproach(Vector(1, 2, 3), Vector(2, 0, 0), Vector(0, 0, 0), Vector(-1, 0, 0), parallel,
                              s, t, 1e-9),
              Vector(1, 2, 3));
    // Directions (2, 0, 0) and (-1, 0, 0) point opposite ways and still count as parallel; the gap
    // is then p1 - p2 = (1, 2, 3).
    EXPECT_TRUE(parallel);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(t, 0.0);

    // Brute force: the gap between the closest points is perpendicular to both lines.
    Sequence random(3);
    // With seed 3, none of the 50 random direction pairs is expected to be near parallel, which
    // the ASSERT_FALSE relies on.
    for (int k = 0; k < 50; ++k)
    {
        const Vector p1(random.Between(-5, 5), random.Between(-5, 5), random.Between(-5, 5));
        const Vector d1(random.Between(-1, 1), random.Between(-1, 1), random.Between(-1, 1));
        const Vector p2(random.Between(-5, 5), random.Between(-5, 5), random.Between(-5, 5));
        const Vector d2(random.Between(-1, 1), random.Between(-1, 1), random.Between(-1, 1));
        const Vector gap = ClosestApproach(p1, d1, p2, d2, parallel, s, t, 1e-9);
        ASSERT_FALSE(parallel);
        // The gap must match the points at the returned s and t, so the parameters and the gap
        // agree.
        ExpectNear(gap, (p1 + d1 * s) - (p2 + d2 * t), 1e-9);
        EXPECT_NEAR(Dot(gap, d1), 0.0, 1e-9);
        EXPECT_NEAR(Dot(gap, d2), 0.0, 1e-9);
    }
}

TEST(GeomLines3D, PointTests)
{
    // A segment of length 2. In the table, (1, 0.1, 0) is 0.1 off the segment, and 0.1 x 2 = 0.2
    // passes 0.21 but not 0.19. (-0.01, 0, 0) lies on the line before A, so it fails even with a
    // tolerance of 1.
    const Vector a(0, 0, 0), b(2, 0, 0);
    struct Case
    {
        Vector p;
        Float tolerance;
        Bool expected;
    };
    // The tolerance bounds distance times length (2 here), strictly.
    const Case onSegment[] = {
        {Vector(1, 0, 0), 1e-9, true},     {Vector(0, 0, 0), 1e-9, true},   {Vector(2, 0, 0), 1e-9, true},
        {Vector(2.01, 0, 0), 1e-9, false}, {Vector(-0.01, 0, 0), 1, false}, {Vector(1, 0.1, 0), 0.21, true},
        {Vector(1, 0.1, 0), 0.19, false},  {Vector(1, 0, 0), 0.0, false}, // strictly below 0 never holds
    };
    for (const Case& c : onSegment)
        EXPECT_EQ(IsPointOnSegment(c.p, a, b, c.tolerance), c.expected) << Text(c.p) << " " << c.tolerance;

    // In these cases the first point must lie ahead of the second along the direction: (5, 0, 0) -
    // (1, 0, 0) runs along +x, and (-5, 0, 0) - (1, 0, 0) runs against it.
    EXPECT_TRUE(IsDirectionTowards(Vector(5, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0), 1e-9));
    EXPECT_FALSE(IsDirectionTowards(Vector(-5, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0), 1e-9));
    // The point is 0.001 off the axis, and a tolerance of 1e-3 still accepts it.
    EXPECT_TRUE(IsDirectionTowards(Vector(5, 0.001, 0), Vector(0, 0, 0), Vector(1, 0, 0), 1e-3));
    EXPECT_FALSE(IsDirectionTowards(Vector(1, 0, 0), Vector(1, 0, 0), Vector(1, 0, 0), 0.5)); // P on Q

    // Squared distance against the tolerance.
    EXPECT_TRUE(IsPointNearLine(a, b, Vector(5, 0.09, 0), 0.01));
    // The line is unbounded, so x = 5 beyond B still counts. The squared distance 0.11² = 0.0121
    // exceeds 0.01, while 0.09² = 0.0081 stays under it.
    EXPECT_FALSE(IsPointNearLine(a, b, Vector(5, 0.11, 0), 0.01));
    // Squared distance from A: 0.05² + 0.05² = 0.005 passes, and 0.1² + 0.1² = 0.02 fails.
    EXPECT_TRUE(IsPointNearLine(a, a, Vector(0.05, 0.05, 0), 0.01)); // from A when A = B
    EXPECT_FALSE(IsPointNearLine(a, a, Vector(0.1, 0.1, 0), 0.01));
}

TEST(GeomLines3D, LineLineIntersection)
{
    Vector point(9, 9, 9);
    EXPECT_TRUE(LineLineIntersection(Vector(-3, 0, 0), Vector(1, 0, 0), Vector(0, 5, 0), Vector(0, 1, 0),
                                     point, 1e-6));
    // The two lines cross at the origin.
    EXPECT_EQ(point, Vector(0, 0, 0));

    point = Vector(9, 9, 9);
    // Skew lines 1 apart, and parallel lines.
    EXPECT_FALSE(
        LineLineIntersection(Vector(), Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, 1, 0), point, 1e-6));
    EXPECT_FALSE(
        LineLineIntersection(Vector(), Vector(1, 0, 0), Vector(0, 1, 0), Vector(1, 0, 0), point, 1e-6));
    // Neither miss, skew or parallel, touches the sentinel.
    EXPECT_EQ(point, Vector(9, 9, 9));
}

TEST(GeomLines3D, ComposedIntersections)
{
    const Float tol = 1e-6;
    struct Case
    {
        const char* name;
        // A shared signature lets one table drive all five composed routines.
        Bool (*routine)(const Vector&, const Vector&, const Vector&, const Vector&, Vector&, Float);
        Vector a, b, c, d;
        Bool hits;
        Vector point;
    };
    const Case cases[] = {
        {"segments crossing", SegmentSegmentIntersection, Vector(-1, 0, 0), Vector(1, 0, 0), Vector(0, -1, 0),
         Vector(0, 1, 0), true, Vector()},
        {"segments apart", SegmentSegmentIntersection, Vector(-1, 0, 0), Vector(1, 0, 0), Vector(2, -1, 0),
         Vector(2, 1, 0), false, Vector()},
        {"segment of length 0", SegmentSegmentIntersection, Vector(-1, 0, 0), Vector(1, 0, 0),
         Vector(0, 0, 0), Vector(0, 0, 0), false, Vector()},
        {"rays meeting", RayRayIntersection, Vector(-1, 0, 0), Vector(1, 0, 0), Vector(0, -1, 0),
         Vector(0, 1, 0), true, Vector()},
        {"rays turned away", RayRayIntersection, Vector(-1, 0, 0), Vector(-1, 0, 0), Vector(0, -1, 0),
         Vector(0, 1, 0), false, Vector()},
        {"line and ray ahead", LineRayIntersection, Vector(3, 0, 0), Vector(-1, 0, 0), Vector(0, -1, 0),
         Vector(0, 1, 0), true, Vector()},
        {"line and ray behind", LineRayIntersection, Vector(3, 0, 0), Vector(-1, 0, 0), Vector(0, 1, 0),
         Vector(0, 1, 0), false, Vector()},
        {"line and segment", LineSegmentIntersection, Vector(3, 1, 0), Vector(-1, 0, 0), Vector(2, -1, 0),
         Vector(2, 3, 0), true, Vector(2, 1, 0)},
        {"line past the segment", LineSegmentIntersection, Vector(3, 5, 0), Vector(-1, 0, 0),
         Vector(2, -1, 0), Vector(2, 3, 0), false, Vector()},
        {"ray and segment", RaySegmentIntersection, Vector(0, 1, 0), Vector(1, 0, 0), Vector(2, -1, 0),
         Vector(2, 3, 0), true, Vector(2, 1, 0)},
        {"ray turned from the segment", RaySegmentIntersection, Vector(0, 1, 0), Vector(-1, 0, 0),
         Vector(2, -1, 0), Vector(2, 3, 0), false, Vector()},
        // Passing 5e-7 above the end (2, 1, 0) of a segment of length 4: the lines meet within the
        // tolerance, and the point found on the first line is off the segment by 5e-7 x 4 = 2e-6 in
        // the cross product, between 1 and 10 times the tolerance.
        {"line past the segment's end within 10 x the tolerance", LineSegmentIntersection, Vector(3, 1, 5e-7),
         Vector(-1, 0, 0), Vector(2, -3, 0), Vector(2, 1, 0), true, Vector(2, 1, 5e-7)},
        {"segment past the other's end within 10 x the tolerance", SegmentSegmentIntersection,
         Vector(3, 1, 5e-7), Vector(1, 1, 5e-7), Vector(2, -3, 0), Vector(2, 1, 0), true, Vector(2, 1, 5e-7)},
        {"ray past the segment's end within 10 x the tolerance", RaySegmentIntersection, Vector(3, 1, 5e-7),
         Vector(-1, 0, 0), Vector(2, -3, 0), Vector(2, 1, 0), true, Vector(2, 1, 5e-7)},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh sentinel, so a miss cannot inherit the previous hit's point.
        Vector point(9, 9, 9);
        EXPECT_EQ(c.routine(c.a, c.b, c.c, c.d, point, tol), c.hits) << c.name;
        // The point is written only on a hit.
        ExpectNear(point, c.hits ? c.point : Vector(9, 9, 9), 1e-12);
    }
}

TEST(GeomLines3D, PlanePlaneIntersection)
{
    struct Case
    {
        const char* name;
        Vector p1, n1, p2, n2;
        Vector direction, point;
    };
    // The expected direction is n1 x n2 without normalising: (0, 2, 0) x (0, 0, 1) = (2, 0, 0).
    // Each name gives the coordinate of the point that is zero, which is where the direction is
    // largest; a tie between x and y goes to y.
    const Case cases[] = {
        {"z = 0 and x = 2: y chosen", Vector(0, 0, 0), Vector(0, 0, 1), Vector(2, 0, 0), Vector(1, 0, 0),
         Vector(0, 1, 0), Vector(2, 0, 0)},
        {"x + y = 2 and z = 3: |L.x| = |L.y| chooses y", Vector(1, 1, 0), Vector(1, 1, 0), Vector(0, 0, 3),
         Vector(0, 0, 1), Vector(1, -1, 0), Vector(2, 0, 3)},
        {"y = 1 and z = 2: x chosen", Vector(0, 1, 0), Vector(0, 2, 0), Vector(0, 0, 2), Vector(0, 0, 1),
         Vector(2, 0, 0), Vector(0, 1, 2)},
        {"x = 1 and y = 4: z chosen", Vector(1, 0, 0), Vector(1, 0, 0), Vector(0, 4, 0), Vector(0, 1, 0),
         Vector(0, 0, 1), Vector(1, 4, 0)},
    };
    for (const Case& c : cases)
    {
        Vector point, direction;
        ASSERT_TRUE(PlanePlaneIntersection(c.p1, c.n1, c.p2, c.n2, point, direction, 1e-9)) << c.name;
        EXPECT_EQ(direction, c.direction) << c.name;
        EXPECT_EQ(point, c.point) << c.name;
        // Independent check: the point lies in both planes.
        EXPECT_NEAR(Dot(point - c.p1, c.n1), 0.0, 1e-12) << c.name;
        EXPECT_NEAR(Dot(point - c.p2, c.n2), 0.0, 1e-12) << c.name;
    }
    Vector point(9, 9, 9), direction(9, 9, 9);
    // Normals (0, 0, 1) and (0, 0, 2) differ in length but are parallel, so the planes z = 0 and z
    // = 5 have no line. The point is not written.
    EXPECT_FALSE(PlanePlaneIntersection(Vector(), Vector(0, 0, 1), Vector(0, 0, 5), Vector(0, 0, 2), point,
                                        direction, 1e-9));
    EXPECT_EQ(point, Vector(9, 9, 9));
}

TEST(GeomLines3D, LinePlane)
{
    const Vector q(0, 0, 2), n(0, 0, 1);
    Vector point(9, 9, 9);
    // The direction (0, 0, 4) need not be unit length; the point is still where z = 2.
    EXPECT_TRUE(LinePlaneIntersection(Vector(1, 1, 0), Vector(0, 0, 4), q, n, point, 1e-9));
    EXPECT_EQ(point, Vector(1, 1, 2));
    point = Vector(9, 9, 9);
    // A direction within the plane's orientation gives no point, and the sentinel survives.
    EXPECT_FALSE(LinePlaneIntersection(Vector(1, 1, 0), Vector(1, 0, 0), q, n, point, 1e-9));
    EXPECT_EQ(point, Vector(9, 9, 9));

    // t is measured in units of d. From z = 0 along (0, 0, 4), the plane z = 2 is reached at t =
    // 0.5. From z = 3 along (0, 0, 1), it lies behind at t = -1, which still counts as meeting.
    struct Case
    {
        const char* name;
        Vector p, d;
        Bool meets;
        Float t;
        Bool inPlane;
    };
    const Case cases[] = {
        {"crossing", Vector(1, 1, 0), Vector(0, 0, 4), true, 0.5, false},
        {"crossing behind", Vector(1, 1, 3), Vector(0, 0, 1), true, -1.0, false},
        {"lying in the plane", Vector(1, 1, 2), Vector(1, 0, 0), false, 0.0, true},
        {"parallel off the plane", Vector(1, 1, 3), Vector(1, 0, 0), false, 0.0, false},
    };
    for (const Case& c : cases)
    {
        // t starts at 9 yet is expected to be 0 for parallel lines, so it is written even without
        // a meeting. inPlane starts opposite to the expected value, so the call must set it.
        Float t = 9;
        Bool inPlane = !c.inPlane;
        EXPECT_EQ(LinePlaneParameter(c.p, c.d, q, n, point, t, inPlane, 1e-9), c.meets) << c.name;
        EXPECT_EQ(t, c.t) << c.name;
        EXPECT_EQ(inPlane, c.inPlane) << c.name;
    }

    // The range checks leave the point written where the line meets the plane.
    point = Vector(9, 9, 9);
    EXPECT_TRUE(SegmentPlaneIntersection(Vector(1, 1, 0), Vector(1, 1, 4), q, n, point, 1e-9));
    EXPECT_EQ(point, Vector(1, 1, 2));
    // The segment stops at z = 1, short of the plane, yet the point keeps the earlier (1, 1, 2),
    // which is also where this segment's line meets the plane.
    EXPECT_FALSE(SegmentPlaneIntersection(Vector(1, 1, 0), Vector(1, 1, 1), q, n, point, 1e-9));
    EXPECT_EQ(point, Vector(1, 1, 2));
    EXPECT_TRUE(RayPlaneIntersection(Vector(3, 1, 0), Vector(0, 0, 1), q, n, point, 1e-9));
    EXPECT_EQ(point, Vector(3, 1, 2));
    // The ray points away from the plane and misses, but the point is still written with the
    // line's meeting point (3, 3, 2).
    EXPECT_FALSE(RayPlaneIntersection(Vector(3, 3, 0), Vector(0, 0, -1), q, n, point, 1e-9));
    EXPECT_EQ(point, Vector(3, 3, 2));
}
