// The host's primitive generators and the n-gon calls.
#include "test_support.h"

#include <memory>

namespace
{

using testsupport::MakeCube;
using testsupport::MakeCylinder;
using testsupport::MakeGrid;
using testsupport::PrimitiveMesh;

// Lets unique_ptr free each mesh with BaseObject::Free, so meshes are released even when an ASSERT
// leaves the test early.
struct MeshDeleter
{
    void operator()(PolygonObject* op) const { BaseObject::Free(op); }
};
using Mesh = std::unique_ptr<PolygonObject, MeshDeleter>;

// A triangle (c == d) takes the cross product of two edges from a. A quadrangle crosses its
// diagonals b - d and c - a, which averages over a non-planar face.
Vector FaceNormal(const PolygonObject& op, const CPolygon& p)
{
    const Vector* pt = op.GetPointR();
    const Vector n = p.c == p.d ? Cross(pt[p.b] - pt[p.a], pt[p.c] - pt[p.a])
                                : Cross(pt[p.b] - pt[p.d], pt[p.c] - pt[p.a]);
    return n.GetNormalized();
}

Vector Centre(const PolygonObject& op, const CPolygon& p)
{
    const Vector* pt = op.GetPointR();
    // Averages three corners for a triangle and four for a quadrangle.
    return p.c == p.d ? (pt[p.a] + pt[p.b] + pt[p.c]) / 3.0 : (pt[p.a] + pt[p.b] + pt[p.c] + pt[p.d]) / 4.0;
}

// Every face of a closed shape around the origin points away from it.
void ExpectOutward(const PolygonObject& op)
{
    // The face normal and the face centre have a positive dot product only when the normal points
    // away from the origin. This holds for shapes around the origin.
    for (Int32 i = 0; i < op.GetPolygonCount(); ++i)
        EXPECT_GT(Dot(FaceNormal(op, op.GetPolygonR()[i]), Centre(op, op.GetPolygonR()[i])), 0.0)
            << "polygon " << i;
}

TEST(SdkPrimitives, PointAndPolygonCounts)
{
    struct Case
    {
        const char* name;
        Mesh mesh;
        Int32 points;
        Int32 polygons;
        Int32 ngons;
    };
    BaseContainer sphere12;
    sphere12.SetInt32(PRIM_SPHERE_SUB, 12);
    // A cube cut n times per side has 6n² faces and 6n² + 2 points, so n = 2 gives 24 and 26. A w
    // by h grid has (w + 1)(h + 1) points: 4 * 3 = 12. A sphere of n subdivisions has n * n / 2
    // faces and n(n / 2 - 1) + 2 points: 72 and 62 for 12, and 288 and 266 for the default. Each
    // cylinder cap is n - 2 triangles, so the default's 68 cap triangles mean 36 sides, with 144 /
    // 36 = 4 rows over 5 rings of 36 points.
    const Case cases[] = {
        {"cube", Mesh(MakeCube()), 8, 6, 0},
        {"cube 2x2x2", Mesh(MakeCube(100.0, 2)), 26, 24, 0},
        {"cube 3x3x3", Mesh(MakeCube(100.0, 3)), 56, 54, 0},
        {"grid 3x2", Mesh(MakeGrid(3, 2)), 12, 6, 0},
        {"default plane", Mesh(PrimitiveMesh(Oplane)), 441, 400, 0},
        {"default sphere", Mesh(PrimitiveMesh(Osphere)), 266, 288, 0},
        {"sphere 12", Mesh(PrimitiveMesh(Osphere, sphere12)), 62, 72, 0},
        {"cylinder 8x1 with caps", Mesh(MakeCylinder(8, 1, true)), 16, 8 + 12, 2},
        {"cylinder 8x3 without caps", Mesh(MakeCylinder(8, 3, false)), 32, 24, 0},
        {"default cylinder", Mesh(PrimitiveMesh(Ocylinder)), 180, 144 + 68, 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.mesh, nullptr) << c.name;
        EXPECT_EQ(c.mesh->GetPointCount(), c.points) << c.name;
        EXPECT_EQ(c.mesh->GetPolygonCount(), c.polygons) << c.name;
        EXPECT_EQ(CountNgons(c.mesh.get()), c.ngons) << c.name;
        // Every corner index, including d, must address a point of the mesh.
        for (Int32 i = 0; i < c.mesh->GetPolygonCount(); ++i)
        {
            const CPolygon& p = c.mesh->GetPolygonR()[i];
            for (Int32 corner : {p.a, p.b, p.c, p.d})
                ASSERT_TRUE(corner >= 0 && corner < c.points) << c.name << " polygon " << i;
        }
    }
}

TEST(SdkPrimitives, ClosedShapesFaceOutwardsAndPlanesFaceUp)
{
    Mesh cube(MakeCube(100.0, 2));
    ExpectOutward(*cube);
    Mesh sphere(PrimitiveMesh(Osphere));
    ExpectOutward(*sphere);
    Mesh cylinder(MakeCylinder(8, 2, true));
    ExpectOutward(*cylinder);
    Mesh grid(MakeGrid(2, 2));
    for (Int32 i = 0; i < grid->GetPolygonCount(); ++i)
        EXPECT_EQ(FaceNormal(*grid, grid->GetPolygonR()[i]), Vector(0, 1, 0));
}

TEST(SdkPrimitives, SizesAreTakenFromTheContainer)
{
    Mesh cube(MakeCube(10.0));
    for (Int32 i = 0; i < cube->GetPointCount(); ++i)
    {
        const Vector& p = cube->GetPointR()[i];
        // A cube of size 10 puts every corner at ±5 on each axis.
        EXPECT_EQ(std::abs(p.x), 5.0);
        EXPECT_EQ(std::abs(p.y), 5.0);
        EXPECT_EQ(std::abs(p.z), 5.0);
    }
    Mesh grid(MakeGrid(4, 2, 10.0));
    // 4 cells of 10 span 40 in x and 2 cells span 20 in z, so the first point is at half of each,
    // negated: (-20, 0, -10).
    EXPECT_EQ(grid->GetPointR()[0], Vector(-20, 0, -10));
    Mesh cylinder(MakeCylinder(4, 1, false, 5.0, 20.0));
    // The radius comes out of trigonometry, hence the tolerance. With 4 sides, point 4 begins the
    // top ring at +10, half the height.
    EXPECT_NEAR(cylinder->GetPointR()[0].x, 5.0, 1e-12);
    EXPECT_EQ(cylinder->GetPointR()[0].y, -10.0);
    EXPECT_EQ(cylinder->GetPointR()[4].y, 10.0);
}

TEST(SdkPrimitives, CylinderCapsAreNgonsOfTriangles)
{
    Mesh cylinder(MakeCylinder(6, 1, true));
    // 6 sides give caps of 6 - 2 = 4 triangles each. The six side quads are polygons 0 to 5,
    // followed by the first cap as 6 to 9 and the second as 10 to 13.
    ASSERT_EQ(cylinder->GetNgonCount(), 2);
    for (Int32 n = 0; n < 2; ++n)
    {
        Int32 count = 0;
        const Int32* polygons = cylinder->GetNgonPolygons(n, &count);
        ASSERT_EQ(count, 4);
        for (Int32 k = 0; k < count; ++k)
            EXPECT_TRUE(cylinder->GetPolygonR()[polygons[k]].IsTriangle());
    }

    Int32 ngons = -1;
    Int32* map = nullptr;
    // map gives each polygon's n-gon index, or -1 when it belongs to none.
    ASSERT_TRUE(ReadNgonIndexMap(cylinder.get(), &ngons, &map));
    EXPECT_EQ(ngons, 2);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[0], -1) << "side quads belong to no n-gon";
    EXPECT_EQ(map[6], 0);
    EXPECT_EQ(map[10], 1);
    Int32** lists = nullptr;
    ASSERT_TRUE(ReadNgonPolygonLists(cylinder.get(), ngons, map, &lists));
    ASSERT_NE(lists, nullptr);
    // Each list starts with its count, followed by the polygon ids. So lists[0] is 4 then 6
    // onwards, and lists[1][4] is the second cap's last triangle, 13.
    EXPECT_EQ(lists[0][0], 4);
    EXPECT_EQ(lists[0][1], 6);
    EXPECT_EQ(lists[1][0], 4);
    EXPECT_EQ(lists[1][4], 13);
    // The count must match the object's n-gon count.
    EXPECT_FALSE(ReadNgonPolygonLists(cylinder.get(), 3, map, &lists)) << "a count the object does not have";
    // Both arrays are the caller's to release with CoreFree.
    CoreFree(lists);
    CoreFree(map);
}

