#include "MeshImport.h"
#include "host_test_support.h"

#include <cmath>
#include <map>

using testsupport::TempFolder;

namespace
{

// Corner counts of every polygon, sorted, so formats that reorder faces compare alike.
std::multiset<Int32> CornerCounts(const host::PlainMesh& mesh)
{
    std::multiset<Int32> counts;
    for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
        counts.insert(mesh.CornerCount(p));
    return counts;
}

// Signed volume by the divergence theorem over fan triangles; positive when normals point out.
Float SignedVolume(const host::PlainMesh& mesh)
{
    Float volume = 0.0;
    for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
    {
        const Int32* c = mesh.Corners(p);
        for (Int32 k = 1; k + 1 < mesh.CornerCount(p); ++k)
        {
            const Vector& a = mesh.points[std::size_t(c[0])];
            const Vector& b = mesh.points[std::size_t(c[k])];
            const Vector& d = mesh.points[std::size_t(c[k + 1])];
            volume += Dot(a, Cross(b, d)) / 6.0;
        }
    }
    return volume;
}

// Every directed side used once and its reverse once: a closed, consistently wound surface.
bool IsClosedAndConsistent(const host::PlainMesh& mesh)
{
    std::map<std::pair<Int32, Int32>, int> sides;
    for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
        for (Int32 k = 0; k < mesh.CornerCount(p); ++k)
            ++sides[{mesh.Corners(p)[k], mesh.Corners(p)[(k + 1) % mesh.CornerCount(p)]}];
    for (const auto& side : sides)
        if (side.second != 1 || sides.count({side.first.second, side.first.first}) == 0)
            return false;
    return true;
}

} // namespace

class MeshImportFormats : public ::testing::TestWithParam<std::string>
{
};

TEST_P(MeshImportFormats, KeepsQuadsAndNgonsAndSharesPoints)
{
    TempFolder folder;
    const host::PlainMesh source = testsupport::MixedPolygonMesh();
    const std::string path =
        folder.Write("mixed." + GetParam(), testsupport::MeshFileText(source, GetParam()));
    host::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(host::ImportMesh(path, mesh, error)) << error;
    EXPECT_EQ(mesh.PointCount(), source.PointCount()) << "identical positions become one point";
    EXPECT_TRUE(host::FindMeshFault(mesh).empty());
    if (GetParam() == "stl")
        EXPECT_EQ(CornerCounts(mesh), (std::multiset<Int32>{3, 3, 3, 3, 3, 3})) << "STL holds triangles only";
    else
    {
        EXPECT_EQ(CornerCounts(mesh), (std::multiset<Int32>{3, 4, 5}));
        // Each polygon keeps its points in order (up to where the file starts it).
        for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
        {
            std::vector<Vector> got;
            for (Int32 k = 0; k < mesh.CornerCount(p); ++k)
                got.push_back(mesh.points[std::size_t(mesh.Corners(p)[k])]);
            bool matched = false;
            for (Int32 q = 0; q < source.PolygonCount() && !matched; ++q)
            {
                if (source.CornerCount(q) != Int32(got.size()))
                    continue;
                for (std::size_t start = 0; start < got.size() && !matched; ++start)
                {
                    matched = true;
                    for (std::size_t k = 0; k < got.size(); ++k)
                        matched = matched && got[(start + k) % got.size()] ==
                                                 source.points[std::size_t(source.Corners(q)[k])];
                }
            }
            EXPECT_TRUE(matched) << "polygon " << p << " lost its corner order";
        }
    }
}

