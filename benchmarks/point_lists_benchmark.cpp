// The point routines that no build calls, on large inputs: edge midpoints and n-gon centres of a
// grid whose quads pair up into n-gons, and the point lists of an Objects list of many sources
// through their point tags. Each should grow linearly (see BigO).
#include "GetPointFunctions.h"

#include "sdk/sdk.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

// A flat grid of side by side unit quads; quads 2k and 2k + 1 of a row form one n-gon.
PolygonObject* PairedGrid(Int32 side)
{
    PolygonObject* grid = PolygonObject::Alloc((side + 1) * (side + 1), side * side);
    Vector* points = grid->GetPointW();
    for (Int32 y = 0; y <= side; ++y)
        for (Int32 x = 0; x <= side; ++x)
            points[y * (side + 1) + x] = Vector(Float(x), Float(y), 0.0);
    CPolygon* polygons = grid->GetPolygonW();
    for (Int32 y = 0; y < side; ++y)
        for (Int32 x = 0; x < side; ++x)
        {
            const Int32 p = y * (side + 1) + x;
            polygons[y * side + x] = CPolygon{p, p + 1, p + side + 2, p + side + 1};
        }
    for (Int32 i = 0; i + 1 < side * side; i += 2)
    {
        const Int32 pair[] = {i, i + 1};
        grid->AddNgon(pair, 2);
    }
    return grid;
}

void PolygonPoints(benchmark::State& state, Int32 mode)
{
    const Int32 side = Int32(std::lround(std::sqrt(Float(state.range(0)))));
    PolygonObject* grid = PairedGrid(side);
    const Matrix reference = MatrixMove(Vector(1.0, 2.0, 3.0));
    for (auto _ : state)
    {
        wireloom::PointLists result;
        wireloom::PolygonPointLists(grid, mode, reference, result);
        benchmark::DoNotOptimize(result.GetFirst());
    }
    state.SetComplexityN(Int64(side) * side);
    BaseObject::Free(grid);
}

void BM_EdgeMidpoints(benchmark::State& state)
{
    PolygonPoints(state, wireloom::POLYGON_POINTS_EDGE_MIDPOINTS);
}
BENCHMARK(BM_EdgeMidpoints)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_NgonCentres(benchmark::State& state)
{
    PolygonPoints(state, wireloom::POLYGON_POINTS_NGON_CENTRES);
}
BENCHMARK(BM_NgonCentres)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// state.range(0) two-point splines in an Objects list, each with its point tag on the holder, every
// entry marked.
void BM_ObjectListPointLists(benchmark::State& state)
{
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* holder = BaseObject::Alloc(Onull);
    doc->InsertObject(holder, nullptr);
    InExcludeData list;
    BaseTag* lastTag = nullptr;
    for (Int64 i = 0; i < state.range(0); ++i)
    {
        SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
        spline->GetPointW()[1] = Vector(1.0, Float(i), 0.0);
        doc->InsertObject(spline, nullptr, holder);
        list.InsertObject(spline, 3);
        list.GetData(Int32(i))->SetBool(wireloom::ENTRY_MARK_ID, true);
        lastTag = holder->MakeTag(wireloom::POINT_SOURCE_TAG, lastTag);
        lastTag->GetDataInstance()->SetLink(wireloom::POINT_TAG_SOURCE_ID, spline);
        lastTag->GetDataInstance()->SetInt32(wireloom::POINT_TAG_SPLINE_MODE_ID,
                                             wireloom::LINE_POINTS_OBJECT);
    }
    wireloom::PointLists drawLists;
    BaseArray<UChar> drawMarks;
    for (auto _ : state)
    {
        wireloom::PointLists result =
            wireloom::ObjectListPointLists(&list, holder, doc, true, &drawLists, &drawMarks);
        benchmark::DoNotOptimize(result.GetFirst());
    }
    state.SetComplexityN(state.range(0));
    BaseDocument::Free(doc);
}
BENCHMARK(BM_ObjectListPointLists)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
