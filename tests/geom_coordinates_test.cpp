#include "geom_fixtures.h"

#include <cfloat>

using namespace wireloom::geom;
using namespace geomtest;

TEST(GeomCoordinates, TriangleCoordinates)
{
    const Vector a(1, 2, 3), b(4, 2, 3), c(1, 6, 3);
    EXPECT_EQ(TriangleEdgeCoordinates(c, a, b, c), Vector2d(1, 0)); // x: coefficient of C - A
    EXPECT_EQ(TriangleEdgeCoordinates(b, a, b, c), Vector2d(0, 1)); // y: coefficient of B - A
    EXPECT_EQ(TriangleEdgeCoordinates(a, a, b, c), Vector2d(0, 0));
    // A point off the plane gets the coordinates of its projection.
    ExpectNear2(TriangleEdgeCoordinates(Vector(2.5, 4, 10), a, b, c), Vector2d(0.5, 0.5), 1e-15);
    // A degenerate triangle: the reciprocal of its zero determinant is 0.
    EXPECT_EQ(TriangleEdgeCoordinates(Vector(5, 5, 5), a, b, b), Vector2d(0, 0));

    const Vector centroid = (a + b + c) / 3.0;
    ExpectNear(BarycentricCoordinates(centroid, a, b, c), Vector(1.0 / 3, 1.0 / 3, 1.0 / 3), 1e-15);
    EXPECT_EQ(BarycentricCoordinates(b, a, b, c), Vector(0, 1, 0));
    EXPECT_EQ(BarycentricCoordinates(Vector(9, 9, 9), a, a, a), Vector(1, 0, 0));

    // Brute force: the coordinates rebuild points of the plane.
    Sequence random(17);
    const Vector p(0.3, -1, 2), q(2, 1.5, -0.5), r(-1, 2, 1);
    for (int k = 0; k < 50; ++k)
    {
        const Float x = random.Between(-1, 2), y = random.Between(-1, 2);
        const Vector point = p + (r - p) * x + (q - p) * y;
        ExpectNear2(TriangleEdgeCoordinates(point, p, q, r), Vector2d(x, y), 1e-12);
        const Vector w = BarycentricCoordinates(point, p, q, r);
        ExpectNear(p * w.x + q * w.y + r * w.z, point, 1e-12);
        EXPECT_EQ(IsPointInTriangle(point, p, q, r), x >= 0 && y >= 0 && x + y <= 1) << x << " " << y;
    }
}

TEST(GeomCoordinates, IsPointInTriangle)
{
    const Vector a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Vector p;
        Bool inside;
    };
    const Case cases[] = {
        {Vector(0.2, 0.2, 0), true},  {Vector(0.5, 0.5, 0), true},
        {Vector(0, 0, 0), true},      {Vector(0.2, 0.2, 7), true}, // projected into the plane
        {Vector(0.6, 0.6, 0), false}, {Vector(-0.01, 0.5, 0), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsPointInTriangle(k.p, a, b, c), k.inside) << Text(k.p);
}

