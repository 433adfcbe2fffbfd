#include "geom_fixtures.h"

using namespace wireloom::geom;
using namespace geomtest;

TEST(GeomContainment2D, IsPointInTriangle2D)
{
    const Vector2d a(0, 0), b(1, 0), c(0, 1);
    struct Case
    {
        Vector2d p;
        Bool inside;
    };
    const Case cases[] = {
        {{0.25, 0.25}, true}, {{0, 0}, true},   // A itself
        {{0.5, 0}, true},     {{0, 0.5}, true}, // the edges at A are inside
        {{0.5, 0.5}, false},                    // the edge B-C is outside
        {{1, 0}, false},      {{0, 1}, false},  {{-0.1, 0.2}, false}, {{0.6, 0.6}, false},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(IsPointInTriangle2D(k.p, a, b, c), k.inside) << k.p;
        // The orientation of the triangle does not matter.
        EXPECT_EQ(IsPointInTriangle2D(k.p, a, c, b), k.inside) << k.p;
    }
    // A degenerate triangle holds nothing, not even its corner.
    EXPECT_FALSE(IsPointInTriangle2D({0, 0}, {0, 0}, {1, 1}, {2, 2}));
}

TEST(GeomContainment2D, WindingNumbers)
{
    const BaseArray<Vector2d> square = UnitSquare2D();
    const BaseArray<Vector2d> clockwise = Points2D({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(WindingNumber2D({0.5, 0.5}, square), 1);
    EXPECT_EQ(WindingNumber2D({0.5, 0.5}, clockwise), -1);
    EXPECT_EQ(WindingNumber2D({1.5, 0.5}, square), 0);
    EXPECT_EQ(WindingNumber2D({0.5, 0.5}, BaseArray<Vector2d>()), 0);
    // A square walked twice winds twice.
    const BaseArray<Vector2d> twice =
        Points2D({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(WindingNumber2D({0.5, 0.5}, twice), 2);

    // plain: WindingNumber2D, which counts an edge only with P strictly on its inner side; a point on
    // the upward right side is not counted there, nor on the downward left side.
    struct Case
    {
        Vector2d p;
        Int64 winding;
        Int64 edge;
        Int64 plain;
    };
    const Case cases[] = {
        {{0.5, 0.5}, 1, -1, 1}, {{1, 0.5}, 1, 1, 0}, // on the right side, upward
        {{0, 0.5}, 1, 3, 1},                         // on the left side, downward
        {{0.5, 0}, 1, -1, 1}, // horizontal edges never cross, so the bottom is not reported
        {{0.5, 1}, 0, -1, 0}, // nor the top
        {{2, 0.5}, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        Int64 edge = 99;
        EXPECT_EQ(WindingNumberOrEdge2D(c.p, square, edge), c.winding) << c.p;
        EXPECT_EQ(edge, c.edge) << c.p;
        EXPECT_EQ(WindingNumber2D(c.p, square), c.plain) << c.p;
    }
}

TEST(GeomContainment2D, IsPointInPolygon2DCases)
{
    const BaseArray<Vector2d> big = Points2D({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const BaseArray<Vector2d> triangle = Points2D({{0, 0}, {100, 50}, {0, 100}});
    struct Case
    {
        const char* name;
        const BaseArray<Vector2d>& polygon;
        Vector2d p;
        Bool inside;
    };
    const BaseArray<Vector2d> unit = UnitSquare2D();
    const Case cases[] = {
        {"centre", big, {50, 50}, true},
        {"half a unit right of the right edge", big, {100.5, 50}, true},
        {"far right", big, {150, 50}, false},
        {"half a unit inside the left edge", big, {0.5, 50}, false},
        {"a vertex", big, {100, 100}, false},
        {"near a vertex", big, {0.00005, 0.00005}, false},
        {"left of the polygon", big, {-10, 50}, false},
        {"ray through the vertex (100, 50)", triangle, {50, 50}, true},
        {"unit square centre: two crossings", unit, {0.5, 0.5}, false},
        {"right of the unit square: one crossing", unit, {1.5, 0.5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInPolygon2D(c.p, c.polygon), c.inside) << c.name;
    EXPECT_FALSE(IsPointInPolygon2D({0, 0}, BaseArray<Vector2d>()));
}

// Brute force against the winding number: for a large star, points at least 2 units from every
// edge agree (the ray's tolerance reaches 1 unit).
TEST(GeomContainment2D, IsPointInPolygon2DAgreesWithWinding)
{
    BaseArray<Vector2d> star;
    for (int i = 0; i < 14; ++i)
    {
        const Float angle = 2.0 * PI * i / 14.0 + 0.1;
        const Float radius = i % 2 == 0 ? 1000.0 : 400.0;
        star.Append(Vector2d(radius * std::cos(angle), radius * std::sin(angle)));
    }
    auto distanceToEdges = [&](const Vector2d& p)
    {
        Float best = 1e300;
        for (Int i = 0; i < star.GetCount(); ++i)
        {
            const Vector2d a = star[i], b = star[(i + 1) % star.GetCount()];
            const Float t = Clamp(Dot2(p - a, b - a) / Dot2(b - a, b - a), 0.0, 1.0);
            best = std::min(best, Length2(p - (a + t * (b - a))));
        }
        return best;
    };
    int checked = 0;
    for (Float x = -1100; x <= 1100; x += 37.3)
    {
        for (Float y = -1100; y <= 1100; y += 41.9)
        {
            const Vector2d p(x, y);
            if (distanceToEdges(p) < 2.0)
                continue;
            EXPECT_EQ(IsPointInPolygon2D(p, star), WindingNumber2D(p, star) != 0) << p;
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}

TEST(GeomContainment2D, DoSegmentsIntersect2D)
{
    struct Case
    {
        const char* name;
        Vector2d p1, p2, p3, p4;
        Bool expected;
    };
    const Case cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"crossing, reversed", {2, 2}, {0, 0}, {2, 0}, {0, 2}, true},
        {"shared end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true},
        {"T at an end point", {0, 0}, {2, 0}, {1, 0}, {1, 1}, true},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"apart", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
        {"short of the other", {0, 0}, {1, 1}, {0, 3}, {3, 0}, false},
        // The crossing lies on the first segment but before or beyond the second: e outside [0, f]
        // (f = 4) or outside [f, 0] (f = -4), while d lies inside.
        {"before the other's start, f > 0", {0, 0}, {2, 0}, {1, 1}, {1, 3}, false},
        {"beyond the other's end, f > 0", {2, 0}, {0, 0}, {1, 3}, {1, 1}, false},
        {"before the other's start, f < 0", {2, 0}, {0, 0}, {1, 1}, {1, 3}, false},
        {"beyond the other's end, f < 0", {0, 0}, {2, 0}, {1, 3}, {1, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoSegmentsIntersect2D(c.p1, c.p2, c.p3, c.p4), c.expected) << c.name;
}

TEST(GeomContainment2D, SegmentIntersection2D)
{
    Vector2d point(9, 9);
    EXPECT_TRUE(SegmentIntersection2D({0, 0}, {2, 2}, {0, 2}, {2, 0}, point, 0.0));
    EXPECT_EQ(point, Vector2d(1, 1));

    // 0.005 beyond the end of the first segment, and of the second: inside a tolerance of 0.01.
    EXPECT_TRUE(SegmentIntersection2D({0, 0}, {1, 0}, {1.005, -1}, {1.005, 1}, point, 0.01));
    ExpectNear2(point, Vector2d(1.005, 0), 1e-15); // on the extension of P1-P2
    EXPECT_TRUE(SegmentIntersection2D({0.5, -1}, {0.5, 1}, {0, 1.005}, {1, 1.005}, point, 0.01));
    ExpectNear2(point, Vector2d(0.5, 1.005), 1e-15);
    EXPECT_FALSE(SegmentIntersection2D({0, 0}, {1, 0}, {1.02, -1}, {1.02, 1}, point, 0.01));
    EXPECT_EQ(point, Vector2d(0, 0)); // reset on a miss

    point = Vector2d(9, 9);
    EXPECT_FALSE(SegmentIntersection2D({0, 0}, {1, 0}, {0, 1}, {1, 1}, point, 0.5)); // parallel
    EXPECT_EQ(point, Vector2d(0, 0));
}

TEST(GeomContainment2D, IsPointOnSegment2D)
{
    struct Case
    {
        const char* name;
        Vector2d p, a, b;
        Float tolerance;
        Bool expected;
    };
    const Case cases[] = {
        {"middle", {1, 0}, {0, 0}, {2, 0}, 1e-6, true},
        {"end points", {2, 0}, {0, 0}, {2, 0}, 1e-6, true},
        {"beyond the end", {2.1, 0}, {0, 0}, {2, 0}, 1e-6, false},
        {"before the start", {-0.1, 0}, {0, 0}, {2, 0}, 1e-6, false},
        // The tolerance bounds the cross product: 0.01 off a segment of length 2 gives 0.02.
        {"0.01 off, tolerance 0.03", {1, 0.01}, {0, 0}, {2, 0}, 0.03, true},
        {"0.01 off, tolerance 0.015", {1, 0.01}, {0, 0}, {2, 0}, 0.015, false},
        {"degenerate segment", {0, 0}, {0, 0}, {0.001, 0.001}, 0.01, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointOnSegment2D(c.p, c.a, c.b, c.tolerance), c.expected) << c.name;
}