TEST(SdkPrimitives, NgonCallsOnObjectsWithoutNgons)
{
    Mesh grid(MakeGrid(2, 1));
    Int32 count = -1;
    Int32* map = nullptr;
    ASSERT_TRUE(ReadNgonIndexMap(grid.get(), &count, &map));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(map[0], -1);
    EXPECT_EQ(map[1], -1);
    // lists starts as a non-null dummy so the check below shows that zero n-gons sets it to
    // nullptr.
    Int32** lists = reinterpret_cast<Int32**>(&count);
    EXPECT_TRUE(ReadNgonPolygonLists(grid.get(), 0, map, &lists));
    EXPECT_EQ(lists, nullptr);
    CoreFree(map);

    BaseObject* null = BaseObject::Alloc(Onull);
    EXPECT_EQ(CountNgons(null), 0);
    // An object that is not a polygon object, or a null one, is refused.
    EXPECT_FALSE(ReadNgonIndexMap(null, &count, &map));
    EXPECT_FALSE(ReadNgonIndexMap(nullptr, &count, &map));
    BaseObject::Free(null);

    EXPECT_FALSE(grid->AddNgon(nullptr, 1));
    const Int32 outside[] = {0, 2};
    // The 2 by 1 grid has only polygons 0 and 1.
    EXPECT_FALSE(grid->AddNgon(outside, 2)) << "polygon 2 does not exist";
    const Int32 both[] = {0, 1};
    EXPECT_TRUE(grid->AddNgon(both, 2));
    Mesh copy(static_cast<PolygonObject*>(grid->GetClone(COPYFLAGS::NONE)));
    EXPECT_EQ(CountNgons(copy.get()), 1) << "n-gons are copied";
    grid->ClearNgons();
    EXPECT_EQ(grid->GetNgonCount(), 0);
}

