#include "Commands.h"
#include "FileNames.h"
#include "MeshImport.h"
#include "MeshText.h"
#include "host_test_support.h"
#include "sdk/testing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The file name of a mesh file in format ("ply-le" writes "NAME.ply").
std::string FileName(const std::string& name, const std::string& format)
{
    return name + "." + format.substr(0, 3);
}

TEST_P(MeshImportFormats, KeepsQuadsAndNgonsAndSharesPoints)
{
    TempFolder folder;
    const host::PlainMesh source = testsupport::MixedPolygonMesh();
    const std::string path =
        folder.Write(FileName("mixed", GetParam()), testsupport::MeshFileText(source, GetParam()));
    host::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(host::ImportMesh(path, mesh, error)) << error;
    EXPECT_EQ(mesh.PointCount(), source.PointCount()) << "identical positions become one point";
    EXPECT_TRUE(host::FindMeshFault(mesh).empty());
    if (GetParam().rfind("stl", 0) == 0)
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
    const std::string path =
        folder.Write(FileName("cube", GetParam()), testsupport::MeshFileText(cube, GetParam()));
    host::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(host::ImportMesh(path, mesh, error)) << error;
    EXPECT_EQ(mesh.PointCount(), 8);
    EXPECT_EQ(mesh.PolygonCount(), GetParam().rfind("stl", 0) == 0 ? 12 : 6);
    EXPECT_TRUE(IsClosedAndConsistent(mesh));
    EXPECT_NEAR(SignedVolume(mesh), 200.0 * 200.0 * 200.0, 1e-6);
}

TEST_P(MeshImportFormats, MemoryAndFileReadAlike)
{
    TempFolder folder;
    const std::string text = testsupport::MeshFileText(testsupport::MixedPolygonMesh(), GetParam());
    const std::string path = folder.Write(FileName("mixed", GetParam()), text);
    host::PlainMesh fromFile;
    host::PlainMesh fromMemory;
    std::string error;
    host::MeshFormat format;
    ASSERT_TRUE(host::MeshFormatOf(path, format));
    ASSERT_TRUE(host::ImportMesh(path, fromFile, error)) << error;
    ASSERT_TRUE(host::ReadMesh(text.data(), text.size(), format, "memory", fromMemory, error)) << error;
    EXPECT_EQ(fromFile, fromMemory);
    // Formats that keep polygons give the very mesh OBJ gives (points in order of first use).
    if (GetParam().rfind("stl", 0) != 0)
    {
        const std::string obj = testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "obj");
        host::PlainMesh fromObj;
        ASSERT_TRUE(host::ReadMesh(obj.data(), obj.size(), host::MeshFormat::OBJ, "obj", fromObj, error))
            << error;
        EXPECT_EQ(fromMemory, fromObj);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, MeshImportFormats,
                         ::testing::Values("obj", "off", "ply", "ply-le", "ply-be", "stl", "stl-bin"));

TEST(MeshImport, LongPolygonStaysOnePolygon)
{
    // 300 corners on a circle, as one polygon.
    host::PlainMesh ring;
    std::vector<Int32> corners;
    for (Int32 k = 0; k < 300; ++k)
    {
        const Float angle = 2.0 * 3.14159265358979323846 * k / 300.0;
        ring.points.push_back({std::cos(angle), std::sin(angle), 0.0});
        corners.push_back(k);
    }
    ring.AddPolygon(corners.data(), Int32(corners.size()));
    for (const char* format : {"obj", "off", "ply"})
    {
        std::string text = testsupport::MeshFileText(ring, format);
        const std::size_t uchar = text.find("list uchar");
        if (uchar != std::string::npos)
            text.replace(uchar, 10, "list ushort"); // 300 corners need more than a uchar
        host::MeshFormat kind;
        ASSERT_TRUE(host::MeshFormatOf(FileName("ring", format), kind));
        host::PlainMesh mesh;
        std::string error;
        ASSERT_TRUE(host::ReadMesh(text.data(), text.size(), kind, "ring", mesh, error))
            << format << ": " << error;
        EXPECT_EQ(mesh.PolygonCount(), 1) << format;
        EXPECT_EQ(mesh.CornerCount(0), 300) << format;
    }
}

TEST(MeshImport, IdenticalPositionsMergeAndUnusedPointsGo)
{
    // Each face lists its own copies of the shared corners (one written as -0), and point 6 is
    // used by no face.
    const std::string off = "OFF\n7 2 0\n0 0 0\n1 0 0\n1 1 0\n-0 0 0\n1 1 0\n0 1 0\n5 5 5\n"
                            "3 0 1 2\n3 3 4 5\n";
    host::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(host::ReadMesh(off.data(), off.size(), host::MeshFormat::OFF, "m.off", mesh, error)) << error;
    host::PlainMesh expected;
    expected.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    expected.AddPolygon({0, 1, 2});
    expected.AddPolygon({0, 2, 3});
    EXPECT_EQ(mesh, expected);
    EXPECT_FALSE(std::signbit(mesh.points[0].x));

    // A merged point keeps the position its first use gives it, here the -0 listed second.
    const std::string reversed = "OFF\n7 2 0\n0 0 0\n1 0 0\n1 1 0\n-0 0 0\n1 1 0\n0 1 0\n5 5 5\n"
                                 "3 3 4 5\n3 0 1 2\n";
    ASSERT_TRUE(host::ReadMesh(reversed.data(), reversed.size(), host::MeshFormat::OFF, "m.off", mesh, error))
        << error;
    expected.points = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}};
    expected.corners = {0, 1, 2, 0, 3, 1};
    EXPECT_EQ(mesh, expected);
    EXPECT_TRUE(std::signbit(mesh.points[0].x));
}

TEST(MeshImport, PointsAndLinesAreSkipped)
{
    const std::string off = "OFF\n4 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 3\n2 2 3\n3 0 1 2\n";
    const std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty double x\nproperty double y\n"
                            "property double z\nelement face 3\nproperty list uchar uint vertex_index\n"
                            "end_header\n0 0 0\n1 0 0\n1 1 0\n0\n2 0 1\n3 0 1 2\n";
    for (const auto& [format, text] :
         {std::pair{host::MeshFormat::OFF, off}, std::pair{host::MeshFormat::PLY, ply}})
    {
        host::PlainMesh mesh;
        std::string error;
        ASSERT_TRUE(host::ReadMesh(text.data(), text.size(), format, "m", mesh, error)) << error;
        EXPECT_EQ(mesh.PolygonCount(), 1);
        EXPECT_EQ(mesh.PointCount(), 3);
    }
}

