// The stand-in host at scale: container lookups, loading a saved container, writing and reading a
// scene that holds a large mesh, and the picture of a large mesh, of its points as handles and of a
// large result. Each should grow linearly (see the per-item rates).
#include "GeneratorParameters.h"
#include "Picture.h"
#include "SceneFile.h"
#include "ViewportDraw.h"

#include "sdk/object.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace
{

// Ids in a scattered order, as a container gathers them from many sources.
Int32 ScatteredId(Int64 i)
{
    return Int32((i * 7919 + 13) % 1000003);
}

void BM_ContainerSetAndFind(benchmark::State& state)
{
    const Int64 count = state.range(0);
    for (auto _ : state)
    {
        BaseContainer bc;
        for (Int64 i = 0; i < count; ++i)
            bc.SetInt32(ScatteredId(i), Int32(i));
        Int64 sum = 0;
        for (Int64 i = 0; i < count; ++i)
            sum += bc.GetInt32(ScatteredId(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ContainerSetAndFind)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Parses text as the scene file scene.json; a fault ends the benchmark.
void ParseOrSkip(benchmark::State& state, const std::string& text,
                 const host::ParameterVocabulary& vocabulary, host::SceneSpec& scene)
{
    std::string error;
    if (!host::ParseScene(text, "scene.json", vocabulary, scene, error))
        state.SkipWithError(error.c_str());
}

// A scene file whose generator holds a saved container of count entries, read and applied to an
// object as the host loads a scene.
void BM_SavedContainerLoad(benchmark::State& state)
{
    const Int64 count = state.range(0);
    std::string text = R"({"objects": [{"type": "wireloom", "container": [)";
    for (Int64 i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(ScatteredId(i)) +
                R"(, "type": "Float", "value": )" + std::to_string(i) + "}";
    text += "]}]}";
    const host::ParameterVocabulary vocabulary;
    for (auto _ : state)
    {
        host::SceneSpec scene;
        ParseOrSkip(state, text, vocabulary, scene);
        std::string error;
        BaseObject* op = BaseObject::Alloc(Onull);
        if (!host::ApplyGeneratorSpec(
                op, scene.objects[0].generator, vocabulary.symbols,
                [](const host::LinkRef&) { return nullptr; }, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(op->GetDataInstance()->GetCount());
        BaseObject::Free(op);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SavedContainerLoad)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// A flat grid of side x side quads in the XY plane, 1 unit across.
host::PlainMesh GridMesh(Int32 side)
{
    host::PlainMesh mesh;
    mesh.points.reserve(std::size_t(side + 1) * std::size_t(side + 1));
    for (Int32 y = 0; y <= side; ++y)
        for (Int32 x = 0; x <= side; ++x)
            mesh.points.push_back(Vector(Float(x) / side, Float(y) / side, 0.0));
    mesh.corners.reserve(std::size_t(side) * std::size_t(side) * 4);
    mesh.polygonStarts.reserve(std::size_t(side) * std::size_t(side) + 1);
    for (Int32 y = 0; y < side; ++y)
        for (Int32 x = 0; x < side; ++x)
        {
            const Int32 a = y * (side + 1) + x;
            mesh.AddPolygon({a, a + 1, a + side + 2, a + side + 1});
        }
    return mesh;
}

// A scene whose one mesh object holds a grid of range(0) quads in the file itself.
host::SceneSpec SceneOfAMesh(const benchmark::State& state)
{
    host::SceneSpec scene;
    host::ObjectSpec mesh;
    mesh.kind = host::ObjectKind::MESH;
    mesh.name = "Grid";
    mesh.mesh.mesh = GridMesh(Int32(std::lround(std::sqrt(Float(state.range(0))))));
    scene.AddObject(std::move(mesh), -1);
    return scene;
}

// Writing that scene as --save does.
void BM_SceneTextOfAMesh(benchmark::State& state)
{
    const host::SceneSpec scene = SceneOfAMesh(state);
    for (auto _ : state)
    {
        const std::string text = host::SceneToText(scene, "scene.json");
        state.counters["bytes"] = Float(text.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneTextOfAMesh)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reading that scene's text, as a scene file is read (and --save reads its text back).
void BM_SceneReadOfAMesh(benchmark::State& state)
{
    const std::string text = host::SceneToText(SceneOfAMesh(state), "scene.json");
    const host::ParameterVocabulary vocabulary;
    for (auto _ : state)
    {
        host::SceneSpec scene;
        ParseOrSkip(state, text, vocabulary, scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneReadOfAMesh)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

host::PictureOptions LookingAtTheUnitSquare()
{
    host::PictureOptions options;
    options.hasCamera = true;
    options.camera.matrix = MatrixMove(Vector(0.5, 0.5, -1.5));
    return options;
}

// Draws the grid's picture, with the viewport's drawing when given, both files encoded.
void DrawGridPictures(benchmark::State& state, const host::PlainMesh& grid,
                      const host::ViewportDrawing* drawing)
{
    const std::vector<host::PictureMesh> meshes = {{&grid, Matrix()}};
    host::PictureOptions options = LookingAtTheUnitSquare();
    options.viewport = drawing;
    for (auto _ : state)
    {
        host::PictureImages images;
        std::string error;
        if (!host::RenderPicture(host::ResultTree(), meshes, options, true, true, "picture", images, error))
            state.SkipWithError(error.c_str());
        state.counters["svg_bytes"] = Float(images.svg.size());
    }
}

// The picture of a grid of range(0) quads: the mesh layer drawn into pixels, both files encoded.
void BM_PictureOfAMesh(benchmark::State& state)
{
    const Int32 side = Int32(std::lround(std::sqrt(Float(state.range(0)))));
    DrawGridPictures(state, GridMesh(side), nullptr);
    state.SetItemsProcessed(state.iterations() * Int64(side) * side);
}
BENCHMARK(BM_PictureOfAMesh)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

// The picture of a grid of range(0) quads with a handle on each of its points, as "Draw Original
// Points" draws them: past the vector limit the handles are drawn into an image of their own.
void BM_PictureOfHandles(benchmark::State& state)
{
    const host::PlainMesh grid = GridMesh(Int32(std::lround(std::sqrt(Float(state.range(0))))));
    host::ViewportDrawing drawing;
    drawing.handles.reserve(grid.points.size());
    for (const Vector& point : grid.points)
        drawing.handles.push_back({point, Vector(1.0, 1.0, 0.0), DRAWHANDLE::SMALL, 0, DRAWPASS::HANDLES});
    DrawGridPictures(state, grid, &drawing);
    state.SetItemsProcessed(state.iterations() * Int64(drawing.handles.size()));
}
BENCHMARK(BM_PictureOfHandles)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The picture of range(0) triangles drawn over each other: one large triangle given again and again
// (its points shared, as a mesh file's reader welds them), or a fan of long thin triangles around
// one point. Their long sides cost a bounded number of traced pixels, not their overdraw.
host::PlainMesh OverdrawMesh(Int32 count, bool fan)
{
    host::PlainMesh mesh;
    mesh.points = {Vector(0.05, 0.05, 0.0), Vector(0.95, 0.1, 0.0), Vector(0.3, 0.95, 0.0)};
    if (fan)
    {
        mesh.points = {Vector(0.5, 0.5, 0.0)};
        for (Int32 k = 0; k <= count; ++k)
        {
            const Float angle = 2.0 * M_PI * k / count;
            mesh.points.push_back(Vector(0.5 + 0.45 * std::cos(angle), 0.5 + 0.45 * std::sin(angle), 0.0));
        }
    }
    mesh.corners.reserve(std::size_t(count) * 3);
    mesh.polygonStarts.reserve(std::size_t(count) + 1);
    for (Int32 k = 0; k < count; ++k)
        if (fan)
            mesh.AddPolygon({0, k + 1, k + 2});
        else
            mesh.AddPolygon({0, 1, 2});
    return mesh;
}

void BM_PictureOfOverdraw(benchmark::State& state)
{
    const Int32 count = Int32(state.range(0));
    const host::PlainMesh mesh = OverdrawMesh(count, state.range(1) != 0);
    const std::vector<host::PictureMesh> meshes = {{&mesh, Matrix()}};
    const host::PictureOptions options = LookingAtTheUnitSquare();
    for (auto _ : state)
    {
        host::PictureImages images;
        std::string error;
        if (!host::RenderPicture(host::ResultTree(), meshes, options, true, true, "picture", images, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(images.png.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["seconds_per_polygon"] = benchmark::Counter(
        Float(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PictureOfOverdraw)
    ->ArgNames({"triangles", "fan"})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

// The picture of range(0) closed quad splines (one per grid cell), past the vector limit: drawn
// into pixels.
void BM_PictureOfManySplines(benchmark::State& state)
{
    const Int32 side = Int32(std::lround(std::sqrt(Float(state.range(0)))));
    host::ResultTree tree;
    tree.generators.emplace_back();
    host::GeneratorResult& generator = tree.generators.back();
    host::ResultObject root;
    root.type = "null";
    const Int32 rootIndex = generator.AddObject(root, -1);
    std::vector<Vector> points; // the quads' points, which the results read in place
    points.reserve(4 * std::size_t(side) * std::size_t(side));
    for (Int32 y = 0; y < side; ++y)
        for (Int32 x = 0; x < side; ++x)
        {
            host::ResultObject quad;
            quad.type = "spline";
            quad.closed = true;
            quad.colour = {Float(x) / side, Float(y) / side, 0.5};
            const Float s = 1.0 / side;
            const Vector corners[4] = {Vector(x * s, y * s, 0.0), Vector((x + 0.8) * s, y * s, 0.0),
                                       Vector((x + 0.8) * s, (y + 0.8) * s, 0.0),
                                       Vector(x * s, (y + 0.8) * s, 0.0)};
            points.insert(points.end(), corners, corners + 4);
            quad.points = host::ResultPoints::InSpace(points.data() + points.size() - 4, 4, Matrix());
            quad.segments = host::ResultSegments::Whole(4);
            generator.AddObject(std::move(quad), rootIndex);
        }
    const host::PictureOptions options = LookingAtTheUnitSquare();
    for (auto _ : state)
    {
        host::PictureImages images;
        std::string error;
        if (!host::RenderPicture(tree, {}, options, true, true, "picture", images, error))
            state.SkipWithError(error.c_str());
        state.counters["svg_bytes"] = Float(images.svg.size());
    }
    state.SetItemsProcessed(state.iterations() * Int64(side) * side);
}
BENCHMARK(BM_PictureOfManySplines)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
