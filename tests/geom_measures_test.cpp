#include "geom_fixtures.h"

using namespace wireloom::geom;
using namespace geomtest;

TEST(GeomMeasures, SignedAngle2D)
{
    struct Case
    {
        Vector2d a, b;
        Float expected;
    };
    const Case cases[] = {
        {{0, 1}, {1, 0}, PI / 2},                            // measured from the y axis towards x
        {{1, 0}, {0, 1}, -PI / 2},    {{0, 1}, {0, -1}, PI}, // exactly pi stays
        {{1, -1}, {-1, -1}, PI / 2},                         // -3pi/2 wraps to pi/2
        {{-1, -1}, {1, -1}, -PI / 2},                        // 3pi/2 wraps to -pi/2
        {{2, 2}, {1, 1}, 0.0},        {{0, 0}, {0, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SignedAngle2D(c.a, c.b), c.expected, 1e-12) << c.a << " " << c.b;
}

TEST(GeomMeasures, DistanceRatio)
{
    struct Case
    {
        Vector o, p, q;
        Bool clamp;
        Float expected;
    };
    const Case cases[] = {
        {Vector(1, 1, 1), Vector(3, 1, 1), Vector(2, 1, 1), false, 0.5},
        {Vector(1, 1, 1), Vector(1, 1, 1), Vector(2, 1, 1), false, 0.0}, // p on o
        {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 3, 0), false, 3.0},
        {Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 3, 0), true, 1.0},
        {Vector(0, 0, 0), Vector(0, 0, 4), Vector(0, 0, 1), true, 0.25},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(DistanceRatio(c.o, c.p, c.q, c.clamp), c.expected);
        // The 2D form reads the points as (x, y, 0).
        if (c.o.z == 0 && c.p.z == 0 && c.q.z == 0)
        {
            EXPECT_DOUBLE_EQ(DistanceRatio2D({c.o.x, c.o.y}, {c.p.x, c.p.y}, {c.q.x, c.q.y}, c.clamp),
                             c.expected);
        }
    }
}

TEST(GeomMeasures, FitPlaneUnitSquareTakesThirteenSteps)
{
    const BaseArray<Vector> square = UnitSquare(5.0);
    Vector centroid, normal;
    ASSERT_TRUE(FitPlane(square, centroid, normal, 500));
    EXPECT_EQ(centroid, Vector(0.5, 0.5, 5.0));
    ExpectNear(normal, Vector(0, 0, 1), 1e-4);
    EXPECT_NEAR(normal.GetLength(), 1.0, 1e-12);

    // The iteration stops by itself after 13 steps: a cap of 13 changes nothing, a cap of 12 does.
    Vector c13, n13, c12, n12;
    ASSERT_TRUE(FitPlane(square, c13, n13, 13));
    ASSERT_TRUE(FitPlane(square, c12, n12, 12));
    EXPECT_EQ(n13, normal);
    EXPECT_NE(n12, normal);
}

TEST(GeomMeasures, FitPlaneFailuresAndNoSteps)
{
    Vector centroid(9, 9, 9), normal(9, 9, 9);
    EXPECT_FALSE(FitPlane(Points({Vector(1, 2, 3), Vector(4, 5, 6)}), centroid, normal, 500));
    EXPECT_EQ(centroid, Vector());
    EXPECT_EQ(normal, Vector());
    EXPECT_FALSE(FitPlane(BaseArray<Vector>(), centroid, normal, 500));

    // Collinear points along (1, 1, 1): any normal across the line, and no area.
    const BaseArray<Vector> line = Points({Vector(0, 0, 0), Vector(1, 1, 1), Vector(3, 3, 3)});
    EXPECT_TRUE(FitPlane(line, centroid, normal, 500));
    EXPECT_NEAR(normal.GetLength(), 1.0, 1e-12);
    EXPECT_NEAR(Dot(normal, Vector(1, 1, 1)), 0.0, 1e-3); // within the stopping step
    EXPECT_EQ(PolygonArea(line), 0.0);

    // No step allowed: the centroid is there, the normal stays zero.
    EXPECT_TRUE(FitPlane(UnitSquare(5.0), centroid, normal, 0));
    EXPECT_EQ(centroid, Vector(0.5, 0.5, 5.0));
    EXPECT_EQ(normal, Vector());
}

