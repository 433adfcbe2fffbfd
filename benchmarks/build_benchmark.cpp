// One build of the output object (As Input) over one large source and over many small sources,
// with the extraction replaced by one small run per clone: the cost of the builder, the source
// collection and the spline assembly. Each should grow linearly with the scene (see BigO).
#include "stub_generator.h"

#include "sdk/primitives.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using testsupport::StubGenerator;

// A document holding one stubbed generator whose sources are built by the caller.
class BuildScene
{
public:
    BuildScene()
    {
        StubGenerator::Register();
        doc = BaseDocument::Alloc();
        op = BaseObject::Alloc(StubGenerator::ID);
        doc->InsertObject(op, nullptr);
        generator().record = false;
        data().SetInt32(wireloom::WIRELOOM_MODE, wireloom::MODE_POLYGON);
        data().SetInt32(wireloom::WIRELOOM_SEGMENTS, wireloom::SEGMENTS_AS_INPUT);
    }
    ~BuildScene()
    {
        BaseDocument::Free(doc);
        FreePluginRegistry();
    }
    BuildScene(const BuildScene&) = delete;
    BuildScene& operator=(const BuildScene&) = delete;

    // A primitive source under the generator.
    BaseObject* AddSource(Int32 type)
    {
        BaseObject* source = BaseObject::Alloc(type);
        source->InsertUnderLast(op);
        return source;
    }
    // Builds the sources' caches once, without the generator.
    void EvaluateSources()
    {
        op->SetDeformMode(false);
        doc->ExecutePasses();
        op->SetDeformMode(true);
    }
    // One build; the result is freed as the host would when it is replaced.
    Int64 Build()
    {
        BaseObject* result = generator().BuildOutputObject(&data(), op);
        Int64 splines = 0;
        for (BaseObject* child = result ? result->GetDown() : nullptr; child; child = child->GetNext())
            ++splines;
        BaseObject::Free(result);
        return splines;
    }

    StubGenerator& generator() { return *static_cast<StubGenerator*>(op->GetNodeData()); }
    BaseContainer& data() { return *op->GetDataInstance(); }

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
};

// One plane of n by n quads: state.range(0) polygons.
void BM_BuildOneLargeSource(benchmark::State& state)
{
    const Int32 side = Int32(std::lround(std::sqrt(Float(state.range(0)))));
    BuildScene scene;
    BaseObject* plane = scene.AddSource(Oplane);
    plane->GetDataInstance()->SetInt32(PRIM_PLANE_SUBW, side);
    plane->GetDataInstance()->SetInt32(PRIM_PLANE_SUBH, side);
    scene.EvaluateSources();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Build());
    state.SetComplexityN(Int64(side) * side);
    state.counters["polygons"] = Float(Int64(side) * side);
}
BENCHMARK(BM_BuildOneLargeSource)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// state.range(0) cubes of six quads each, one clone and one spline per cube.
void BM_BuildManySmallSources(benchmark::State& state)
{
    BuildScene scene;
    for (Int64 i = 0; i < state.range(0); ++i)
        scene.AddSource(Ocube);
    scene.EvaluateSources();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Build());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildManySmallSources)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