TEST(SdkPrimitives, NgonReadsReportAllocationFailure)
{
    Mesh cylinder(MakeCylinder(6, 1, true));
    Int32 count = 0;
    Int32* map = nullptr;
    // The forced failure makes each read return false. Only the map from the successful call is
    // freed.
    sdktest::FailAllocations(1);
    EXPECT_FALSE(ReadNgonIndexMap(cylinder.get(), &count, &map));
    sdktest::FailAllocations(0);
    ASSERT_TRUE(ReadNgonIndexMap(cylinder.get(), &count, &map));
    Int32** lists = nullptr;
    sdktest::FailAllocations(1);
    EXPECT_FALSE(ReadNgonPolygonLists(cylinder.get(), count, map, &lists));
    sdktest::FailAllocations(0);
    CoreFree(map);
}

TEST(SdkPrimitives, CircleIsAClosedLinearSpline)
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* circle = testsupport::AddObject(doc, Ocircle);
    circle->GetDataInstance()->SetFloat(PRIM_CIRCLE_RADIUS, 10.0);
    circle->GetDataInstance()->SetInt32(PRIM_CIRCLE_POINTS, 4);
    // A circle is a generator that yields a spline. Its points exist only after ExecutePasses
    // builds them.
    EXPECT_EQ(circle->GetInfo(), OBJECT_GENERATOR | OBJECT_ISSPLINE);
    doc->ExecutePasses();
    SplineObject* spline = circle->GetRealSpline();
    ASSERT_NE(spline, nullptr);
    EXPECT_TRUE(spline->IsClosed());
    EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::LINEAR);
    ASSERT_EQ(spline->GetPointCount(), 4);
    // With radius 10 and 4 points, the points lie a quarter turn apart, so point 1 is at y 10 and
    // point 2 at x -10. Trigonometry makes these inexact, hence the tolerance.
    EXPECT_NEAR(spline->GetPointR()[1].y, 10.0, 1e-12);
    EXPECT_NEAR(spline->GetPointR()[2].x, -10.0, 1e-12);
    // The circle was added to doc, so freeing the document frees it too.
    BaseDocument::Free(doc);
}

} // namespace