// The fitted normal is the plane's at any orientation and scale; the plane x = y holds the start
// direction (1, 1, 1) and the plane at scale 0.01 is far smaller than a unit regularisation.
TEST(GeomMeasures, FitPlaneAnyOrientationAndScale)
{
    const BaseArray<Vector> rectangle =
        Points({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(0, 1, 0)});
    struct Case
    {
        Vector normal;
        Float scale;
    };
    const Case cases[] = {
        {Vector(1, -1, 0).GetNormalized(), 1.0}, // plane x = y contains (1, 1, 1)
        {Vector(1, 1, -2).GetNormalized(), 1.0}, // (1, 1, 1) lies in this plane too
        {Vector(0, 0, 1), 0.01},
        {Vector(1, 2, 3).GetNormalized(), 1e-4},
        {Vector(-3, 1, 2).GetNormalized(), 1e4},
    };
    for (const Case& c : cases)
    {
        const Matrix m =
            MatrixMove(Vector(7, -3, 11)) * FrameOfNormal(c.normal) * MatrixScale(Vector(c.scale));
        Vector centroid, normal;
        ASSERT_TRUE(FitPlane(Transformed(rectangle, m), centroid, normal, 500));
        ExpectSameAxis(normal, c.normal, 1e-6);
        ExpectNear(centroid, m * Vector(1, 0.5, 0), 1e-9 * std::max(1.0, c.scale));
    }
}

TEST(GeomMeasures, TriangleAndQuadArea)
{
    EXPECT_DOUBLE_EQ(TriangleArea(Vector(0, 0, 0), Vector(2, 0, 0), Vector(0, 3, 0)), 3.0);
    EXPECT_DOUBLE_EQ(TriangleArea(Vector(1, 1, 1), Vector(2, 2, 2), Vector(3, 3, 3)), 0.0);
    EXPECT_DOUBLE_EQ(QuadArea(Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)), 1.0);
    // The triangles (a, b, c) and (b, c, d), not the quad's own area of 8.
    EXPECT_DOUBLE_EQ(QuadArea(Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 1, 0), Vector(0, 3, 0)), 4.0);
}

TEST(GeomMeasures, PolygonAreaFewerThanThreePoints)
{
    EXPECT_EQ(PolygonArea(BaseArray<Vector>()), 0.0);
    EXPECT_EQ(PolygonArea(Points({Vector(0, 0, 0), Vector(5, 5, 5)})), 0.0);
    EXPECT_EQ(PolygonArea(Points({Vector(1, 1, 1), Vector(1, 1, 1), Vector(1, 1, 1)})), 0.0);
}

// The cases that broke the plane fit and the frame.
TEST(GeomMeasures, PolygonAreaOfRectangleCases)
{
    struct Case
    {
        const char* name;
        BaseArray<Vector> points;
        Float expected;
    };
    const Matrix inXEqualsY = FrameOfNormal(Vector(1, -1, 0).GetNormalized());
    const BaseArray<Vector> rectangle =
        Points({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(0, 1, 0)});
    const Case cases[] = {
        {"2 x 1 in the XY plane",
         Points({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(0, 1, 0)}), 2.0},
        {"2 x 1 in the plane x = y", Transformed(rectangle, inXEqualsY), 2.0},
        {"2 x 1 in the plane x = y, given directly",
         Points({Vector(0, 0, 0), Vector(SQRT_HALF * 2, SQRT_HALF * 2, 0),
                 Vector(SQRT_HALF * 2, SQRT_HALF * 2, 1), Vector(0, 0, 1)}),
         2.0},
        {"0.02 x 0.01", Transformed(rectangle, MatrixScale(Vector(0.01))), 2e-4},
        {"0.02 x 0.01 tilted", Transformed(rectangle, Placement(0.3, 1.1, -0.4, 0.01, Vector(5, 5, 5))),
         2e-4},
        {"first point repeated, upright",
         Points({Vector(0, 0, 0), Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 0, 1), Vector(0, 0, 1)}), 2.0},
        {"first point repeated, tilted",
         Transformed(
             Points({Vector(0, 0, 0), Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(0, 1, 0)}),
             Placement(0.7, 0.2, 0.5, 1.0, Vector(1, 2, 3))),
         2.0},
        {"L shape, clockwise",
         Points({Vector(0, 0, 0), Vector(0, 2, 0), Vector(1, 2, 0), Vector(1, 1, 0), Vector(2, 1, 0),
                 Vector(2, 0, 0)}),
         3.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PolygonArea(c.points), c.expected, 1e-6 * std::max(1.0, c.expected)) << c.name;
    EXPECT_NEAR(PolygonArea(cases[3].points), 2e-4, 1e-10) << "relative accuracy at a small scale";
}

