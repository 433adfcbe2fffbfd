// The adjacency over N x N quad grids: building it (the Edge pipeline builds one per object with
// its edge numbering, region building one without) and asking for the polygon across every side.
// Reported per polygon; all should grow linearly.
#include "benchmark_support.h"
#include "large_meshes.h"

#include <benchmark/benchmark.h>

namespace
{

using benchsupport::GridSide;

void ReportPerPolygon(benchmark::State& state, Int64 polygons)
{
    benchsupport::ReportPerElement(state, polygons, "per_polygon");
}

// Grids of 250k, 1M and 4M polygons (500, 1000 and 2000 a side), timed in milliseconds, expected
// to grow linearly.
void GridSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

// Builds the adjacency of mesh (then frees mesh) once per iteration, with its edge numbering
// unless pointListsOnly (as region building uses it), reported per polygon.
void TimeInits(benchmark::State& state, PolygonObject* mesh, Bool pointListsOnly = false)
{
    {
        // Measured warm, as in the Edge pipeline, which builds one per object several times: the
        // memory of this build is reused by the next, while the first build in a process pays for
        // fresh pages on top.
        Neighbor warmUp;
        warmUp.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr);
    }
    for (auto _ : state)
    {
        Neighbor nb;
        benchmark::DoNotOptimize(
            nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr));
        if (!pointListsOnly)
            benchmark::DoNotOptimize(nb.GetEdgeCount());
    }
    ReportPerPolygon(state, mesh->GetPolygonCount());
    PolygonObject::Free(mesh);
}

void BM_NeighborInit(benchmark::State& state)
{
    const Int32 side = GridSide(state);
    TimeInits(state, testsupport::FlatQuadGrid(side, side));
}
BENCHMARK(BM_NeighborInit)->Apply(GridSizes);

void BM_NeighborInitPointLists(benchmark::State& state)
{
    const Int32 side = GridSide(state);
    TimeInits(state, testsupport::FlatQuadGrid(side, side), true);
}
BENCHMARK(BM_NeighborInitPointLists)->Apply(GridSizes);

// A fan of state.range(0) triangles: one point of every polygon, the others of two.
void BM_NeighborInitFan(benchmark::State& state)
{
    TimeInits(state, testsupport::TriangleFanMesh(Int32(state.range(0))));
}
BENCHMARK(BM_NeighborInitFan)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(320000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// PolygonAcrossEdge for every side of every polygon, as the threshold filter (with the edge
// numbering made) and region building (without) ask.
void AcrossEverySide(benchmark::State& state, Bool numbered)
{
    const Int32 side = GridSide(state);
    PolygonObject* mesh = testsupport::FlatQuadGrid(side, side);
    Neighbor nb;
    nb.Init(mesh->GetPointCount(), mesh->GetPolygonR(), mesh->GetPolygonCount(), nullptr);
    if (numbered)
        benchmark::DoNotOptimize(nb.GetEdgeCount());
    const CPolygon* polygons = mesh->GetPolygonR();
    for (auto _ : state)
    {
        Int64 sum = 0;
        for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
        {
            const Int32 c[4] = {polygons[i].a, polygons[i].b, polygons[i].c, polygons[i].d};
            for (Int32 k = 0; k < 4; ++k)
                sum += nb.PolygonAcrossEdge(c[k], c[(k + 1) & 3], i);
        }
        benchmark::DoNotOptimize(sum);
    }
    ReportPerPolygon(state, Int64(side) * side);
    PolygonObject::Free(mesh);
}
void BM_NeighborAcrossEverySide(benchmark::State& state)
{
    AcrossEverySide(state, true);
}
void BM_NeighborAcrossEverySideByPointLists(benchmark::State& state)
{
    AcrossEverySide(state, false);
}
BENCHMARK(BM_NeighborAcrossEverySideByPointLists)->Apply(GridSizes);
BENCHMARK(BM_NeighborAcrossEverySide)->Apply(GridSizes);

} // namespace