TEST(MeshImport, FileVariantsLoad)
{
    struct Case
    {
        const char* name;
        std::string text;
        Int32 polygons;
    };
    const Case cases[] = {
        {"keyword.off", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 1 0 0\n", 1},
        {"no keyword.off", "# counts first\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 1},
        {"normals.off", "NOFF\n3 1 0\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n3 0 1 2\n", 1},
        {"crlf.ply",
         "ply\r\nformat ascii 1.0\r\nelement vertex 3\r\nproperty float x\r\nproperty float y\r\n"
         "property float z\r\nproperty uchar red\r\nelement face 1\r\n"
         "property list uint8 int32 vertex_indices\r\nproperty int flags\r\nelement edge 1\r\n"
         "property int vertex1\r\nproperty int vertex2\r\nend_header\r\n0 0 0 255\r\n"
         "1 0 0 0\r\n0 1 0 7\r\n3 0 1 2 -5\r\n0 1\r\n",
         1},
        {"two solids.stl",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
         "vertex 0 1 0\nendloop\nendfacet\nendsolid a\nSOLID B\nFACET NORMAL nan nan nan\n"
         "OUTER LOOP VERTEX 0 0 1 VERTEX 1 0 1 VERTEX 0 1 1 ENDLOOP ENDFACET ENDSOLID\n",
         2},
        {"continued.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \\\n 3\n", 1},
        {"continued comment.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 \\ # a note\n2 \\\n3\n# not continued \\\nf 1 2 3\n", 2},
        {"texture.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n", 1},
        {"index forms.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0\nvt 0 1\nvt 0 1 0\nvn 0 0 1\n"
         "f 1 2 3\nf 1/1 2/2 4/3\nf 1//1 2//1 4//1\nf 1/3/1 4/2/1 3/1/1\nf -4/-3/-1 -3/-2/-1 -2/-1/-1\n",
         5},
        {"w and colours.obj", "v 0 0 0 1\nv 1 0 0 0.5\nv 0 1 0 0.2 0.4 0.6\nf 1 2 3\n", 1},
        {"statements ignored.obj",
         "mtllib house.mtl\no house\ng walls roof\ns 1\nusemtl brick\nv 0 0 0\nv 1 0 0\nv 0 1 0\ns off\n"
         "f 1 2 3 # trailing comment\n",
         1},
        {"lines and points.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3 1\nl 1/1 2/1\np 1 2\nf 1 2\nf 3\nf 1 2 3\nvt 0 0\n", 1},
        {"forward.obj", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", 1},
        {"crlf.obj", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", 1},
        {"hexagon.obj", "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 2 0\nv -1 1 0\nf 1 2 3 4 5 6\n", 1},
        {"binary.stl", testsupport::MeshFileText(testsupport::MixedPolygonMesh(), "stl-bin"), 6},
    };
    for (const Case& c : cases)
    {
        host::MeshFormat format;
        ASSERT_TRUE(host::MeshFormatOf(c.name, format)) << c.name;
        host::PlainMesh mesh;
        std::string error;
        EXPECT_TRUE(host::ReadMesh(c.text.data(), c.text.size(), format, c.name, mesh, error)) << error;
        EXPECT_EQ(mesh.PolygonCount(), c.polygons) << c.name;
    }
}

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
    // How a case's path is made.
    enum class Kind
    {
        TEXT,      // a file holding text
        MISSING,   // nothing there
        DIRECTORY, // a folder
        FIFO,      // a named pipe, which no one writes: opening it to read would wait
        DEVICE,    // a link to /dev/zero, which never ends
        LOOP,      // a link to itself
    };
    struct Case
    {
        const char* name;
        Kind kind;
        const char* text;
        const char* expected; // the start of what follows "PATH: "
    };
    const Case cases[] = {
        {"missing.obj", Kind::MISSING, nullptr, "no such file"},
        {"mesh.json", Kind::TEXT, "{}", "not a mesh file"},
        {"lines.obj", Kind::TEXT, "v 0 0 0\nv 1 0 0\nl 1 2\n", "holds no polygons"},
        {"comment.obj", Kind::TEXT, "# nothing\n", "holds no polygons"},
        {"index.obj", Kind::TEXT, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n",
         "line 4: vertex index 9 out of range"},
        {"nan.obj", Kind::TEXT, "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n",
         "line 2: vertex 2: non-finite coordinate"},
        {"broken.ply", Kind::TEXT, "ply\nformat ascii 1.0\nelement vertex 3\nend_header\n1 2\n", ""},
        {"short.off", Kind::TEXT, "OFF\n3 1 0\n0 0 0\n1 0 0\n", ""},
        // What the path is, when it is no regular file; the system's reason when it cannot be read.
        {"folder.obj", Kind::DIRECTORY, nullptr, "a directory, not a regular file"},
        {"pipe.off", Kind::FIFO, nullptr, "a FIFO (named pipe), not a regular file"},
        {"device.stl", Kind::DEVICE, nullptr, "a character device, not a regular file"},
        {"loop.ply", Kind::LOOP, nullptr, "cannot be read: Too many levels of symbolic links"},
        {"index.obj/inside.obj", Kind::MISSING, nullptr, "cannot be read: Not a directory"},
        // An empty file says so in every format.
        {"empty.stl", Kind::TEXT, "", "the file is empty"},
        {"empty.obj", Kind::TEXT, "", "the file is empty"},
        {"empty.off", Kind::TEXT, "", "the file is empty"},
        {"empty.ply", Kind::TEXT, "", "the file is empty"},
        // A name holding a line break stays on the error's one line.
        {"two\nlines.obj", Kind::MISSING, nullptr, "no such file"},
        {"two\nlines.off", Kind::TEXT, "", "the file is empty"},
    };
    // A path that is no mesh file's is worded alike for a scene file of the same kind.
    auto sceneSibling = [&](const std::string& path)
    { return std::filesystem::path(path).replace_extension(".json").string(); };
    for (const Case& c : cases)
    {
        const std::string path = folder / c.name;
        const std::vector<std::string> paths = {path, sceneSibling(path)};
        for (const std::string& made : paths)
        {
            if (made != path && c.kind == Kind::TEXT)
                continue;
            switch (c.kind)
            {
            case Kind::TEXT:
                folder.Write(c.name, c.text);
                break;
            case Kind::MISSING:
                break;
            case Kind::DIRECTORY:
                std::filesystem::create_directory(made);
                break;
            case Kind::FIFO:
                ASSERT_EQ(::mkfifo(made.c_str(), 0600), 0) << made;
                break;
            case Kind::DEVICE:
                std::filesystem::create_symlink("/dev/zero", made);
                break;
            case Kind::LOOP:
                std::filesystem::create_symlink(made, made);
                break;
            }
        }
        host::PlainMesh mesh;
        std::string error;
        EXPECT_FALSE(host::ImportMesh(path, mesh, error)) << c.name;
        const std::string start = host::ShownFileName(path) + ": " + c.expected;
        EXPECT_EQ(error.compare(0, start.size(), start), 0) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(mesh.PolygonCount(), 0) << c.name << ": nothing half-read";
        if (c.kind == Kind::TEXT)
            continue;
        host::SceneSpec scene;
        EXPECT_FALSE(host::LoadScene(paths[1], testsupport::Vocabulary(), scene, error)) << paths[1];
        const std::string sceneStart = host::ShownFileName(paths[1]) + ": " + c.expected;
        EXPECT_EQ(error.compare(0, sceneStart.size(), sceneStart), 0) << c.name << ": " << error;
    }
}

TEST(MeshImport, FileNamesShowWhereTheyEnd)
{
    // Names are shown as they are unless a control character or a double quote would break the
    // line or hide where the name ends: then quoted and escaped as in C.
    const std::pair<std::string, std::string> names[] = {
        {"plain/name.obj", "plain/name.obj"},
        {"with space\\and backslash.obj", "with space\\and backslash.obj"},
        {"\xC3\xA9t\xC3\xA9.obj", "\xC3\xA9t\xC3\xA9.obj"},
        {"two\nlines.obj", "\"two\\nlines.obj\""},
        {"tab\t\\cr\r.off", "\"tab\\t\\\\cr\\r.off\""},
        {"say \"hi\".ply", "\"say \\\"hi\\\".ply\""},
        {std::string("bell\a nul\0 del\x7f.stl", 19), "\"bell\\007 nul\\000 del\\177.stl\""},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(host::ShownFileName(name), shown);

    // The scene reader shows its file and the mesh files it names the same way.
    host::SceneSpec scene;
    std::string error;
    EXPECT_FALSE(host::LoadScene("no\nsuch.json", testsupport::Vocabulary(), scene, error));
    EXPECT_EQ(error, "\"no\\nsuch.json\": no such file");
    EXPECT_FALSE(host::ParseScene("{", "cut\n.json", testsupport::Vocabulary(), scene, error));
    EXPECT_EQ(error.rfind("\"cut\\n.json\": ", 0), 0u) << error;
    EXPECT_FALSE(host::ParseScene("{\"version\": 1, \"objects\": [{\"type\": \"x\"}]}", "bad\t.json",
                                  testsupport::Vocabulary(), scene, error));
    EXPECT_EQ(error, "\"bad\\t.json\": objects[0].type: unknown object type \"x\"");
    EXPECT_FALSE(
        host::ParseScene("{\"version\": 1, \"objects\": [{\"type\": \"mesh\", \"file\": \"a\\nb.obj\"}]}",
                         "/s/scene.json", testsupport::Vocabulary(), scene, error));
    EXPECT_EQ(error, "/s/scene.json: objects[0].file: \"/s/a\\nb.obj\": no such file");
}

TEST(MeshImport, FileNamesAreWholeOrMemoryRanOut)
{
    // A name cut short where memory ran out would pass for another file in an error line or a
    // "saved" line: each allocation failing in turn gives the whole name or std::bad_alloc.
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is not the host core's";
    const std::string name = "/a/folder/" + std::string(3000, 'x') + "\nname.json";
    const std::string shown = host::ShownFileName(name), quoted = host::QuotedName(name);
    ASSERT_EQ(shown.size(), name.size() + 3);
    for (const auto& make : {&host::ShownFileName, &host::QuotedName})
    {
        const std::string whole = make(name);
        int ranOut = 0;
        for (Int64 n = 1; n <= 40; ++n)
        {
            std::string made;
            sdktest::FailAllocationAt(n);
            try
            {
                made = make(name);
            }
            catch (const std::bad_alloc&)
            {
                ++ranOut;
                made = whole;
            }
            sdktest::FailAllocationAt(0);
            EXPECT_TRUE(made == whole) << "allocation " << n << " failed: " << made.size() << " bytes made";
        }
        EXPECT_GT(ranOut, 2);
    }
    EXPECT_EQ(quoted, shown);
}

TEST(MeshImport, UnreadableFileGivesTheSystemsReason)
{
    TempFolder folder;
    // Mesh and scene files alike.
    const std::string path = folder.Write("locked.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string scenePath = folder.Write("locked.json", "{\"objects\": []}");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(scenePath.c_str(), 0), 0);
    // Root reads any file: the import runs as another user then.
    const std::string error = testsupport::InChild(
        []
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return std::string("cannot leave root");
            return std::string();
        },
        [&]
        {
            host::PlainMesh mesh;
            host::SceneSpec scene;
            std::string fault;
            std::string sceneFault;
            if (host::ImportMesh(path, mesh, fault) ||
                host::LoadScene(scenePath, testsupport::Vocabulary(), scene, sceneFault))
                return std::string("read");
            return fault + "\n" + sceneFault;
        });
    if (error == "read")
        GTEST_SKIP() << "this user reads files without permission";
    EXPECT_EQ(error, path + ": cannot be read: " + std::strerror(EACCES) + "\n" + scenePath +
                         ": cannot be read: " + std::strerror(EACCES));
}

TEST(MeshImport, FileReaderSaysWhatAnOpenFileIs)
{
    // An open pipe is not read (it could wait for ever); a descriptor that cannot be read names
    // the system's reason.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    host::PlainMesh mesh;
    std::string error;
    EXPECT_FALSE(host::ReadMeshFile(pipeEnds[0], host::MeshFormat::OBJ, "in.obj", mesh, error));
    EXPECT_EQ(error, "in.obj: a FIFO (named pipe), not a regular file");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    TempFolder folder;
    const std::string path = folder.Write("write-only.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(host::ReadMeshFile(fd, host::MeshFormat::OBJ, "w.obj", mesh, error));
    EXPECT_EQ(error, std::string("w.obj: cannot be read: ") + std::strerror(EBADF));
    EXPECT_EQ(mesh.PolygonCount(), 0);
    ::close(fd);
}

// A binary PLY of a triangle: header, three float points, then the face (a uchar count and its
// int indices, as given).
std::string BinaryTriangle(const char* endHeader, std::uint8_t count, std::vector<std::int32_t> indices,
                           const std::string& after = "")
{
    std::string text = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 1\n"
                       "property list uchar int vertex_indices\n";
    text += endHeader;
    for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        testsupport::meshfiles::PutBinary(text, c, false);
    testsupport::meshfiles::PutBinary(text, count, false);
    for (std::int32_t index : indices)
        testsupport::meshfiles::PutBinary(text, index, false);
    return text + after;
}

// A binary STL of one triangle whose last corner (at byte 84 + 12 + 2 * 12) has x.
std::string BinaryStlTriangle(float x)
{
    std::string text(80, ' ');
    testsupport::meshfiles::PutBinary(text, std::uint32_t(1), false);
    for (float c : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, x, 1.f, 0.f})
        testsupport::meshfiles::PutBinary(text, c, false);
    testsupport::meshfiles::PutBinary(text, std::uint16_t(0), false);
    return text;
}

// A binary STL whose header begins with "solid", as some writers make it, cut short by 20 bytes.
std::string CutBinaryWithSolidHeader()
{
    std::string text = "solid part";
    text.resize(80, ' ');
    testsupport::meshfiles::PutBinary(text, std::uint32_t(2), false);
    for (int t = 0; t < 2; ++t)
    {
        for (float c : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f})
            testsupport::meshfiles::PutBinary(text, c, false);
        testsupport::meshfiles::PutBinary(text, std::uint16_t(0), false);
    }
    return text.substr(0, text.size() - 20);
}

// A damaged mesh file (its name gives the format) and the fault its error names.
struct DamagedFile
{
    const char* name;
    std::string text;
    const char* expected;
};

// The header of an ASCII PLY of three points and one face.
const std::string kTrianglePlyHeader = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                       "property float y\nproperty float z\nelement face 1\n"
                                       "property list uchar int vertex_indices\nend_header\n";

// Damaged files of every format, each with the start of the fault it must give.
std::vector<DamagedFile> DamagedFiles()
{
    const std::string& triangleHeader = kTrianglePlyHeader;
    const std::string triangle = "0 0 0\n1 0 0\n0 1 0\n";
    const std::string facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    // Words of a few kilobytes, so that a file read a byte at a time takes few reads.
    std::string longName;
    while (longName.size() <= host::MeshSource::kMaxLine)
        longName += " " + std::string(4095, 'n');
    return {
        // PLY header
        {"damaged end_header.ply",
         BinaryTriangle("end_he\x01"
                        "der\n",
                        3, {0, 1, 2}),
         "line 9: bad header line \"end_he?der\""},
        {"cut header.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n",
         "line 4: the header ends before \"end_header\""},
        {"cut line.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty fl", "line 4: the header ends"},
        {"not ply.ply", "plyx\n", "line 1: not a PLY file"},
        {"version.ply", "ply\nformat ascii 2.0\nend_header\n", "line 2: unknown format"},
        {"type.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty real x\nend_header\n",
         "line 4: bad property type"},
        {"no x.ply",
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float y\nproperty float z\nend_header\n0 0\n",
         "line 3: the element \"vertex\" lacks a scalar x, y or z"},
        {"two vertex elements.ply",
         "ply\nformat ascii 1.0\nelement vertex 0\nelement face 0\nelement vertex 0\nend_header\n",
         "line 5: a second element \"vertex\""},
        {"two x.ply",
         "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nproperty float y\nproperty float x\n"
         "end_header\n",
         "line 6: a second property \"x\""},
        {"real indices.ply",
         "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nproperty float y\n"
         "property float z\nelement face 0\nproperty list uchar float vertex_indices\nend_header\n",
         "line 8: the corner list \"vertex_indices\" must hold integers"},
        // Counts beyond the file
        {"billion.ply",
         "ply\nformat ascii 1.0\nelement vertex 1000000000\nproperty float x\nproperty float y\n"
         "property float z\nend_header\n0 0 0\n",
         "line 3: 1000000000 items of \"vertex\" cannot fit in the 6 bytes after the header"},
        {"billion faces.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1000000000\nproperty list uchar int vertex_indices\nend_header\n" +
             triangle,
         "line 7: 1000000000 items of \"face\" cannot fit"},
        {"billion.off", "OFF\n1000000000 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "line 2: 1000000000 vertices and 1 faces cannot fit in the 26 bytes that follow"},
        {"huge.off", "OFF\n3 99999999999999999999 0\n", "line 2: bad count \"99999999999999999999\""},
        // Indices
        {"range.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
         "line 6: face 0: vertex index \"3\" out of range (3 vertices)"},
        {"negative.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n",
         "line 6: face 0: vertex index \"-1\" out of range"},
        {"range.ply", triangleHeader + triangle + "3 0 1 3\n",
         "line 13: face 0: vertex index 3 out of range"},
        {"negative.ply", BinaryTriangle("end_header\n", 3, {0, -1, 2}),
         "byte 210: face 0: vertex index -1 out of range (3 vertices)"},
        {"wrapped.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4294967295\n", "line 4: bad index \"4294967295\""},
        {"range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\nv 1 1 1\nf 1 2 5\n",
         "line 6: vertex index 5 out of range (4 vertices)"},
        {"before.obj", "v 0 0 0\nv 1 0 0\nf -1 -2 -3\nv 0 1 0\n",
         "line 3: index \"-3\" reaches before the first vertex"},
        {"zero.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: bad index \"0\""},
        {"parts.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", "line 4: bad index \"1/1/1/1\""},
        {"empty texture.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2 3\n", "line 4: bad index \"1/\""},
        {"empty normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1/ 2/1/ 3/1/\n",
         "line 5: bad index \"1/1/\""},
        {"no vertex.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf //1 2 3\n", "line 5: bad index \"//1\""},
        {"texture range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/99 2/1 3/1\n",
         "line 5: texture coordinate index 99 out of range (1 texture coordinates)"},
        {"no textures.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n",
         "line 4: texture coordinate index 1 out of range (0 texture coordinates)"},
        {"normal range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//1\n",
         "line 5: normal index 2 out of range (1 normals)"},
        {"normal before.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//-2 2//1 3//1\n",
         "line 5: index \"1//-2\" reaches before the first normal"},
        {"line index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 7\n",
         "line 5: vertex index 7 out of range (3 vertices)"},
        {"point index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\np 0\n", "line 5: bad index \"0\""},
        {"continued range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \\\n 9\n",
         "line 4: vertex index 9 out of range (3 vertices)"},
        // OBJ statements
        {"two coordinates.obj", "v 0 0 0\nv 1 0\nv 0 1 0\nf 1 2 3\n",
         "line 2: a vertex needs 3 coordinates, the line gives 2"},
        {"five values.obj", "v 0 0 0 1 1\n",
         "line 1: a vertex is x y z, x y z w or x y z r g b, the line gives 5 values"},
        {"word.obj", "v 0 0 0\nv 1 0 zero\n", "line 2: \"zero\" is not a number"},
        {"texture values.obj", "vt 0 0 0 0\n",
         "line 1: a texture coordinate takes 1 to 3 values, the line gives 4"},
        {"normal values.obj", "vn 0 1\n", "line 1: a normal takes 3 values, the line gives 2"},
        {"normal word.obj", "vn 0 1 x\n", "line 1: \"x\" is not a number"},
        {"unknown.obj", "v 0 0 0\nvertex 1 2 3\n", "line 2: unknown statement \"vertex\""},
        {"binary.obj", std::string("v 0 0 0\n\x7f\x01\x02 1\n", 14), "line 2: unknown statement \"???\""},
        {"infinite.obj", "v 0 0 0\nv 1e999 0 0\nv 0 1 0\nf 1 2 3\n",
         "line 2: vertex 2: non-finite coordinate"},
        {"two corners.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n", "holds no polygons"},
        // Binary STL
        {"no triangles.stl", std::string(84, '\0'), "holds no polygons"},
        {"nan binary.stl", BinaryStlTriangle(std::nanf("")), "byte 120: triangle 0: non-finite coordinate"},
        {"infinite binary.stl", BinaryStlTriangle(HUGE_VALF), "byte 120: triangle 0: non-finite coordinate"},
        {"cut binary.stl", CutBinaryWithSolidHeader(),
         "neither an ASCII STL (line 1: a NUL byte, which text does not hold) nor a binary STL (the header's "
         "triangle count needs 184 bytes, the file has 164)"},
        {"obj named stl.stl", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "neither an ASCII STL (no \"solid\" at the start) nor a binary STL (shorter than 84 bytes)"},
        // Lists and lines that hold more or less than they say
        {"list 255.ply", triangleHeader + triangle + "255 0 1 2\n",
         "line 13: face 0: a list of 255 values, the line holds 3"},
        {"list 255 binary.ply", BinaryTriangle("end_header\n", 255, {0, 1, 2}),
         "byte 206: face 0: a list of 255 values, 12 bytes are left"},
        {"extra value.ply", triangleHeader + "0 0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "line 10: vertex 0: more values than the element has properties"},
        {"short line.ply", triangleHeader + "0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "line 10: vertex 0: the line ends before the element's last property"},
        {"uchar.ply",
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
         "property float z\nproperty uchar red\nend_header\n0 0 0 256\n",
         "line 9: vertex 0: \"256\" is no uchar"},
        {"trailing.ply", BinaryTriangle("end_header\n", 3, {0, 1, 2}, "xy"),
         "byte 218: 2 bytes after the last element"},
        {"cut body.ply", BinaryTriangle("end_header\n", 3, {0, 1}),
         "byte 206: face 0: a list of 3 values, 8 bytes are left"},
        {"text after.ply", triangleHeader + triangle + "3 0 1 2\n4\n",
         "line 14: text after the last element"},
        {"few corners.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n4 0 1 2\n",
         "line 6: face 0: 4 corners declared, the line lists 3"},
        {"colour.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 1 1 1 1 1\n",
         "line 6: face 0: unexpected \"1\" after 3 corners"},
        {"vertex values.off", "OFF\n3 1 0\n0 0 0 1\n1 0 0\n0 1 0\n3 0 1 2\n",
         "line 3: vertex 0: 4 values, expected 3"},
        {"cut.off", "OFF\n3 0 0\n0.5 0.5 0.5\n1.5 0 0\n", "line 4: the file ends after 2 of 3 vertices"},
        {"short.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n",
         "line 2: 3 vertices and 1 faces cannot fit in the 12 bytes"},
        {"after.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n",
         "line 7: text after the last face"},
        {"keyword.off", "4OFF\n", "line 1: \"4OFF\": homogeneous or n-dimensional OFF is not supported"},
        {"counts.off", "OFF\n3 1\n", "line 2: expected the vertex, face and edge counts"},
        {"empty.off", "", "the file is empty"},
        {"blank.off", "# nothing\n\n", "empty: no OFF header"},
        // The STL grammar
        {"four vertices.stl", "solid s\n" + facet + "vertex 1 1 0\nendloop\nendfacet\nendsolid s\n",
         "line 7: facet 0 has more than 3 vertices"},
        {"two vertices.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n",
         "line 6: facet 0 has 2 vertices, not 3"},
        {"no endsolid.stl", "solid s\n" + facet + "endloop\nendfacet\n",
         "line 9: expected \"facet\" or \"endsolid\", found the end of the file"},
        {"no loop.stl", "solid s\nfacet normal 0 0 1\nvertex 0 0 0\n",
         "line 3: expected \"outer\", found \"vertex\""},
        {"number.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0x 0\n",
         "line 4: expected a number, found \"0x\""},
        {"after.stl", "solid s\nendsolid s\ngarbage\n", "line 3: expected \"solid\" or the end of the file"},
        {"long solid name.stl", "solid" + longName + "\n" + facet + "endloop\nendfacet\nendsolid\n",
         "line 1: a solid name of more than 4 MB"},
        {"long endsolid name.stl", "solid s\n" + facet + "endloop\nendfacet\nendsolid" + longName + "\n",
         "line 9: a solid name of more than 4 MB"},
        {"neither.stl", "hello",
         "neither an ASCII STL (no \"solid\" at the start) nor a binary STL (shorter"},
        {"binary size.stl", std::string(80, ' ') + std::string("\x01\0\0\0", 4) + std::string(49, '\0'),
         "a binary STL (the header's triangle count needs 134 bytes, the file has 133)"},
        // Coordinates
        {"nan.off", "OFF\n3 1 0\n0 0 0\nnan 0 0\n0 1 0\n3 0 1 2\n",
         "line 4: vertex 1: non-finite coordinate"},
        {"overflow.ply", triangleHeader + "0 0 0\n1e999 0 0\n0 1 0\n3 0 1 2\n",
         "line 11: vertex 1: non-finite coordinate"},
        {"inf.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 inf 0\n",
         "line 5: facet 0: non-finite coordinate"},
    };
}

TEST(MeshImport, DamagedFilesNameTheFileThePlaceAndTheFault)
{
    for (const DamagedFile& c : DamagedFiles())
    {
        host::MeshFormat format;
        ASSERT_TRUE(host::MeshFormatOf(c.name, format)) << c.name;
        host::PlainMesh mesh;
        std::string error;
        EXPECT_FALSE(host::ReadMesh(c.text.data(), c.text.size(), format, c.name, mesh, error)) << c.name;
        EXPECT_EQ(error.rfind(std::string(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(mesh.PolygonCount(), 0) << c.name;
    }
}

// text with its '\n' written as end, or in turn as "\n", "\r", "\r\n" and "\n\r" when end is
// empty.
std::string WithLineEnds(const std::string& text, const std::string& end)
{
    const std::string ends[] = {"\n", "\r", "\r\n", "\n\r"};
    std::string out;
    std::size_t lines = 0;
    for (const char c : text)
        out += c != '\n' ? std::string(1, c) : !end.empty() ? end : ends[lines++ % 4];
    return out;
}

// text read as a mesh file named name (which gives the format) through the file reader, block
// bytes at a time, or from memory when block is 0.
bool ReadAsFile(const TempFolder& folder, const std::string& name, const std::string& text, std::size_t block,
                host::PlainMesh& mesh, std::string& error)
{
    host::MeshFormat format;
    if (!host::MeshFormatOf(name, format))
    {
        error = "no mesh file name: " + name;
        return false;
    }
    if (block == 0)
        return host::ReadMesh(text.data(), text.size(), format, name, mesh, error);
    const int fd = ::open(folder.Write("read-as-file", text).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot open " + name;
        return false;
    }
    const bool read = host::ReadMeshFile(fd, format, name, mesh, error, block);
    ::close(fd);
    return read;
}

// The number N of the first "line N" in error; 0 when there is none.
std::size_t LineOf(const std::string& error)
{
    const std::size_t at = error.find("line ");
    return at == std::string::npos ? 0 : std::size_t(std::strtoul(error.c_str() + at + 5, nullptr, 10));
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

TEST(MeshImport, DamagedTextNamesTheSameLineWithAnyLineEnd)
{
    // Each damaged text file fails alike with a byte-order mark before it and with its lines
    // ended by '\r' (as many bytes), and on the same line with "\r\n" or "\n\r"; from memory and
    // from a file read a byte or two at a time, which splits the pairs between reads.
    TempFolder folder;
    std::size_t checked = 0;
    for (const DamagedFile& c : DamagedFiles())
    {
        const bool plainText =
            !c.text.empty() && std::all_of(c.text.begin(), c.text.end(),
                                           [](char k) { return (k >= ' ' && k < 127) || k == '\n'; });
        if (!plainText)
            continue;
        host::MeshFormat format;
        ASSERT_TRUE(host::MeshFormatOf(c.name, format));
        host::PlainMesh mesh;
        std::string expected;
        ASSERT_FALSE(host::ReadMesh(c.text.data(), c.text.size(), format, c.name, mesh, expected)) << c.name;
        const std::pair<std::string, bool> variants[] = {{kByteOrderMark + c.text, true},
                                                         {WithLineEnds(c.text, "\r"), true},
                                                         {WithLineEnds(c.text, "\r\n"), false},
                                                         {WithLineEnds(c.text, "\n\r"), false}};
        for (const auto& [text, sameBytes] : variants)
            for (const std::size_t block : {0, 1, 2}) // 0: from memory
            {
                std::string error;
                EXPECT_FALSE(ReadAsFile(folder, c.name, text, block, mesh, error));
                if (sameBytes)
                    EXPECT_EQ(error, expected) << "block " << block;
                else
                    EXPECT_EQ(LineOf(error), LineOf(expected)) << error << " (block " << block << ")";
            }
        ++checked;
    }
    EXPECT_GT(checked, 50u);
}

TEST(MeshImport, TextVariantsGiveTheSameMesh)
{
    // A byte-order mark, lines ended by '\r', "\r\n" or "\n\r", and an ASCII STL's words on one
    // line or split anyhow read as the plain file does.
    const host::PlainMesh mixed = testsupport::MixedPolygonMesh();
    struct Case
    {
        std::string name;
        std::string text;
        std::string reference;
    };
    std::vector<Case> cases;
    for (const char* format : {"obj", "off", "ply", "stl"})
    {
        const std::string text = testsupport::MeshFileText(mixed, format);
        const std::string name = std::string("mixed.") + format;
        cases.push_back({"byte-order mark " + name, kByteOrderMark + text, text});
        cases.push_back({"cr " + name, WithLineEnds(text, "\r"), text});
        cases.push_back({"crlf " + name, WithLineEnds(text, "\r\n"), text});
        cases.push_back({"lfcr " + name, WithLineEnds(text, "\n\r"), text});
        cases.push_back({"mark and cr " + name, kByteOrderMark + WithLineEnds(text, "\r"), text});
        cases.push_back({"mixed ends " + name, WithLineEnds(text, ""), text});
    }
    // ASCII STL: words, whatever the lines.
    const std::string stl = testsupport::MeshFileText(mixed, "stl");
    const std::string facets = stl.substr(stl.find('\n') + 1, stl.find("endsolid") - stl.find('\n') - 1);
    const std::string twoSolids = "solid a\n" + facets + "endsolid a\nsolid b\n" + facets + "endsolid b\n";
    cases.push_back({"one line.stl", WithLineEnds(stl, " "), stl});
    cases.push_back({"one line unnamed.stl", "solid " + WithLineEnds(facets, " ") + "endsolid", stl});
    cases.push_back({"two solids on one line.stl", WithLineEnds(twoSolids, " "), twoSolids});
    cases.push_back({"a word a line.stl", WithLineEnds(WithLineEnds(stl, " "), "\n"), stl});
    cases.push_back({"named solid.stl", "solid solid\n" + facets + "endsolid solid\n", stl});
    cases.push_back({"named facet.stl", "solid Facet part\n" + facets + "endsolid Facet part\n", stl});
    // Binary PLY whose first data byte (x of the first point) is '\n' or '\r', after a header of
    // lines ended by any line end, or with a byte-order mark: the data is never taken for the
    // second byte of a line end.
    for (const char first : {'\n', '\r'})
    {
        host::PlainMesh lifted = mixed;
        const std::uint32_t bits = 0x3F800000 | std::uint32_t(first);
        float x;
        std::memcpy(&x, &bits, sizeof x);
        lifted.points[0].x = x;
        const std::string ply = testsupport::MeshFileText(lifted, "ply-le");
        const std::size_t body = ply.find("end_header\n") + 11;
        ASSERT_EQ(ply[body], first);
        const std::string header = ply.substr(0, body);
        const std::string data = first == '\n' ? "lf" : "cr";
        const std::pair<const char*, const char*> ends[] = {{"cr", "\r"}, {"crlf", "\r\n"}, {"lfcr", "\n\r"}};
        for (const auto& [label, end] : ends)
            cases.push_back({std::string(label) + " header, " + data + " data.ply",
                             WithLineEnds(header, end) + ply.substr(body), ply});
        cases.push_back({"byte-order mark, " + data + " data.ply", kByteOrderMark + ply, ply});
    }

    TempFolder folder;
    for (const Case& c : cases)
    {
        host::PlainMesh expected;
        std::string error;
        ASSERT_TRUE(ReadAsFile(folder, c.name, c.reference, 0, expected, error)) << error;
        for (const std::size_t block : {0, 1, 3}) // 0: from memory
        {
            host::PlainMesh mesh;
            EXPECT_TRUE(ReadAsFile(folder, c.name, c.text, block, mesh, error)) << error;
            EXPECT_EQ(mesh, expected) << c.name << ", block " << block;
        }
    }
}

TEST(MeshImport, TextEndsAtANulByteOrALineBeyondTheLimit)
{
    // A NUL byte in text (OBJ, OFF, a PLY header or ASCII body, ASCII STL) is refused on its line,
    // and so is a line longer than the limit (in an ASCII STL, read as words, a word or a solid's
    // name; in an OBJ, a statement joined of lines), while one as long as the limit reads. Binary
    // data holds NUL bytes freely. From memory and from a file read in blocks alike.
    constexpr std::size_t kMax = host::MeshSource::kMaxLine;
    const std::string nul(1, '\0');
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string facet = "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop "
                              "endfacet\n";
    const std::string stl = "solid s\n" + facet + "endsolid s\n";
    const std::string grid = testsupport::MeshFileText(testsupport::PlainQuadGrid(150, 150), "stl");
    ASSERT_GT(grid.size(), kMax);
    std::string longName;
    while (longName.size() <= kMax)
        longName += " ab";
    std::string solidHeader = BinaryStlTriangle(1.f);
    solidHeader.replace(0, 80, "solid x" + std::string(73, '\0'));
    struct Case
    {
        const char* name;
        std::string text;
        const char* expected;  // the fault after "NAME: "; empty: the file reads
        std::string reference; // what a file that reads gives, when not empty
    };
    const Case cases[] = {
        {"nul.obj", "v 0 0 0\nv 1 " + nul + " 0\n", "line 2: a NUL byte, which text does not hold", ""},
        {"nul comment.obj", triangle + "# " + nul + "\n", "line 5: a NUL byte", ""},
        {"nul last.obj", triangle + nul, "line 5: a NUL byte", ""},
        {"nul.off", "OFF\n" + std::string(1000, '\0'), "line 2: a NUL byte", ""},
        {"nul header.ply", "ply\nformat ascii 1.0\ncomment " + nul + "\n", "line 3: a NUL byte", ""},
        {"nul body.ply", kTrianglePlyHeader + "0 0 0\n1 0 0\n0 1" + nul + " 0\n3 0 1 2\n",
         "line 12: a NUL byte", ""},
        {"nul.stl", "solid x\n" + std::string(100, '\0'),
         "neither an ASCII STL (line 2: a NUL byte, which text does not hold) nor a binary STL", ""},
        {"nul in a facet.stl",
         "solid s\n" + facet + facet.substr(0, 40) + nul + facet.substr(40) + "endsolid s\n",
         "line 3: a NUL byte", ""},
        {"nul after endsolid.stl", stl + nul, "line 4: a NUL byte", ""},
        {"long.obj", "v 0 0 0\n#" + std::string(kMax, 'c') + "\n", "line 2: a line of more than 4 MB", ""},
        {"long last.obj", triangle + "#" + std::string(kMax, 'c'), "line 5: a line of more than 4 MB", ""},
        {"longest lines.obj",
         "#" + std::string(kMax - 1, 'c') + "\n" + triangle + "#" + std::string(kMax - 1, 'c'), "", triangle},
        {"long.off", "OFF\n" + std::string(kMax + 1, ' ') + "\n3 1 0\n", "line 2: a line of more than 4 MB",
         ""},
        {"long header.ply", "ply\ncomment " + std::string(kMax, 'c') + "\n", "line 2: a line of more", ""},
        {"long statement.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2" + std::string(kMax / 2, ' ') + "\\\n" +
             std::string(kMax / 2, ' ') + "\\\n3\n",
         "line 4: a statement of more than 4 MB", ""},
        {"long word.stl", "solid s\nfacet normal 0 0 " + std::string(kMax + 1, '1') + "\n",
         "line 2: a word of more than 4 MB", ""},
        {"longest word.stl",
         "solid s\nfacet normal 0 0     1" + std::string(kMax - 1, '0') + facet.substr(18) + "endsolid s\n",
         "", ""},
        {"long name.stl", "solid" + longName + "\n" + facet + "endsolid\n",
         "line 1: a solid name of more than 4 MB", ""},
        {"longest name.stl", "solid " + std::string(kMax, 'n') + "\n" + facet + "endsolid\n", "", stl},
        {"longest endsolid name.stl", "solid s\n" + facet + "endsolid " + std::string(kMax, 'n') + "\n", "",
         stl},
        {"one line.stl", WithLineEnds(grid, " "), "", grid},
        {"zeros in data.ply", BinaryTriangle("end_header\n", 3, {0, 1, 2}), "", ""},
        {"zeros in header.stl", solidHeader, "", ""},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        host::PlainMesh expected;
        std::string error;
        const bool reads = *c.expected == '\0';
        if (!c.reference.empty())
        {
            ASSERT_TRUE(ReadAsFile(folder, c.name, c.reference, 0, expected, error)) << error;
        }
        std::string first;
        for (const std::size_t block : {0, 64, 1 << 19}) // 0: from memory
        {
            host::PlainMesh mesh;
            error.clear();
            const bool read = ReadAsFile(folder, c.name, c.text, block, mesh, error);
            EXPECT_EQ(read, reads) << c.name << ", block " << block << ": " << error;
            if (!reads)
            {
                EXPECT_EQ(error.rfind(std::string(c.name) + ": " + c.expected, 0), 0u)
                    << c.name << ", block " << block << ": " << error;
            }
            else if (!c.reference.empty())
            {
                EXPECT_EQ(mesh, expected) << c.name << ", block " << block;
            }
            if (block == 0)
                first = error;
            EXPECT_EQ(error, first) << c.name << ", block " << block;
        }
    }
}

// The line of the byte at offset in text: one past the line ends before it, a pair counted once.
std::size_t LineAt(const std::string& text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n' || text[i] == '\r')
        {
            ++line;
            if (i + 1 < offset && text[i + 1] == (text[i] == '\n' ? '\r' : '\n'))
                ++i;
        }
    return line;
}

TEST(MeshImport, ANulByteAnywhereInTextIsRefusedOnItsLine)
{
    // A NUL byte put in turn at each byte of a valid text file of each format, whatever it cuts
    // (a keyword, a number, a name, a line end): the file fails on the NUL's line, from memory and
    // read a few bytes at a time. An STL whose first 84 bytes hold a zero may be a binary one cut
    // short: its line says why it is neither, and one without "solid" at its start is no ASCII STL.
    const host::PlainMesh mixed = testsupport::MixedPolygonMesh();
    const std::string stl =
        "solid first part\n facet normal 0 0 1\n\touter loop\n  vertex 0 0 0\n  vertex "
        "1 0 0 vertex 0 1 0\n endloop endfacet\nendsolid first part\nsolid\nfacet normal "
        "0 0 1 outer loop vertex 1 0 0 vertex 1 1 0 vertex 0 1 0 endloop endfacet endsolid\n";
    const std::pair<std::string, std::string> files[] = {
        {"mixed.obj", "# mixed\n" + testsupport::MeshFileText(mixed, "obj") + "f 1 2 \\\n 3\n"},
        {"mixed.off", testsupport::MeshFileText(mixed, "off") + "# end\n"},
        {"mixed.ply", testsupport::MeshFileText(mixed, "ply")},
        {"mixed.stl", stl},
    };
    TempFolder folder;
    for (const auto& [name, plain] : files)
    {
        const std::string text = WithLineEnds(plain, "");
        host::PlainMesh mesh;
        std::string error;
        ASSERT_TRUE(ReadAsFile(folder, name, text, 0, mesh, error)) << error;
        for (std::size_t offset = 0; offset < text.size(); ++offset)
        {
            std::string damaged = text;
            damaged[offset] = '\0';
            std::string fault =
                "line " + std::to_string(LineAt(damaged, offset)) + ": a NUL byte, which text does not hold";
            if (name == "mixed.stl" && offset < 84)
            {
                std::uint32_t count;
                std::memcpy(&count, damaged.data() + 80, sizeof count);
                fault = "neither an ASCII STL (" + (offset < 5 ? "no \"solid\" at the start" : fault) +
                        ") nor a binary STL (the header's triangle count needs " +
                        std::to_string(84 + 50 * std::uint64_t(count)) + " bytes, the file has " +
                        std::to_string(damaged.size()) + ")";
            }
            for (const std::size_t block : {0, 3}) // 0: from memory
            {
                error.clear();
                EXPECT_FALSE(ReadAsFile(folder, name, damaged, block, mesh, error));
                EXPECT_EQ(error, name + ": " + fault) << "byte " << offset << ", block " << block;
            }
        }
    }
}

// The bytes of address space the process has now.
std::size_t AddressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::size_t(std::strtoull(line.c_str() + 7, nullptr, 10)) << 10;
    return 0;
}

// A mesh file of text start made size bytes long (a hole of zeros after start, when larger).
struct LargeFile
{
    const char* name;
    std::string start;
    std::size_t size;
    std::string expected; // in the error, or "read"
};

// Imports each file in a child process given only spare bytes of address space beyond what it has,
// and expects its outcome: the error's start names the file and holds expected, or it reads.
void ImportUnderTightLimit(const std::vector<LargeFile>& files, std::size_t spare)
{
    TempFolder folder;
    for (const LargeFile& c : files)
    {
        const std::string path = folder.Write(c.name, c.start);
        if (c.size > c.start.size())
        {
            ASSERT_EQ(::truncate(path.c_str(), off_t(c.size)), 0);
        }
        const std::string error = testsupport::InChild(
            [spare]
            {
                sdktest::ReleaseKeptBigBlocks();
                // Large blocks mapped and given back as in a fresh process, whatever the tests
                // before freed.
                ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
                ::malloc_trim(0);
                const rlim_t limit = rlim_t(AddressSpace() + spare);
                const rlimit space{limit, limit};
                return ::setrlimit(RLIMIT_AS, &space) == 0 ? std::string() : std::string("no limit");
            },
            [&]
            {
                host::PlainMesh mesh;
                std::string fault;
                try
                {
                    return host::ImportMesh(path, mesh, fault) ? std::string("read") : fault;
                }
                catch (const std::bad_alloc&)
                {
                    return std::string("out of memory");
                }
            });
        if (c.expected == "read")
            EXPECT_EQ(error, "read") << c.name;
        else
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST(MeshImport, FileBadOnAnEarlyLineSaysSoUnderATightMemoryLimit)
{
    // Large files whose fault comes first, read with only a few megabytes of address space to
    // spare: the readers size nothing by the file before the lines that need it, so the fault is
    // named, in every format. After the fault the files are holes (zeros), but for the OBJ.
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    constexpr std::size_t kMB = std::size_t(1) << 20;
    std::string lines;
    lines.reserve(30 * kMB);
    for (int i = 0; i < 10000000; ++i)
        lines += "v \n";
    std::string stlBinary(80, ' ');
    testsupport::meshfiles::PutBinary(stlBinary, std::uint32_t(600000), false);
    std::string plyBinary = "ply\nformat binary_little_endian 1.0\nelement vertex 2500000\nproperty float x\n"
                            "property float y\nproperty float z\nend_header\n";
    const std::string plyHeaderSize = std::to_string(plyBinary.size());
    for (float c : {0.f, 0.f, 1.f, std::nanf(""), 0.f, 0.f}) // a normal, then the first corner
        testsupport::meshfiles::PutBinary(stlBinary, c, false);
    for (float c : {std::nanf(""), 0.f, 0.f})
        testsupport::meshfiles::PutBinary(plyBinary, c, false);
    ImportUnderTightLimit(
        {
            {"ten million v.obj", std::move(lines), 0,
             "line 1: a vertex needs 3 coordinates, the line gives 0"},
            {"five million vertices.off", "OFF\n5000000 0 0\nbad 0 0\n", 30 * kMB,
             "line 3: vertex 0: \"bad\" is not a number"},
            {"five million vertices.ply",
             "ply\nformat ascii 1.0\nelement vertex 5000000\nproperty float x\nproperty float y\n"
             "property float z\nend_header\nbad 0 0\n",
             30 * kMB, "line 8: vertex 0: \"bad\" is not a number"},
            {"binary vertices.ply", plyBinary, 30 * kMB,
             "byte " + plyHeaderSize + ": vertex 0: non-finite coordinate"},
            {"facets.stl", "solid s\nfacet normal 0 0 bad\n", 60 * kMB,
             "line 2: expected a number, found \"bad\""},
            {"triangles.stl", stlBinary, 84 + 50 * 600000, "byte 96: triangle 0: non-finite coordinate"},
        },
        8 * kMB);
}

TEST(MeshImport, LinesOfAnyLengthTakeLittleMemory)
{
    // Text followed by a hole of zeros (hundreds of megabytes, or a hundred gigabytes), a line
    // that does not end, and a valid ASCII STL on one line, read with a few megabytes of address
    // space to spare: a NUL byte is named at once, a line is never held past the limit, and STL
    // words are read one at a time.
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
    constexpr std::size_t kMB = std::size_t(1) << 20;
    const std::string stl = testsupport::MeshFileText(testsupport::PlainQuadGrid(300, 300), "stl");
    ASSERT_GT(stl.size(), 16 * kMB); // held whole beside the mesh, more than the spare memory
    ImportUnderTightLimit(
        {
            {"holes.off", "OFF\n", std::size_t(100) << 30, "line 2: a NUL byte, which text does not hold"},
            {"holes.obj", "v 0 0 0\n", 300 * kMB, "line 2: a NUL byte, which text does not hold"},
            {"holes.ply", "ply\nformat ascii 1.0\n", 300 * kMB,
             "line 3: a NUL byte, which text does not hold"},
            {"holes.stl", "solid x\n", 300 * kMB, "(line 2: a NUL byte, which text does not hold)"},
            {"endless.obj", "v 0 0 0\n#" + std::string(30 * kMB, 'c'), 0, "line 2: a line of more than 4 MB"},
            {"one line.stl", WithLineEnds(stl, " "), 0, "read"},
        },
        24 * kMB);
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

TEST(MeshImport, TextCoordinatesAreReadInDoublePrecision)
{
    // Each text format's coordinates are the doubles nearest their decimal text, not floats.
    const std::string off = "OFF\n3 1 0\n0.1 0 0\n1 0 0\n0 1 0.3\n3 0 1 2\n";
    const std::string obj = "v 0.1 0 0 1\nv 1 0 0\nv 0 1 0.3\nf 1 2 3\n";
    const std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty double x\nproperty double y\n"
                            "property double z\nelement face 1\nproperty list uchar int vertex_indices\n"
                            "end_header\n0.1 0 0\n1 0 0\n0 1 0.3\n3 0 1 2\n";
    const std::string stl = "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0.1 0 0\nvertex 1 0 0\n"
                            "vertex 0 1 0.3\nendloop\nendfacet\nendsolid s\n";
    for (const auto& [format, text] :
         {std::pair{host::MeshFormat::OFF, off}, std::pair{host::MeshFormat::OBJ, obj},
          std::pair{host::MeshFormat::PLY, ply}, std::pair{host::MeshFormat::STL, stl}})
    {
        host::PlainMesh mesh;
        std::string error;
        ASSERT_TRUE(host::ReadMesh(text.data(), text.size(), format, "m", mesh, error)) << error;
        EXPECT_EQ(mesh.points[0].x, 0.1) << text;
        EXPECT_EQ(mesh.points[2].z, 0.3) << text;
    }
}

TEST(MeshImport, BinaryStlCoordinatesAreWidenedExactly)
{
    // A float widens to a double without change; the normal and attribute bytes are not used.
    std::string stl(80, ' ');
    testsupport::meshfiles::PutBinary(stl, std::uint32_t(1), false);
    for (float c : {std::nanf(""), 7.f, 7.f, 0.1f, 0.f, 0.f, 1e30f, -2.5e-30f, 0.f, 0.f, 1.f, 16777217.f})
        testsupport::meshfiles::PutBinary(stl, c, false);
    testsupport::meshfiles::PutBinary(stl, std::uint16_t(0xffff), false);
    host::PlainMesh mesh;
    std::string error;
    ASSERT_TRUE(host::ReadMesh(stl.data(), stl.size(), host::MeshFormat::STL, "m.stl", mesh, error)) << error;
    host::PlainMesh expected;
    expected.points = {
        {double(0.1f), 0.0, 0.0}, {double(1e30f), double(-2.5e-30f), 0.0}, {0.0, 1.0, double(16777217.f)}};
    expected.AddPolygon({0, 1, 2});
    EXPECT_EQ(mesh, expected);
}

TEST(MeshImport, HouseGableComesBackExactlyInTheResults)
{
    // The example's ridge at 1.6 reads as the double 1.6 and is written back as 1.6.
    TempFolder folder;
    host::PlainMesh mesh;
    std::string error;
    const std::string house = testsupport::ExamplePath("house.obj");
    ASSERT_TRUE(host::ImportMesh(house, mesh, error)) << error;
    EXPECT_EQ(
        std::count_if(mesh.points.begin(), mesh.points.end(), [](const Vector& p) { return p.y == 1.6; }), 2);

    host::SceneCommandOptions options;
    options.input = house;
    options.outDir = folder / "out";
    const testsupport::Outcome outcome = testsupport::Invoke(host::RunScene, options);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const std::string json = testsupport::ReadFile(folder / "out/result.json");
    EXPECT_NE(json.find("[0.0, 1.6, -1.0]"), std::string::npos) << json;
    EXPECT_EQ(json.find("1.6000"), std::string::npos) << json;
}

TEST(MeshImport, FilesReadInBlocksReadAsInMemory)
{
    // Files of several read blocks, an OBJ with a comment line longer than a block and a statement
    // continued across blocks: read from the file, each gives the mesh it gives from memory, and
    // every format the same one.
    TempFolder folder;
    const host::PlainMesh grid = testsupport::PlainQuadGrid(200, 200);
    std::string obj = "# " + std::string(1500000, 'c') + "\n" + testsupport::MeshFileText(grid, "obj");
    obj.insert(obj.rfind("\nf ") + 1, "f 1 2 \\\n 3\n");
    host::PlainMesh reference;
    for (const char* format : {"obj", "off", "ply", "ply-le", "ply-be", "stl", "stl-bin"})
    {
        const std::string text = std::string(format) == "obj" ? obj : testsupport::MeshFileText(grid, format);
        const std::string path = folder.Write(FileName("grid", format), text);
        host::MeshFormat kind;
        ASSERT_TRUE(host::MeshFormatOf(path, kind));
        host::PlainMesh fromFile;
        host::PlainMesh fromMemory;
        std::string error;
        ASSERT_TRUE(host::ImportMesh(path, fromFile, error)) << error;
        ASSERT_TRUE(host::ReadMesh(text.data(), text.size(), kind, "memory", fromMemory, error)) << error;
        EXPECT_EQ(fromFile, fromMemory) << format;
        EXPECT_EQ(fromFile.PointCount(), grid.PointCount()) << format;
        if (std::string(format) == "obj")
        {
            EXPECT_EQ(fromFile.PolygonCount(), grid.PolygonCount() + 1);
            // The grid's polygons as the other formats give them: without the continued triangle
            // before the last quad, whose points are all used before it.
            reference = fromFile;
            reference.corners.erase(reference.corners.end() - 7, reference.corners.end() - 4);
            reference.polygonStarts.erase(reference.polygonStarts.end() - 2);
            reference.polygonStarts.back() -= 3;
        }
        else if (std::string(format).rfind("stl", 0) != 0)
            EXPECT_EQ(fromFile, reference) << format;
        else
            EXPECT_EQ(fromFile.PolygonCount(), 2 * grid.PolygonCount()) << format;
    }
}

TEST(MeshImport, SourceTellsAFileWhoseSizeChangedWhileItWasRead)
{
    // As when the file is cut, or appended to, while it is read: the source gives the bytes of
    // the size it was given and says so, whatever its block size; a file of that very size did
    // not change.
    TempFolder folder;
    const std::string path = folder.Write("changed.off", "OFF\n3 1 0\n");
    struct Case
    {
        std::size_t size; // the file's size when it was opened
        std::vector<std::string> lines;
        bool changed;
    };
    const Case cases[] = {
        {40, {"OFF", "3 1 0"}, true},  // cut
        {10, {"OFF", "3 1 0"}, false}, // as it was
        {6, {"OFF", "3 "}, true},      // appended to
    };
    for (const Case& c : cases)
        for (const std::size_t block : {std::size_t(1), std::size_t(4), host::MeshSource::kBlock})
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            host::MeshSource source(fd, c.size, block);
            std::vector<std::string> lines;
            for (std::string_view line; source.NextLine(line);)
                lines.emplace_back(line);
            EXPECT_EQ(lines, c.lines) << c.size << ", block " << block;
            EXPECT_EQ(source.CutShort(), c.changed) << c.size << ", block " << block;
            EXPECT_EQ(source.ReadError(), 0);
            EXPECT_EQ(source.Take(1), nullptr);
            ::close(fd);
        }
}

TEST(MeshImport, ShortDecimalsReadAsFromCharsReadsThem)
{
    // The quick path for plain decimals gives the very double the full parser gives.
    std::mt19937_64 random(7);
    const char* const shapes[] = {"%d", "-%d", "%d.%d", "-%d.%d", "%d.", "0.000%d", "%d.%d0000", "-0.%d"};
    for (int i = 0; i < 200000; ++i)
    {
        char text[64];
        const int whole = int(random() % 1000000000);
        const int part = int(random() % 10000000);
        std::snprintf(text, sizeof text, shapes[i % 8], i % 3 ? whole : whole % 100, part);
        double quick = 0.0;
        double full = 0.0;
        const std::string_view token(text);
        ASSERT_TRUE(host::meshtext::ParseReal(token, quick)) << text;
        std::from_chars(token.data(), token.data() + token.size(), full);
        ASSERT_EQ(std::memcmp(&quick, &full, sizeof quick), 0) << text;
    }
    for (const char* text : {"-0", "-0.0", "0.1", "1e5", "+2.5", "123456789012345.6", ".5", "1.5e-3"})
    {
        double quick = 0.0;
        double full = 0.0;
        ASSERT_TRUE(host::meshtext::ParseReal(text, quick)) << text;
        const std::string_view token(text[0] == '+' ? text + 1 : text);
        std::from_chars(token.data(), token.data() + token.size(), full);
        EXPECT_EQ(std::memcmp(&quick, &full, sizeof quick), 0) << text;
    }
    double value = 0.0;
    for (const char* text : {"", "-", ".", "1.2.3", "1e", "0x1", "1,5", "--1"})
        EXPECT_FALSE(host::meshtext::ParseReal(text, value)) << text;
}