TEST_P(MeshImportFormats, ClosedCubeStaysClosedAndOutward)
{
    TempFolder folder;
    const host::PlainMesh cube = testsupport::PlainMeshOfMade(testsupport::MakeCube());
    const std::string path = folder.Write("cube." + GetParam(), testsupport::MeshFileText(cube, GetParam()));
    host::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(host::ImportMesh(path, mesh, error)) << error;
    EXPECT_EQ(mesh.PointCount(), 8);
    EXPECT_EQ(mesh.PolygonCount(), GetParam() == "stl" ? 12 : 6);
    EXPECT_TRUE(IsClosedAndConsistent(mesh));
    EXPECT_NEAR(SignedVolume(mesh), 200.0 * 200.0 * 200.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Host, MeshImportFormats, ::testing::Values("obj", "off", "ply", "stl"));

TEST(MeshImport, RecognisesMeshFilesByExtension)
{
    EXPECT_TRUE(host::IsMeshFile("a/b.obj"));
    EXPECT_TRUE(host::IsMeshFile("B.OFF"));
    EXPECT_TRUE(host::IsMeshFile("c.Ply"));
    EXPECT_TRUE(host::IsMeshFile("d.stl"));
    EXPECT_FALSE(host::IsMeshFile("scene.json"));
    EXPECT_FALSE(host::IsMeshFile("obj"));
}

TEST(MeshImport, BadFilesFailWithTheFileNamed)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        const char* text; // null: the file is not written
        const char* expected;
    };
    const Case cases[] = {
        {"missing.obj", nullptr, "no such file"},
        {"mesh.json", "{}", "not a mesh file"},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n", ""},
        {"empty.obj", "# nothing\n", ""},
        {"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", ""},
        {"nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n", ""},
        {"broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\nend_header\n1 2\n", ""},
        {"short.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n", ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder / c.name;
        if (c.text)
            folder.Write(c.name, c.text);
        host::PlainMesh mesh;
        std::string error;
        EXPECT_FALSE(host::ImportMesh(path, mesh, error)) << c.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(mesh.PolygonCount(), 0) << c.name << ": nothing half-read";
    }
}

TEST(MeshImport, NonFiniteCoordinateIsNamed)
{
    TempFolder folder;
    const std::string path = folder.Write("nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n");
    host::PlainMesh mesh;
    std::string error;
    ASSERT_FALSE(host::ImportMesh(path, mesh, error));
    EXPECT_NE(error.find("non-finite coordinate"), std::string::npos) << error;
}

TEST(Primitives, ClosedSolidsAreClosedOutwardAndNearTheirVolume)
{
    // The host counts a primitive's polygons as its SDK generator makes them.
    struct Case
    {
        const char* name;
        host::ObjectSpec object;
        Int32 points;
        Int32 polygons;
        Float volume;
        Float tolerance;
    };
    host::ObjectSpec cube;
    cube.kind = host::ObjectKind::CUBE;
    cube.cube.size = {2.0, 4.0, 6.0};
    cube.cube.segments[0] = 2;
    cube.cube.segments[1] = 3;
    cube.cube.segments[2] = 4;
    host::ObjectSpec sphere;
    sphere.kind = host::ObjectKind::SPHERE;
    host::ObjectSpec cylinder;
    cylinder.kind = host::ObjectKind::CYLINDER;
    const Float pi = 3.14159265358979323846;
    const Case cases[] = {
        // Lattice points on the surface: all (3*4*5) minus the inner (1*2*3).
        {"cube", cube, 3 * 4 * 5 - 1 * 2 * 3, 2 * (2 * 3 + 3 * 4 + 2 * 4), 48.0, 1e-9},
        {"sphere", sphere, 2 + 11 * 24, 24 * 12, 4.0 / 3.0 * pi * 1e6, 0.05 * 4.0 / 3.0 * pi * 1e6},
        // Each cap is a fan of 34 triangles.
        {"cylinder", cylinder, 5 * 36, 4 * 36 + 2 * 34, pi * 2500.0 * 200.0, 0.01 * pi * 2500 * 200},
    };
    for (const Case& c : cases)
    {
        const host::PlainMesh mesh = host::ObjectMesh(c.object);
        EXPECT_TRUE(host::FindMeshFault(mesh).empty()) << c.name;
        EXPECT_EQ(mesh.PointCount(), c.points) << c.name;
        EXPECT_EQ(mesh.PolygonCount(), c.polygons) << c.name;
        EXPECT_TRUE(IsClosedAndConsistent(mesh)) << c.name;
        EXPECT_NEAR(SignedVolume(mesh), c.volume, c.tolerance) << c.name;
    }
    host::ObjectSpec camera;
    camera.kind = host::ObjectKind::CAMERA;
    EXPECT_EQ(host::ObjectMesh(camera).PolygonCount(), 0) << "no polygons off polygon kinds";
}
