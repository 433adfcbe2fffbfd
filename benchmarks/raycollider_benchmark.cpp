// The ray collider over N x N quad grids, flat and with hills: building it, and one ray from a
// camera above and to the side towards the centre of every polygon in index order, as the
// visibility test casts them. Reported per polygon (build) and per ray; both should grow linearly
// with the mesh, resp. stay nearly flat. Builds are measured after one untimed build of the same
// size, whose freed memory the next build reuses: the first build in a process pays for fresh
// pages on top.
#include "benchmark_support.h"
#include "large_meshes.h"

#include <benchmark/benchmark.h>

namespace
{

using benchsupport::GridSide;

PolygonObject* BenchmarkGrid(Int32 side, Bool hills)
{
    return hills ? testsupport::HillsQuadGrid(side, side) : testsupport::FlatQuadGrid(side, side);
}

// With inPlace the collider reads the mesh where it is (as the extraction builds it), else it
// copies it.
void BuildCollider(benchmark::State& state, Bool hills, Bool inPlace = false)
{
    const Int32 side = GridSide(state);
    PolygonObject* mesh = BenchmarkGrid(side, hills);
    const auto init = [&](GeRayCollider* collider)
    { return inPlace ? collider->InitInPlace(mesh) : collider->Init(mesh); };
    GeRayCollider* warmUp = GeRayCollider::Alloc();
    init(warmUp);
    GeRayCollider::Free(warmUp);
    for (auto _ : state)
    {
        GeRayCollider* collider = GeRayCollider::Alloc();
        benchmark::DoNotOptimize(init(collider));
        GeRayCollider::Free(collider);
    }
    benchsupport::ReportPerElement(state, Int64(side) * side, "per_polygon");
    PolygonObject::Free(mesh);
}

void CastCameraRays(benchmark::State& state, Bool hills)
{
    const Int32 side = GridSide(state);
    PolygonObject* mesh = BenchmarkGrid(side, hills);
    GeRayCollider* collider = GeRayCollider::Alloc();
    collider->Init(mesh);
    const Vector camera(0.5 * side, -0.3 * side, 0.6 * side);
    const Vector* points = mesh->GetPointR();
    const CPolygon* polygons = mesh->GetPolygonR();
    Int64 seen = 0;
    for (auto _ : state)
    {
        seen = 0;
        for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
        {
            const CPolygon& p = polygons[i];
            const Vector centre = (points[p.a] + points[p.b] + points[p.c] + points[p.d]) * 0.25;
            const Vector toward = centre - camera;
            GeRayColResult result;
            result.face_id = -1;
            collider->Intersect(camera, toward * (1.0 / std::sqrt(Dot(toward, toward))), RAY_TEST_DISTANCE);
            collider->GetNearestIntersection(&result);
            seen += result.face_id == i ? 1 : 0;
        }
    }
    benchsupport::ReportPerElement(state, mesh->GetPolygonCount(), "per_ray");
    state.counters["seen"] = Float(seen) / Float(mesh->GetPolygonCount());
    GeRayCollider::Free(collider);
    PolygonObject::Free(mesh);
}

void BM_RayColliderBuildFlat(benchmark::State& state)
{
    BuildCollider(state, false);
}
void BM_RayColliderBuildHills(benchmark::State& state)
{
    BuildCollider(state, true);
}
void BM_RayColliderBuildInPlaceHills(benchmark::State& state)
{
    BuildCollider(state, true, true);
}
void BM_RayColliderCameraRaysFlat(benchmark::State& state)
{
    CastCameraRays(state, false);
}
void BM_RayColliderCameraRaysHills(benchmark::State& state)
{
    CastCameraRays(state, true);
}

BENCHMARK(BM_RayColliderBuildFlat)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayColliderBuildHills)->Arg(250000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayColliderBuildInPlaceHills)
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayColliderCameraRaysFlat)
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayColliderCameraRaysHills)
    ->Arg(250000)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond);

} // namespace
