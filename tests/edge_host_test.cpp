// The Edge pipeline through the stand-in host: a mesh file with default parameters gives its edges
// as splines, and the Edge-mode example scene gives its sharp edges.
#include "Commands.h"
#include "edge_test_support.h"
#include "host_test_support.h"

#include <nlohmann/json.hpp>

using testsupport::ReadFile;
using testsupport::TempFolder;

namespace
{

// Runs INPUT with the built R25 library into the folder's out/; the result file's first generator.
nlohmann::json RunFirstGenerator(const std::string& input, const TempFolder& folder)
{
    host::SceneCommandOptions options;
    options.input = input;
    options.outDir = folder / "out";
    const testsupport::Outcome outcome = testsupport::Invoke(host::RunScene, options);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    return nlohmann::json::parse(ReadFile(folder / "out/result.json"))["generators"][0];
}

std::vector<std::vector<Vector>> SegmentsOf(const nlohmann::json& spline)
{
    std::vector<std::vector<Vector>> runs;
    for (const nlohmann::json& segment : spline["segments"])
    {
        std::vector<Vector>& run = runs.emplace_back();
        for (const nlohmann::json& p : segment["points"])
            run.emplace_back(p[0].get<Float>(), p[1].get<Float>(), p[2].get<Float>());
    }
    return runs;
}

TEST(EdgeHost, MeshFileWithDefaultParametersGivesItsEdgesAsSplines)
{
    TempFolder folder;
    const host::PlainMesh cube = testsupport::PlainMeshOfMade(testsupport::MakeCube(2.0));
    const nlohmann::json generator =
        RunFirstGenerator(folder.Write("box.obj", testsupport::MeshFileText(cube, "obj")), folder);
    // The contour (Segments Single): every point meets three edges, so each edge is a chain.
    const nlohmann::json& spline = generator["result"];
    ASSERT_EQ(spline["type"], "spline");
    const auto runs = SegmentsOf(spline);
    EXPECT_EQ(runs.size(), 12u);
    std::vector<std::vector<Vector>> edges;
    for (Int32 i = 0; i < cube.PolygonCount(); ++i)
        for (Int32 k = 0; k < 4; ++k)
            edges.push_back(
                {cube.points[size_t(cube.Corners(i)[k])], cube.points[size_t(cube.Corners(i)[(k + 1) % 4])]});
    auto unique = testsupport::WalkedEdges(edges);
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(testsupport::WalkedEdges(runs), unique);
    EXPECT_EQ(generator["counters"]["WIRELOOM_POINTS_REQUIRED"], 12);
}

TEST(EdgeHost, ExampleSceneKeepsTheSharpEdges)
{
    TempFolder folder;
    const std::string scene = testsupport::ExamplePath("edge-threshold.json");
    const nlohmann::json generator = RunFirstGenerator(scene, folder);
    ASSERT_EQ(generator["result"]["type"], "null");
    const nlohmann::json& splines = generator["result"]["children"];
    ASSERT_FALSE(splines.empty());
    for (const nlohmann::json& spline : splines)
        EXPECT_FALSE(SegmentsOf(spline).empty());
}

} // namespace