TEST(GeomCoordinates, MeanValueWeightsCases)
{
    const BaseArray<Vector> square = UnitSquare();
    struct Case
    {
        const char* name;
        Vector x;
        Float w[4];
    };
    const Float root2 = std::sqrt(2.0);
    const Case cases[] = {
        {"centre: equal, not summing to 1", Vector(0.5, 0.5, 0), {root2, root2, root2, root2}},
        {"on the first edge", Vector(0.5, 0, 0), {0.5, 0.5, 0, 0}},
        {"on the closing edge", Vector(0, 0.25, 0), {0.75, 0, 0, 0.25}},
        {"vertex 0", Vector(0, 0, 0), {1, 0, 0, 0}},
        {"vertex 2", Vector(1, 1, 0), {0, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        const GeomResult<Float> w = MeanValueWeights(c.x, square);
        ASSERT_TRUE(w.IsOk());
        ASSERT_EQ(w.value.GetCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(w.value[i], c.w[i], 1e-12) << c.name << " " << i;
    }
    const GeomResult<Float> none = MeanValueWeights(Vector(), BaseArray<Vector>());
    EXPECT_TRUE(none.IsOk());
    EXPECT_EQ(none.value.GetCount(), 0);
}

// Brute force: normalised mean-value weights reproduce the point inside a convex polygon, and the
// weights stay non-negative inside a non-convex one.
TEST(GeomCoordinates, MeanValueWeightsReproduceThePoint)
{
    BaseArray<Vector> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.Append(Vector(std::cos(i * PI / 3) * 2, std::sin(i * PI / 3) * 1.5, 0));
    const Matrix m = Placement(0.4, 0.9, -0.3, 1.0, Vector(1, 2, 3));
    const BaseArray<Vector> tilted = Transformed(hexagon, m);
    Sequence random(23);
    for (int k = 0; k < 40; ++k)
    {
        const Vector x = m * Vector(random.Between(-1.2, 1.2), random.Between(-0.9, 0.9), 0);
        const GeomResult<Float> w = MeanValueWeights(x, tilted);
        ASSERT_TRUE(w.IsOk());
        Vector sum;
        Float total = 0;
        for (int i = 0; i < 6; ++i)
        {
            sum += tilted[i] * w.value[i];
            total += w.value[i];
        }
        ExpectNear(sum / total, x, 1e-12);
    }

    const BaseArray<Vector> l = Points({Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 1, 0), Vector(1, 1, 0),
                                        Vector(1, 2, 0), Vector(0, 2, 0)});
    for (const Vector& x :
         {Vector(0.5, 0.5, 0), Vector(1.5, 0.5, 0), Vector(0.5, 1.5, 0), Vector(0.9, 0.9, 0)})
    {
        const GeomResult<Float> w = MeanValueWeights(x, l);
        ASSERT_TRUE(w.IsOk());
        for (Float value : w.value)
            EXPECT_GE(value, 0.0);
    }
}

TEST(GeomCoordinates, BilinearPoint)
{
    const Vector a(0, 0, 0), b(2, 0, 0), c(3, 2, 1), d(0, 1, 0);
    struct Case
    {
        Float u, v;
        Vector expected;
    };
    const Case cases[] = {
        {0, 0, a},
        {1, 0, b},
        {1, 1, c},
        {0, 1, d},
        {0.5, 0, (a + b) / 2},
        {0.5, 1, (c + d) / 2},
        {0.5, 0.5, (a + b + c + d) / 4},
    };
    for (const Case& k : cases)
        ExpectNear(BilinearPoint(a, b, c, d, k.u, k.v), k.expected, 1e-15);
    EXPECT_EQ(BilinearPoint(Vector2d(0, 0), Vector2d(2, 0), Vector2d(3, 2), Vector2d(0, 1), 1, 1),
              Vector2d(3, 2));
}

TEST(GeomCoordinates, ProjectQuadToDominantPlane)
{
    struct Case
    {
        const char* name;
        Vector p0, p1, p2, p3;
        Vector2d firstCorner; // p1 reduced
    };
    const Case cases[] = {
        {"facing x: (y, z)", Vector(5, 0, 0), Vector(5, 1, 2), Vector(5, 1, 3), Vector(5, 0, 1),
         Vector2d(1, 2)},
        {"facing y: (x, z)", Vector(0, 5, 0), Vector(1, 5, 2), Vector(1, 6, 3), Vector(0, 5, 1),
         Vector2d(1, 2)},
        {"facing z: (x, y)", Vector(0, 0, 5), Vector(1, 2, 5), Vector(1, 3, 5), Vector(0, 1, 5),
         Vector2d(1, 2)},
        {"tie of x and y: (x, y)", Vector(0, 0, 0), Vector(1, -1, 0), Vector(1, -1, 1), Vector(0, 0, 1),
         Vector2d(1, -1)},
    };
    for (const Case& c : cases)
    {
        Vector2d o0, o1, o2, o3, oq;
        ProjectQuadToDominantPlane(c.p0, c.p1, c.p2, c.p3, c.p2, o0, o1, o2, o3, oq);
        EXPECT_EQ(o1, c.firstCorner) << c.name;
        EXPECT_EQ(oq, o2) << c.name;
    }
}

TEST(GeomCoordinates, InverseBilinearOfTheUnitSquare)
{
    const BaseArray<Vector> s = UnitSquare();
    Vector2d uv(9, 9);
    InverseBilinear(s[0], s[1], s[2], s[3], Vector(0.25, 0.75, 0), uv);
    ExpectNear2(uv, Vector2d(0.25, 0.75), 1e-15);
    InverseBilinearNewton(s[0], s[1], s[2], s[3], Vector(0.25, 0.75, 0), 10, uv);
    ExpectNear2(uv, Vector2d(0.25, 0.75), 1e-9);
    // Outside the quad: clamped.
    InverseBilinear(s[0], s[1], s[2], s[3], Vector(1.5, -0.5, 0), uv);
    EXPECT_EQ(uv, Vector2d(1, 0));
    // No Newton step: the start.
    InverseBilinearNewton(s[0], s[1], s[2], s[3], Vector(0.25, 0.75, 0), 0, uv);
    EXPECT_EQ(uv, Vector2d(0.5, 0.5));
}

// Brute force: the closed form and Newton's method invert BilinearPoint on quads that are not
// parallelograms, in all three dominant planes.
TEST(GeomCoordinates, InverseBilinearRoundTrip)
{
    const Vector q0(0, 0, 0), q1(3, 0.2, 0), q2(2.5, 2.2, 0), q3(-0.3, 1.7, 0);
    const Matrix placements[] = {Matrix(), MatrixRotY(1.3), MatrixRotX(-1.2) * MatrixRotZ(0.3)};
    Sequence random(29);
    for (const Matrix& m : placements)
    {
        const Vector p0 = m * q0, p1 = m * q1, p2 = m * q2, p3 = m * q3;
        for (int k = 0; k < 40; ++k)
        {
            const Vector2d expected(random.Next(), random.Next());
            const Vector q = BilinearPoint(p0, p1, p2, p3, expected.x, expected.y);
            Vector2d uv;
            InverseBilinear(p0, p1, p2, p3, q, uv);
            ExpectNear2(uv, expected, 1e-9);
            InverseBilinearNewton(p0, p1, p2, p3, q, 30, uv);
            ExpectNear2(uv, expected, 1e-9);
        }
    }
}

TEST(GeomCoordinates, SolveInverseBilinear2DSpecialQuads)
{
    Vector2d uv(9, 9);
    // A quad collapsed into a point.
    SolveInverseBilinear2D({1, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 3}, uv);
    EXPECT_EQ(uv, Vector2d(0, 0));
    // A quad collapsed onto a segment: |H| / |E| on both parameters.
    SolveInverseBilinear2D({0, 0}, {4, 0}, {4, 0}, {0, 0}, {1, 0}, uv);
    EXPECT_EQ(uv, Vector2d(0.25, 0.25));
}

// Q outside the quad, with both root pairs outside [0, 1]: the first pair is kept unless its u lies
// further outside than the second's (v does not count).
TEST(GeomCoordinates, SolveInverseBilinear2DBothRootsOutside)
{
    // E = (2, 0), F = (-1, 2), G = (0, -1): cross2(G, E) = 2 > 0, so the first root is the larger u.
    const Vector2d p0(0, 0), p1(2, 0), p2(1, 1), p3(-1, 2);
    struct Case
    {
        const char* name;
        Vector2d q;
        Vector2d first, second; // the two solutions of Q = P0 + u E + v F + u v G
        Vector2d expected;
    };
    const Case cases[] = {
        {"first u on the edge, second 0.5 outside: first", {-3, 5}, {1, 5}, {-0.5, 2}, {1, 1}},
        {"first u 2 outside, second inside: second", {3, -3}, {3, 3}, {0.5, -2}, {0.5, 0}},
        {"both u 1 outside: first", {-2, 0}, {2, 6}, {-1, 0}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        ExpectNear2(BilinearPoint(p0, p1, p2, p3, c.first.x, c.first.y), c.q, 1e-12);
        ExpectNear2(BilinearPoint(p0, p1, p2, p3, c.second.x, c.second.y), c.q, 1e-12);
        Vector2d uv(9, 9);
        SolveInverseBilinear2D(p0, p1, p2, p3, c.q, uv);
        EXPECT_EQ(uv, c.expected) << c.name;
    }
}

// Trapezoids whose parallel sides run along an axis: the back-substitution of one axis is 0 / 0
// throughout, or rounding noise over noise where the corners are not integers; the other axis gives
// the parameter (a linear solve would be wrong).
TEST(GeomCoordinates, SolveInverseBilinear2DTrapezoidsAlongTheAxes)
{
    struct Case
    {
        const char* name;
        Vector2d p0, p1, p2, p3;
    };
    const Case cases[] = {
        {"bases along x, solved for v", {0, 0}, {4, 0}, {3, 2}, {1, 2}},
        {"bases along x, slanted", {0, 0}, {1, 0}, {2, 1}, {0, 1}},
        {"sides along y, solved for u", {0, 0}, {2, 0.5}, {2, 1.5}, {0, 2}},
        // Corners that are not integers: G.x, which should be 0, is left as rounding noise.
        {"sides along y, G.x rounded", {0.1, 0}, {0.7, 0.2}, {0.7, 0.9}, {0.1, 1}},
        {"sides along y, bottom along x", {0.1, 0}, {0.7, 0}, {0.7, 1}, {0.1, 1.5}},
        {"sides along y, running down", {-0.9, 0.8}, {0.3, -0.4}, {0.3, -0.7}, {-0.9, 0}},
    };
    const Vector2d parameters[] = {{0.4, 0.7}, {0.1, 0.9}, {0.8, 0.2}, {0.5, 0.5}, {0.3, 0.6}, {0.7, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const Vector2d& expected : parameters)
        {
            Vector2d uv(9, 9);
            SolveInverseBilinear2D(c.p0, c.p1, c.p2, c.p3,
                                   BilinearPoint(c.p0, c.p1, c.p2, c.p3, expected.x, expected.y), uv);
            ExpectNear2(uv, expected, 1e-12);
        }
    }
}

// A side collapsed almost to a point gives the quadratic a second root at which the iso-line is a
// single point: there v cannot be told, and that root must not pass for the solution.
TEST(GeomCoordinates, SolveInverseBilinear2DCollapsedSide)
{
    const Vector2d a(0, 0), b(1, 0), c(1, 1e-9), d(0, 1);
    Vector2d uv(9, 9);
    SolveInverseBilinear2D(a, b, c, d, BilinearPoint(a, b, c, d, 0.25, 0.5), uv);
    ExpectNear2(uv, Vector2d(0.25, 0.5), 1e-12);
    // Beyond the collapsed side the true root (1.5, 0.5) lies outside, the spurious one at
    // u = 1 / (1 - 1e-9) inside the root range: the true one still wins, clamped.
    SolveInverseBilinear2D(a, b, c, d, BilinearPoint(a, b, c, d, 1.5, 0.5), uv);
    ExpectNear2(uv, Vector2d(1, 0.5), 1e-12);

    // Property: trapezoids with their parallel sides along y or x, those sides being A-D and B-C or
    // A-B and D-C, and unit squares, each with one side collapsed to 1e-12 .. 1e-4; interior
    // parameters come back.
    Sequence random(41);
    for (int k = 0; k < 4000; ++k)
    {
        const Float collapsed = std::pow(10.0, random.Between(-12, -4));
        Vector2d corners[4];
        if (k % 2 == 0)
        {
            // Sides at x0 and x1 along y, one of them collapsed.
            const Float x0 = random.Between(-2, 0), x1 = random.Between(0.2, 2);
            const Float y0 = random.Between(-2, 1), y2 = random.Between(-2, 1);
            Float y1 = y0 + random.Between(0.2, 2), y3 = y2 + random.Between(0.2, 2);
            if (k % 4 == 0)
                y1 = y0 + collapsed;
            else
                y3 = y2 + collapsed;
            corners[0] = Vector2d(x0, y0);
            corners[1] = Vector2d(x1, y2);
            corners[2] = Vector2d(x1, y3);
            corners[3] = Vector2d(x0, y1);
        }
        else
        {
            // The unit square moved, with side k / 2 mod 4 collapsed towards its first corner.
            const Vector2d offset(random.Between(-2, 2), random.Between(-2, 2));
            const BaseArray<Vector2d> square = UnitSquare2D();
            for (int i = 0; i < 4; ++i)
                corners[i] = square[i] + offset;
            const int side = (k / 2) % 4;
            Vector2d& moved = corners[(side + 1) % 4];
            moved = corners[side] + collapsed * (moved - corners[side]);
        }
        // Along x instead of y: a quarter turn, which keeps the orientation.
        if (k % 3 == 1)
        {
            for (Vector2d& p : corners)
                p = Vector2d(-p.y, p.x);
        }
        // The parallel sides as A-B and D-C instead: the corners start one later.
        const int start = (k / 3) % 2;
        const Vector2d& p0 = corners[start];
        const Vector2d& p1 = corners[start + 1];
        const Vector2d& p2 = corners[(start + 2) % 4];
        const Vector2d& p3 = corners[(start + 3) % 4];
        const Vector2d expected(random.Between(0.01, 0.99), random.Between(0.01, 0.99));
        SolveInverseBilinear2D(p0, p1, p2, p3, BilinearPoint(p0, p1, p2, p3, expected.x, expected.y), uv);
        ASSERT_NEAR(uv.x, expected.x, 1e-6) << k << " " << p0 << p1 << p2 << p3;
        ASSERT_NEAR(uv.y, expected.y, 1e-6) << k << " " << p0 << p1 << p2 << p3;
    }
}

// At the root u = 0 of this quad the v-divisor of the x equation, G.x u + F.x, is 0; v comes from
// the y equation instead of 0 / 0.
TEST(GeomCoordinates, SolveInverseBilinear2DDivisorZeroAtARoot)
{
    const Vector2d p0(0, 0), p1(2, 0), p2(1, 2), p3(0, 1);
    Vector2d uv(9, 9);
    SolveInverseBilinear2D(p0, p1, p2, p3, {0, 0.5}, uv);
    EXPECT_EQ(uv, Vector2d(0, 0.5));
    EXPECT_EQ(BilinearPoint(p0, p1, p2, p3, uv.x, uv.y), Vector2d(0, 0.5));
}

// A singular Jacobian ends Newton's method with the iterate reached so far, never an unwritten result.
TEST(GeomCoordinates, IterateInverseBilinear2DAlwaysWritesItsResult)
{
    Vector2d uv(9, 9);
    IterateInverseBilinear2D({1, 1}, {1, 1}, {1, 1}, {1, 1}, {0.3, 0.3}, 10, uv);
    EXPECT_EQ(uv, Vector2d(0.5, 0.5));
    uv = Vector2d(9, 9);
    IterateInverseBilinear2D({0, 0}, {2, 0}, {2, 0}, {0, 0}, {0.5, 0}, 10, uv); // collapsed onto a segment
    EXPECT_EQ(uv, Vector2d(0.5, 0.5));
    uv = Vector2d(9, 9);
    InverseBilinearNewton(Vector(1, 1, 1), Vector(1, 1, 1), Vector(1, 1, 1), Vector(1, 1, 1), Vector(), 5,
                          uv);
    EXPECT_EQ(uv, Vector2d(0.5, 0.5));
}

TEST(GeomCoordinates, QuadEdgeParameters2D)
{
    // Sides P0-P1 and P3-P2 not parallel: the quadratic gives the iso-u segment through Q.
    const Vector2d p0(0, 0), p1(4, 0), p2(3, 2), p3(0, 3);
    Float u1 = 9, u2 = 9;
    Vector2d q = BilinearPoint(p0, p1, p2, p3, 0.3, 0.4);
    EXPECT_EQ(QuadEdgeParameters2D(p0, p1, p2, p3, q, u1, u2, true), u1);
    EXPECT_TRUE(std::fabs(u1 - 0.3) < 1e-12 || std::fabs(u2 - 0.3) < 1e-12) << u1 << " " << u2;

    // Parallel sides: the nudged retry gives the root; without retry the linear equation does.
    const Vector2d t3(1, 2);
    q = BilinearPoint(p0, p1, p2, t3, 0.3, 0.4);
    EXPECT_NEAR(QuadEdgeParameters2D(p0, p1, p2, t3, q, u1, u2, true), 0.3, 1e-6);
    EXPECT_NEAR(QuadEdgeParameters2D(p0, p1, p2, t3, q, u1, u2, false), 0.3, 1e-15);
    EXPECT_EQ(u1, u2);

    // No real root: zero parameters and -1e-4. No line through the iso-u segments of this crossed
    // quad reaches Q.
    u1 = u2 = 9;
    EXPECT_EQ(QuadEdgeParameters2D({0, 0}, {1, 0}, {0, 2}, {1, 1}, {-3, 0.5}, u1, u2, true), -1e-4);
    EXPECT_EQ(u1, 0.0);
    EXPECT_EQ(u2, 0.0);
}

// Sides P0-P1 and P3-P2 along (1, 1) stay parallel after the nudge of (1e-6, 1e-6) (here exactly, in
// floating point too); the parameter then comes from the linear equation instead of being left
// unwritten.
TEST(GeomCoordinates, QuadEdgeParametersOfSidesParallelToTheNudge)
{
    const Vector2d p0(0, 0), p1(1, 1), p2(2, 0), p3(0, -2);
    const Vector2d q = BilinearPoint(p0, p1, p2, p3, 0.3, 0.5);
    for (Bool retry : {true, false})
    {
        Float u1 = 9, u2 = 9;
        EXPECT_NEAR(QuadEdgeParameters2D(p0, p1, p2, p3, q, u1, u2, retry), 0.3, 1e-5) << retry;
        EXPECT_NEAR(u1, 0.3, 1e-5) << retry;
        EXPECT_NEAR(u2, 0.3, 1e-5) << retry;
    }
    EXPECT_NEAR(QuadParameterOfPoint(ToVector(p0), ToVector(p1), ToVector(p2), ToVector(p3), ToVector(q)),
                0.3, 1e-5);
    Float u = 0, v = 0;
    EXPECT_TRUE(IsPointInQuad2D(q, p0, p1, p2, p3, true, u, v, 1e-6));
    EXPECT_NEAR(u, 0.3, 1e-5);
    EXPECT_NEAR(v, 0.5, 1e-5);

    // Where rounding leaves the nudged sides a hair from parallel, the finite root is still exact
    // and the other is clamped.
    const Vector2d r2(1, 3), r3(0, 2);
    Float u1 = 9, u2 = 9;
    EXPECT_NEAR(QuadEdgeParameters2D(p0, p1, r2, r3, BilinearPoint(p0, p1, r2, r3, 0.3, 0.5), u1, u2, true),
                0.3, 1e-5);
    EXPECT_NEAR(u1, 0.3, 1e-5);
    EXPECT_EQ(u2, 1.0);
}

TEST(GeomCoordinates, QuadParameterOfPoint)
{
    const BaseArray<Vector> s = UnitSquare();
    // A parallelogram: the first solve is linear and the nudged retry gives the root.
    EXPECT_NEAR(QuadParameterOfPoint(s[0], s[1], s[2], s[3], Vector(0.3, 0.6, 0)), 0.3, 1e-6);

    // Brute force over quads facing each axis (the (x, y), (z, y) and (x, z) projections).
    const Vector q0(0, 0, 0), q1(3, 0.2, 0), q2(2.5, 2.2, 0), q3(-0.3, 1.7, 0);
    const Matrix placements[] = {Matrix(), MatrixRotY(PI / 2), MatrixRotX(PI / 2),
                                 MatrixRotX(0.4) * MatrixRotY(0.3)};
    Sequence random(31);
    for (const Matrix& m : placements)
    {
        for (int k = 0; k < 30; ++k)
        {
            const Float u = random.Next(), v = random.Next();
            const Vector q = BilinearPoint(m * q0, m * q1, m * q2, m * q3, u, v);
            EXPECT_NEAR(QuadParameterOfPoint(m * q0, m * q1, m * q2, m * q3, q), u, 1e-6) << k;
        }
    }

    // A point lifted off a tilted square by delta along its normal: each projection carries it back
    // into the plane along its own axis k, giving u - delta a[k] / n[k] (a the side A-B, n the
    // normal), off the iso-line in space by the measure |a|^4 delta^2 ((a[k] / n[k])^2 + 1). The
    // first projection, in the order (x, y), (z, y), (x, z), whose measure is below 1e-5 gives u.
    struct Case
    {
        const char* name;
        Vector a, b, n; // orthogonal, of equal length
        Float delta;
        Float u;
    };
    const Case cases[] = {
        // a[k] / n[k] for x, y, z: 1/2, -1, 2; |a|^4 = 81, so the measures of projecting along x, y, z
        // are 101.25, 162 and 405 delta^2.
        {"(x, y) close enough: first", Vector(1, 2, 2), Vector(2, 1, -2), Vector(2, -2, 1), 1e-4, 0.4 - 2e-4},
        {"(x, y) too far: (z, y) next", Vector(1, 2, 2), Vector(2, 1, -2), Vector(2, -2, 1), 2e-4,
         0.4 - 1e-4},
        // a[k] / n[k] for x, y, z: 2, -1/3, -3/2; |a|^4 = 2401, so the measures for delta 5e-5 are
        // 3.0e-5, 6.7e-6 and 2.0e-5.
        {"only (x, z) close enough", Vector(6, 2, -3), Vector(2, 3, 6), Vector(3, -6, 2), 5e-5,
         0.4 + 5e-5 / 3},
    };
    for (const Case& c : cases)
    {
        const Vector q = c.a * 0.4 + c.b * 0.5 + c.n * c.delta;
        EXPECT_NEAR(QuadParameterOfPoint(Vector(), c.a, c.a + c.b, c.b, q), c.u, 2e-6) << c.name;
    }
}

TEST(GeomCoordinates, IsPointInQuad2D)
{
    const Vector2d a(0, 0), b(2, 0), c(2, 2), d(0, 2);
    struct Case
    {
        const char* name;
        Vector2d p;
        Bool bilinear;
        Bool inside;
        Float u, v;
    };
    const Case cases[] = {
        {"centre", {1, 1}, true, true, 0.5, 0.5},
        {"above", {1, 3}, true, false, 0.5, 1.5},
        {"right: u clamped onto the edge", {3, 1}, true, true, 1.0, 0.5},
        {"triangle coordinates", {1.5, 0.5}, false, true, 0.25, 0.5},
        // Without bilinear the test covers the parallelogram on A, B, C, not the quad.
        {"parallelogram beyond the quad", {3, 1.5}, false, true, 0.75, 0.75},
        {"inside the quad, outside the parallelogram", {0.5, 1.5}, false, false, 0.75, -0.5},
        // Above 1 by less than the tolerance of 1e-6 is inside, by more is not.
        {"v above 1 within the tolerance", {1, 2 + 1e-6}, true, true, 0.5, 1 + 5e-7},
        {"v above 1 beyond the tolerance", {1, 2 + 4e-6}, true, false, 0.5, 1 + 2e-6},
        {"triangle: v above 1 within the tolerance", {2 + 1e-6, 0}, false, true, 0, 1 + 5e-7},
        {"triangle: u above 1 within the tolerance", {2.5 + 1e-6, 2 + 1e-6}, false, true, 1 + 5e-7, 0.25},
    };
    for (const Case& k : cases)
    {
        Float u = 9, v = 9;
        EXPECT_EQ(IsPointInQuad2D(k.p, a, b, c, d, k.bilinear, u, v, 1e-6), k.inside) << k.name;
        EXPECT_NEAR(u, k.u, 1e-6) << k.name;
        EXPECT_NEAR(v, k.v, 1e-6) << k.name;
    }
}
