// The geometry toolkit: the polygon routines per vertex at several sizes (each should stay linear,
// see BigO), and the fixed-size tests per call over prepared inputs. The counters are seconds per
// vertex or per call.
#include "lib_geom/LibGeom.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace wireloom::geom;

constexpr Float PI = 3.14159265358979323846;

// A star of n vertices (radii alternating 1000 and 600), tilted out of the XY plane.
BaseArray<Vector> TiltedStar(Int64 n)
{
    // The same tilt is applied to the query point in BM_MeanValueWeights, which keeps that point
    // in the star's plane.
    const Matrix tilt = MatrixRotX(0.7) * MatrixRotY(-0.4);
    BaseArray<Vector> points;
    points.EnsureCapacity(n);
    for (Int64 i = 0; i < n; ++i)
    {
        // Vertex i sits at the fraction i/n of a full turn: with n = 16, vertex 1 is at 22.5
        // degrees with radius 600.
        const Float angle = 2.0 * PI * Float(i) / Float(n);
        const Float radius = i % 2 == 0 ? 1000.0 : 600.0;
        points.Append(tilt * Vector(radius * std::cos(angle), radius * std::sin(angle), 0.0));
    }
    return points;
}

BaseArray<Vector2d> Star2D(Int64 n)
{
    BaseArray<Vector2d> points;
    for (Int64 i = 0; i < n; ++i)
    {
        const Float angle = 2.0 * PI * Float(i) / Float(n);
        const Float radius = i % 2 == 0 ? 1000.0 : 600.0;
        points.Append(Vector2d(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return points;
}

// Sets N for the BigO fit, and inverts the per-vertex rate: 16 vertices in 1.6 us per iteration
// read as 100 ns per vertex.
void PerVertex(benchmark::State& state)
{
    state.SetComplexityN(state.range(0));
    state.counters["per_vertex"] = benchmark::Counter(
        Float(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PolygonArea(benchmark::State& state)
{
    const BaseArray<Vector> star = TiltedStar(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PolygonArea(star));
    PerVertex(state);
}
// Multiplier 16 from 16 up to 1 << 20 gives five sizes: 16, 256, 4096, 65536 and 1048576 vertices.
BENCHMARK(BM_PolygonArea)->RangeMultiplier(16)->Range(16, 1 << 20)->Complexity(benchmark::oN);

void BM_IsPointInPolygon2D(benchmark::State& state)
{
    const BaseArray<Vector2d> star = Star2D(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(IsPointInPolygon2D(Vector2d(10.5, 20.25), star));
    PerVertex(state);
}
BENCHMARK(BM_IsPointInPolygon2D)->RangeMultiplier(16)->Range(16, 1 << 20)->Complexity(benchmark::oN);

void BM_MeanValueWeights(benchmark::State& state)
{
    const BaseArray<Vector> star = TiltedStar(state.range(0));
    const Vector inside = MatrixRotX(0.7) * MatrixRotY(-0.4) * Vector(10.5, 20.25, 0.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MeanValueWeights(inside, star));
    PerVertex(state);
}
BENCHMARK(BM_MeanValueWeights)->RangeMultiplier(16)->Range(16, 1 << 20)->Complexity(benchmark::oN);

// Fixed-size routines: 1024 prepared inputs per iteration, reported per call.
constexpr int CALLS = 1024;

// Two 64-bit linear congruential steps per point, each keeping its top 53 bits over 2^53, give a
// and b in [0, 1). The output is the same for the same seed, and each benchmark passes its own
// seed.
std::vector<Vector> Scatter(int count, UInt64 seed)
{
    std::vector<Vector> out;
    for (int i = 0; i < count; ++i)
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const Float a = Float(seed >> 11) / Float(1ULL << 53);
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const Float b = Float(seed >> 11) / Float(1ULL << 53);
        // x and y fall in [-0.5, 1.5) and z in (0, 1]. For example, a = 0.25 and b = 0.5 give (0,
        // 0.5, 0.75).
        out.emplace_back(a * 2.0 - 0.5, b * 2.0 - 0.5, 1.0 - a);
    }
    return out;
}

// Runs call on every prepared input per iteration; the counter is the time per call.
template <typename Call> void PerCall(benchmark::State& state, const std::vector<Vector>& inputs, Call call)
{
    for (auto _ : state)
    {
        // Every result is added into sum, so DoNotOptimize keeps each call.
        Float sum = 0.0;
        for (const Vector& input : inputs)
            sum += call(input);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_call"] = benchmark::Counter(
        Float(inputs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SegmentTriangleIntersection(benchmark::State& state)
{
    // Each segment runs from p to its mirror below z = 0. Inputs with x or y below 0 miss the
    // triangle, while for example (0.2, 0.2, 0.9) crosses it.
    const Vector a(0, 0, 0), b(1, 0, 0.2), c(0, 1, -0.1);
    PerCall(state, Scatter(CALLS, 1),
            [&](const Vector& p)
            {
                Vector point;
                // The result is converted to Float so that it adds into the sum.
                return Float(
                    SegmentTriangleIntersection(p, Vector(p.x, p.y, -p.z), a, b, c, point, nullptr, 1e-9));
            });
}
BENCHMARK(BM_SegmentTriangleIntersection);

void BM_InverseBilinear(benchmark::State& state)
{
    // A skewed quad whose corners are slightly out of one plane. The scattered points fall both
    // inside and outside it.
    const Vector p0(0, 0, 0), p1(3, 0.2, 0.1), p2(2.5, 2.2, 0.3), p3(-0.3, 1.7, 0);
    PerCall(state, Scatter(CALLS, 2),
            [&](const Vector& q)
            {
                Vector2d uv;
                InverseBilinear(p0, p1, p2, p3, q, uv);
                // Both parameters are summed so that neither can be dropped.
                return uv.x + uv.y;
            });
}
BENCHMARK(BM_InverseBilinear);

void BM_QuadParameterOfPoint(benchmark::State& state)
{
    const Vector a(0, 0, 0), b(3, 0.2, 0.1), c(2.5, 2.2, 0.3), d(-0.3, 1.7, 0);
    // The same quad as BM_InverseBilinear, with different scattered points from seed 3.
    PerCall(state, Scatter(CALLS, 3), [&](const Vector& q) { return QuadParameterOfPoint(a, b, c, d, q); });
}
BENCHMARK(BM_QuadParameterOfPoint);

} // namespace