// Brute force: a 2 x 1 rectangle and a star polygon in many placements keep their areas (area
// scales with the square of the scale).
TEST(GeomMeasures, PolygonAreaSweepOfPlacements)
{
    const BaseArray<Vector> rectangle =
        Points({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(0, 1, 0)});
    BaseArray<Vector> star;
    for (int i = 0; i < 10; ++i)
    {
        const Float angle = 2.0 * PI * i / 10.0;
        const Float radius = i % 2 == 0 ? 2.0 : 1.0;
        star.Append(Vector(radius * std::cos(angle), radius * std::sin(angle), 0));
    }
    // The star's area from the shoelace formula in its own plane.
    const Float starArea = NewellNormal(star, false).GetLength() / 2.0;
    const Float scales[] = {1e-3, 0.02, 1.0, 37.0, 1e3};
    Sequence random(7);
    for (Float scale : scales)
    {
        for (int k = 0; k < 40; ++k)
        {
            const Matrix m =
                Placement(random.Between(-PI, PI), random.Between(-PI, PI), random.Between(-PI, PI), scale,
                          Vector(random.Between(-50, 50), random.Between(-50, 50), 0));
            EXPECT_NEAR(PolygonArea(Transformed(rectangle, m)) / (scale * scale), 2.0, 1e-6)
                << scale << " " << k;
            EXPECT_NEAR(PolygonArea(Transformed(star, m)) / (scale * scale), starArea, 1e-6)
                << scale << " " << k;
        }
    }
}

TEST(GeomMeasures, NewellNormal)
{
    const BaseArray<Vector> square = UnitSquare();
    EXPECT_EQ(NewellNormal(square, false), Vector(0, 0, 2));
    EXPECT_EQ(NewellNormal(square, true), Vector(0, 0, 1));
    const BaseArray<Vector> clockwise =
        Points({Vector(0, 0, 0), Vector(0, 1, 0), Vector(1, 1, 0), Vector(1, 0, 0)});
    EXPECT_EQ(NewellNormal(clockwise, false), Vector(0, 0, -2));
    EXPECT_EQ(NewellNormal(BaseArray<Vector>(), true), Vector());

    // The same square picked out of a longer list by index.
    const BaseArray<Vector> pool =
        Points({Vector(9, 9, 9), Vector(1, 1, 0), Vector(0, 0, 0), Vector(0, 1, 0), Vector(1, 0, 0)});
    EXPECT_EQ(NewellNormalOfIndices(pool, BaseArray<Int32>({2, 4, 1, 3}), false), Vector(0, 0, 2));
    EXPECT_EQ(NewellNormalOfIndices(pool, BaseArray<Int32>({2, 4, 1, 3}), true), Vector(0, 0, 1));
    // An index outside the points gives the zero vector instead of reading past the array.
    EXPECT_EQ(NewellNormalOfIndices(pool, BaseArray<Int32>({2, 4, 5, 3}), false), Vector());
    EXPECT_EQ(NewellNormalOfIndices(pool, BaseArray<Int32>({-1, 4, 1}), false), Vector());
}

