// A run never writes a coordinate that is not a number: a result that overflowed refuses the run
// before anything is written, naming the generator.
#include "Commands.h"
#include "ResultChecks.h"
#include "host_test_support.h"

#include <cmath>
#include <filesystem>
#include <limits>

using testsupport::Invoke;
using testsupport::Outcome;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::Vocabulary;

namespace
{

// A generator at scale 2 whose offset puts the run points at +-offset in its own space, so that an
// offset above half the number range overflows only on the way to global space.
std::string OffsetScene(const char* offset)
{
    return std::string(R"({"objects": [{"type": "null", "children": [{"type": "null"}, {"type": "wireloom",
        "name": "Loom", "matrix": {"v1": [2, 0, 0], "v2": [0, 2, 0], "v3": [0, 0, 2]},
        "parameters": {"WIRELOOM_MODE": "MODE_POLYGON", "WIRELOOM_OFFSET": )") +
           offset + R"(}, "children": [{"type": "cube", "name": "Box"}]}]}],
        "view": {"matrix": {"offset": [0, 0, -1000]}}})";
}

} // namespace

TEST(HostSceneResults, NonFinitePointsAreFoundInAnyGeneratorAndAxis)
{
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(host::ParseScene(R"({"objects": [{"type": "null", "children": [{"type": "wireloom",
        "name": "First"}, {"type": "wireloom", "name": "Second"}]}]})",
                                 "scene.json", Vocabulary(), scene, error))
        << error;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {nan, inf, -inf})
        for (int axis = 0; axis < 3; ++axis)
        {
            host::ResultTree tree;
            tree.generators.resize(2);
            tree.generators[0].name = "First";
            tree.generators[1].name = "Second";
            const std::vector<Vector> good = {{1, 2, 3}, {4, 5, 6}};
            std::vector<Vector> points = good;
            host::ResultObject spline;
            spline.type = "spline";
            spline.points = host::ResultPoints::Global(good);
            tree.generators[0].AddObject(spline, -1);
            tree.generators[1].AddObject(host::ResultObject{}, -1);
            (&points[1].x)[axis] = bad;
            spline.points = host::ResultPoints::Global(points);
            tree.generators[1].AddObject(spline, 0);
            EXPECT_EQ(
                host::NonFiniteResult(tree, scene, {1, 2}),
                "scene.json: objects[0].children[1]: the result of \"Second\" holds a non-finite point: "
                "the scene's values overflow")
                << bad << " at axis " << axis;
            points[1] = Vector(1e308, -1e308, 0);
            EXPECT_EQ(host::NonFiniteResult(tree, scene, {1, 2}), "");
        }

    // A name is quoted as JSON, so the message stays one line.
    host::ResultTree tree;
    tree.generators.resize(1);
    tree.generators[0].name = "Two\nlines";
    const std::vector<Vector> points = {{0, nan, 0}};
    host::ResultObject spline;
    spline.points = host::ResultPoints::Global(points);
    tree.generators[0].AddObject(spline, -1);
    EXPECT_EQ(host::NonFiniteResult(tree, scene, {2}),
              "scene.json: objects[0].children[1]: the result of \"Two\\nlines\" holds a non-finite point: "
              "the scene's values overflow");
}

// Points in a spline's own space are checked as the result files give them, through its global
// matrix: a finite point that overflows on the way is found, and one whose bound overflows
// though the point does not is not taken for one.
TEST(HostSceneResults, PointsInTheirOwnSpaceAreCheckedInGlobalSpace)
{
    host::SceneSpec scene;
    std::string error;
    ASSERT_TRUE(host::ParseScene(R"({"objects": [{"type": "wireloom", "name": "Loom"}]})", "scene.json",
                                 Vocabulary(), scene, error))
        << error;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Matrix twice = MatrixScale(Vector(2.0));
    const Matrix sum({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}); // x' = x + y
    const struct
    {
        const char* name;
        std::vector<Vector> points;
        Matrix global;
        bool finite;
    } cases[] = {
        {"inside the range", {{8e307, -8e307, 1}, {0, 0, -8e307}}, twice, true},
        {"overflows through the matrix", {{1, 2, 3}, {0, 1e308, 0}}, twice, false},
        {"not a number in its own space", {{1, 2, 3}, {nan, 0, 0}}, Matrix(), false},
        {"a bound past the range, every point inside", {{1e308, 0, 0}, {0, 1e308, 0}}, sum, true},
        {"the sum itself past the range", {{1e308, 1e308, 0}}, sum, false},
    };
    for (const auto& c : cases)
    {
        host::ResultTree tree;
        tree.generators.resize(1);
        tree.generators[0].name = "Loom";
        host::ResultObject spline;
        spline.type = "spline";
        spline.points = host::ResultPoints::InSpace(c.points.data(), c.points.size(), c.global);
        tree.generators[0].AddObject(spline, -1);
        EXPECT_EQ(host::NonFiniteResult(tree, scene, {0}).empty(), c.finite) << c.name;
    }
}

// An overflowing scene is refused in one line naming the object, with exit code 1: when its
// points leave the number range under their matrices, as it is read; when the values overflow
// inside the generator, before anything is written. The output folder keeps what it held and the
// scene is not saved. Just inside the range the same scene runs.
TEST(HostSceneResults, OverflowingScenesWriteNothing)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "out");
    folder.Write("out/result.obj", "old");
    folder.Write("out/notes.txt", "mine");
    host::SceneCommandOptions options;
    options.outDir = folder / "out";
    options.savePath = folder / "saved.json";

    const struct
    {
        const char* name;
        std::string scene;
        const char* expected; // after the file's path
    } cases[] = {
        {"cube.json",
         R"({"objects": [{"type": "wireloom", "children": [{"type": "cube", "matrix": {"v2": [0, 1e308, 0]}}]}]})",
         ": objects[0].children[0]: the points of \"Cube\" leave the number range under its global matrix\n"},
        {"offset.json", OffsetScene("1e308"),
         ": objects[0].children[1]: the result of \"Loom\" holds a non-finite point: the scene's values "
         "overflow\n"},
    };
    for (const auto& c : cases)
    {
        options.input = folder.Write(c.name, c.scene);
        const Outcome outcome = Invoke(host::RunScene, options);
        EXPECT_EQ(outcome.code, 1) << c.name;
        EXPECT_EQ(outcome.err, "wireloom-host: " + options.input + c.expected);
        EXPECT_EQ(ReadFile(folder / "out/result.obj"), "old") << c.name;
        EXPECT_EQ(ReadFile(folder / "out/notes.txt"), "mine") << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 2) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "saved.json")) << c.name;
    }

    options.input = folder.Write("inside.json", OffsetScene("8e307"));
    const Outcome inside = Invoke(host::RunScene, options);
    ASSERT_EQ(inside.code, 0) << inside.err;
    const std::string obj = ReadFile(folder / "out/result.obj");
    EXPECT_NE(obj.find("v 1.6e+308 "), std::string::npos) << obj;
    EXPECT_EQ(obj.find("inf"), std::string::npos);
    EXPECT_EQ(obj.find("nan"), std::string::npos);
}
