// The Edge pipeline on large meshes: one ExtractEdgeRuns call per iteration on a terraced height
// field (an N x N unit quad grid whose heights step by whole units, so that the step edges stand
// out against a 30 degree threshold), chained through the edge-to-spline command and read back,
// or exploded; a fan around one point; the adjacency alone; Erase Ngons on one big n-gon; and the
// visibility rules.
// Each reports seconds_per_polygon (shown with SI prefixes: "264n" is 264 ns); doubling the mesh
// should at most double the time.
#include "Wireloom/Wireloom.h"
#include "large_meshes.h"

#include "sdk/sdk.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace wireloom;

// The terraced field of n x n unit quads (points row by row).
PolygonObject* TerracedField(Int32 n)
{
    return testsupport::TerracedQuadGrid(n, n);
}

// A document with one generator (this process's plug-in code) and an active view.
class EdgeScene
{
public:
    EdgeScene()
    {
        RegisterObjectPlugin(WIRELOOM_PLUGIN_ID, "QAV Wireloom", GENERATOR_INFO_FLAGS, AllocateGenerator,
                             "OQAVWireloom", nullptr, 0);
        doc = BaseDocument::Alloc();
        op = BaseObject::Alloc(WIRELOOM_PLUGIN_ID);
        doc->InsertObject(op, nullptr);
        BaseDraw* view = BaseDraw::Alloc();
        doc->InsertBaseDraw(view);
        data().SetInt32(WIRELOOM_POINT_CAP, 0x7ffffffe);
    }
    ~EdgeScene()
    {
        BaseObject::Free(mesh);
        BaseDocument::Free(doc);
        FreePluginRegistry();
    }
    EdgeScene(const EdgeScene&) = delete;
    EdgeScene& operator=(const EdgeScene&) = delete;

    BaseContainer& data() { return *op->GetDataInstance(); }
    PolygonOutlinePolyQyClass& generator()
    {
        return *static_cast<PolygonOutlinePolyQyClass*>(op->GetNodeData());
    }

    // One extraction of mesh with every edge under the cap; the number of runs.
    Int64 Extract()
    {
        BaseArray<BaseObject*> objects;
        objects.Append(mesh);
        BaseArray<BaseTag*> tags;
        Int32 cap = 0x3fffffff, used = 0;
        RunClosedFlags flags;
        WeightList weights;
        const RunList runs =
            generator().ExtractEdgeRuns(op, doc, objects, tags, &cap, &used, &flags, &weights);
        return runs.GetCount();
    }

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
    PolygonObject* mesh = nullptr;
};

void Report(benchmark::State& state, Int64 polygons)
{
    state.counters["seconds_per_polygon"] = benchmark::Counter(
        Float(polygons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(polygons);
}

// state.range(0) = N of the N x N field; threshold 30 degrees; chained or exploded by range(1).
void BM_EdgeThresholdPipeline(benchmark::State& state)
{
    EdgeScene scene;
    const Int32 n = Int32(state.range(0));
    scene.mesh = TerracedField(n);
    scene.data().SetFloat(WIRELOOM_ANGLE_THRESHOLD, 30.0 / 57.29577951308232);
    scene.data().SetInt32(WIRELOOM_CONNECT, state.range(1) ? CONNECT_EDGE_TO_SPLINE : CONNECT_EXPLODED);
    Int64 runs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(runs = scene.Extract());
    state.counters["runs"] = Float(runs);
    Report(state, Int64(n) * n);
}
BENCHMARK(BM_EdgeThresholdPipeline)
    ->ArgNames({"N", "chained"})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond);

// A fan of state.range(0) triangles around one point, every edge chained (threshold 0): the hub
// meets every spoke, so any per-point search per side would show here as quadratic growth.
void BM_EdgeFanPipeline(benchmark::State& state)
{
    EdgeScene scene;
    const Int32 n = Int32(state.range(0));
    scene.mesh = testsupport::TriangleFanMesh(n);
    scene.data().SetInt32(WIRELOOM_CONNECT, CONNECT_EDGE_TO_SPLINE);
    Int64 runs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(runs = scene.Extract());
    state.counters["runs"] = Float(runs);
    Report(state, n);
}
BENCHMARK(BM_EdgeFanPipeline)->Arg(20000)->Arg(80000)->Arg(320000)->Unit(benchmark::kMillisecond);

// The adjacency alone, built as the pipeline builds it (three times per chained object).
void BM_NeighborInit(benchmark::State& state)
{
    const Int32 n = Int32(state.range(0));
    PolygonObject* mesh = TerracedField(n);
    for (auto _ : state)
    {
        Neighbor neighbor;
        benchmark::DoNotOptimize(
            neighbor.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
    }
    BaseObject::Free(mesh);
    Report(state, Int64(n) * n);
}
BENCHMARK(BM_NeighborInit)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// Erase Ngons on a flat grid of N x N quads that form one n-gon, exploded runs of its outline.
void BM_EraseNgons(benchmark::State& state)
{
    EdgeScene scene;
    const Int32 n = Int32(state.range(0));
    scene.mesh = TerracedField(n);
    for (Int32 p = 0; p < scene.mesh->GetPointCount(); ++p)
        scene.mesh->GetPointW()[p].z = 0.0;
    BaseArray<Int32> all;
    for (Int32 i = 0; i < n * n; ++i)
        all.Append(i);
    scene.mesh->AddNgon(all.GetFirst(), Int32(all.GetCount()));
    scene.data().SetInt32(WIRELOOM_ERASE_NGONS, 1);
    scene.data().SetInt32(WIRELOOM_CONNECT, CONNECT_EXPLODED);
    Int64 runs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(runs = scene.Extract());
    state.counters["runs"] = Float(runs);
    Report(state, Int64(n) * n);
}
BENCHMARK(BM_EraseNgons)->Arg(158)->Arg(316)->Unit(benchmark::kMillisecond);

// Visible Only from the active view above the field, every edge tested: Center (range(1) = 0) or
// the two-sample rule All Points (1). The collider's cost per ray decides the growth here.
void BM_EdgeVisibility(benchmark::State& state)
{
    EdgeScene scene;
    const Int32 n = Int32(state.range(0));
    scene.mesh = TerracedField(n);
    Matrix camera;
    camera.off = Vector(Float(n) * 0.5, Float(n) * 0.5, Float(n) * 2.0);
    camera.v3 = Vector(0.0, 0.0, -1.0);
    camera.v1 = Vector(-1.0, 0.0, 0.0);
    scene.doc->GetActiveBaseDraw()->SetMg(camera);
    scene.data().SetInt32(WIRELOOM_VISIBLE_ONLY, 1);
    scene.data().SetInt32(WIRELOOM_VISIBILITY_SAMPLE, state.range(1) ? SAMPLE_ALL_POINTS : SAMPLE_CENTER);
    scene.data().SetInt32(WIRELOOM_CONNECT, CONNECT_EXPLODED);
    Int64 runs = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(runs = scene.Extract());
    state.counters["runs"] = Float(runs);
    Report(state, Int64(n) * n);
}
BENCHMARK(BM_EdgeVisibility)
    ->ArgNames({"N", "two_samples"})
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({100, 1})
    ->Args({500, 1})
    ->Args({1000, 1})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
