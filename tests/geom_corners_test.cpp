#include "geom_fixtures.h"

using namespace wireloom::geom;
using namespace geomtest;

TEST(GeomCorners, IsConvexCorner)
{
    struct Case
    {
        const char* name;
        Vector p, q, r, n;
        Bool expected;
    };
    const Vector up(0, 0, 1), down(0, 0, -1);
    const Case cases[] = {
        // R (0,1) -> P (1,1) -> Q (1,2) turns left seen from +z: the cross product points to -z.
        {"left turn about +z", Vector(1, 1, 0), Vector(1, 2, 0), Vector(0, 1, 0), up, false},
        {"left turn about -z", Vector(1, 1, 0), Vector(1, 2, 0), Vector(0, 1, 0), down, true},
        {"right turn about +z", Vector(1, 1, 0), Vector(1, 0, 0), Vector(0, 1, 0), up, true},
        // Q and R are compared as positions seen from the origin, not as edge directions.
        {"Q and R on one line through the origin", Vector(5, 0, 0), Vector(2, 2, 0), Vector(1, 1, 0), up,
         true},
        {"... and about -z", Vector(5, 0, 0), Vector(2, 2, 0), Vector(1, 1, 0), down, true},
        {"... on opposite sides of the origin", Vector(0, 5, 0), Vector(2, 2, 0), Vector(-1, -1, 0), down,
         true},
        {"turning about y", Vector(1, 0, 0), Vector(2, 0, 1), Vector(0, 0, 1), up, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsConvexCorner(c.p, c.q, c.r, c.n), c.expected) << c.name;
}

TEST(GeomCorners, IsConvexCorner2DTakesCounterClockwiseCornersAsConvex)
{
    // An L-shaped hexagon walked counter-clockwise: every corner but the notch at (1, 1) is convex.
    const Vector2d l[] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const Bool convex[] = {true, true, true, false, true, true};
    for (int i = 0; i < 6; ++i)
    {
        const Vector2d& p = l[i];
        const Vector2d& next = l[(i + 1) % 6];
        const Vector2d& previous = l[(i + 5) % 6];
        EXPECT_EQ(IsConvexCorner2D(p, next, previous), convex[i]) << p;
    }
}

TEST(GeomCorners, CornerBisector)
{
    const Vector n(0, 0, 1);
    struct Case
    {
        const char* name;
        Vector e1, e2;
        Float len1, len2;
        Vector expected;
    };
    const Case cases[] = {
        {"unit edges: bisector of the edge normals", Vector(1, 0, 0), Vector(0, 1, 0), 1, 1,
         Vector(-SQRT_HALF, -SQRT_HALF, 0)},
        {"lengths 2: in-plane bisector, turned", Vector(2, 0, 0), Vector(0, 2, 0), 2, 2,
         Vector(SQRT_HALF, SQRT_HALF, 0)},
        {"equal edges", Vector(1, 0, 0), Vector(1, 0, 0), 1, 1, Vector(0, 1, 0)},
        {"opposite edges", Vector(1, 0, 0), Vector(-1, 0, 0), 1, 1, Vector(0, -1, 0)},
        {"length 0 keeps the edge as it is", Vector(3, 0, 0), Vector(0, 1, 0), 0, 1,
         Vector(3, 1, 0) / std::sqrt(10.0)},
        {"unit edges, reflex turn", Vector(1, 0, 0), Vector(0, -1, 0), 1, 1,
         Vector(-SQRT_HALF, SQRT_HALF, 0)},
    };
    for (const Case& c : cases)
        ExpectNear(CornerBisector(c.e1, c.e2, n, c.len1, c.len2), c.expected, 1e-15);

    // Unit edges whose normals cancel give e1 x N itself; a zero normal gives zero.
    EXPECT_EQ(CornerBisector(Vector(1, 0, 0), Vector(1, 0, 1), n, 1, 1), Vector(0, -1, 0));
    EXPECT_EQ(CornerBisector(Vector(1, 0, 0), Vector(0, 1, 0), Vector(), 1, 1), Vector());
    // Edges along the normal have no in-plane direction.
    EXPECT_EQ(CornerBisector(Vector(0, 0, 1), Vector(0, 0, 1), n, 1, 1), Vector());
}

TEST(GeomCorners, Circumcircle)
{
    Vector center;
    Float radius = 0;
    ASSERT_TRUE(Circumcircle(Vector(0, 0, 0), Vector(2, 0, 0), Vector(0, 2, 0), center, radius, 1e-6));
    ExpectNear(center, Vector(1, 1, 0), 1e-15);
    EXPECT_NEAR(radius, std::sqrt(2.0), 1e-15);

    // Brute force: random triangles in space; the centre is as far from every corner as the radius,
    // and lies in the triangle's plane.
    Sequence random(5);
    for (int k = 0; k < 50; ++k)
    {
        const Vector a(random.Between(-3, 3), random.Between(-3, 3), random.Between(-3, 3));
        const Vector b(random.Between(-3, 3), random.Between(-3, 3), random.Between(-3, 3));
        const Vector c(random.Between(-3, 3), random.Between(-3, 3), random.Between(-3, 3));
        ASSERT_TRUE(Circumcircle(a, b, c, center, radius, 1e-6));
        for (const Vector& p : {a, b, c})
            EXPECT_NEAR((p - center).GetLength(), radius, 1e-9 * std::max(1.0, radius));
        EXPECT_NEAR(Dot(center - a, Cross(b - a, c - a).GetNormalized()), 0.0, 1e-9 * std::max(1.0, radius));
    }

    center = Vector(9, 9, 9);
    radius = 9;
    EXPECT_FALSE(Circumcircle(Vector(0, 0, 0), Vector(1, 1, 1), Vector(2, 2, 2), center, radius, 1e-6));
    EXPECT_FALSE(Circumcircle(Vector(0, 0, 0), Vector(0, 0, 0), Vector(2, 2, 2), center, radius, 1e-6));
    EXPECT_EQ(center, Vector(9, 9, 9));
    EXPECT_EQ(radius, 9);
}