TEST(GeomMeasures, ProjectPolygonToPlane2DKeepsTheShape)
{
    const BaseArray<Vector> points =
        Transformed(Points({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(0, 3, 0)}),
                    Placement(0.4, -0.9, 1.3, 1.0, Vector(3, 4, 5)));
    const Vector normal = NewellNormal(points, true);
    const GeomResult<Vector2d> result = ProjectPolygonToPlane2D(points, normal, false);
    ASSERT_TRUE(result.IsOk());
    ASSERT_EQ(result.value.GetCount(), 4);
    // u runs from p1 to p0.
    EXPECT_NEAR(result.value[0].x - result.value[1].x, 2.0, 1e-12);
    EXPECT_NEAR(result.value[0].y - result.value[1].y, 0.0, 1e-12);
    // Distances between all points are those in space.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Length2(result.value[i] - result.value[k]), (points[i] - points[k]).GetLength(),
                        1e-12);
}

TEST(GeomMeasures, ProjectPolygonToPlane2DRepair)
{
    const BaseArray<Vector> points =
        Points({Vector(0, 0, 0), Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0)});
    const Vector normal(0, 0, 1);
    // Without repair the coinciding first points leave no axes.
    const GeomResult<Vector2d> plain = ProjectPolygonToPlane2D(points, normal, false);
    ASSERT_TRUE(plain.IsOk());
    for (const Vector2d& p : plain.value)
        EXPECT_EQ(p, Vector2d(0, 0));

    // With repair the first axis runs from the centroid (1, 0.25) to the first point off it, p0.
    const GeomResult<Vector2d> repaired = ProjectPolygonToPlane2D(points, normal, true);
    ASSERT_TRUE(repaired.IsOk());
    const Vector d(-1, -0.25, 0);
    const Vector u = d.GetNormalized();
    const Vector v = Cross(normal, d).GetNormalized();
    for (int i = 0; i < 4; ++i)
        ExpectNear2(repaired.value[i], Vector2d(Dot(points[i], u), Dot(points[i], v)), 1e-15);

    // Points off one plane are projected into the plane through their centroid (1, 1, 1) before the
    // axis is taken: p0 = p1 = (1, 1, 3) falls onto the centroid and is passed over, and the axis
    // runs to p2 = (0, 0, 0) projected, u = (-1, -1, 0) / sqrt 2 and v = normal x u.
    const BaseArray<Vector> off =
        Points({Vector(1, 1, 3), Vector(1, 1, 3), Vector(0, 0, 0), Vector(3, 0, 0), Vector(0, 3, -1)});
    const GeomResult<Vector2d> lifted = ProjectPolygonToPlane2D(off, normal, true);
    ASSERT_TRUE(lifted.IsOk());
    const Float r = std::sqrt(2.0);
    const Vector2d expected[] = {{-r, 0}, {-r, 0}, {0, 0}, {-3 / r, 3 / r}, {-3 / r, -3 / r}};
    for (int i = 0; i < 5; ++i)
        ExpectNear2(lifted.value[i], expected[i], 1e-15);
}

// Fewer than two points have no first axis: nothing is read past the list.
TEST(GeomMeasures, ProjectPolygonToPlane2DFewerThanTwoPoints)
{
    for (Bool repair : {false, true})
    {
        const GeomResult<Vector2d> none =
            ProjectPolygonToPlane2D(BaseArray<Vector>(), Vector(0, 0, 1), repair);
        EXPECT_TRUE(none.IsOk());
        EXPECT_EQ(none.value.GetCount(), 0);
        const GeomResult<Vector2d> one =
            ProjectPolygonToPlane2D(Points({Vector(3, 4, 5)}), Vector(0, 0, 1), repair);
        EXPECT_TRUE(one.IsOk());
        ASSERT_EQ(one.value.GetCount(), 1);
        EXPECT_EQ(one.value[0], Vector2d(0, 0));
    }
}
