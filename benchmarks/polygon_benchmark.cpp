// The Polygon and Outline extraction of one object by the real generator, on square quad grids of
// state.range(0) polygons with every polygon marked (point cap out of the way): single polygons,
// one connected region, a grid with scattered holes and one-polygon islands, joined regions by a
// threshold, and visibility with each sample kind from a camera above; and the modes of the host
// benchmark on its terraced grid. Reported per polygon; each should grow linearly with the grid.
#include "Wireloom/Wireloom.h"
#include "Wireloom/extraction/WireloomFacing.h"
#include "large_meshes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace wireloom;

// A grid of side x side unit quads in the XY plane facing +Z. With holes, every 10 x 10 block
// loses one polygon (a hole) and the 8 polygons around another (leaving a one-polygon island):
// one hole and one island per 100 polygons.
PolygonObject* QuadGrid(Int32 side, Bool holes)
{
    std::vector<CPolygon> polygons;
    polygons.reserve(size_t(side) * size_t(side));
    for (Int32 y = 0; y < side; ++y)
    {
        for (Int32 x = 0; x < side; ++x)
        {
            if (holes)
            {
                const Int32 bx = x % 10, by = y % 10;
                const Bool hole = bx == 7 && by == 7;
                const Bool ring = bx >= 2 && bx <= 4 && by >= 2 && by <= 4 && !(bx == 3 && by == 3);
                if (hole || ring)
                    continue;
            }
            const Int32 p = y * (side + 1) + x;
            polygons.push_back(CPolygon{p, p + 1, p + side + 2, p + side + 1});
        }
    }
    PolygonObject* mesh = PolygonObject::Alloc((side + 1) * (side + 1), Int32(polygons.size()));
    Vector* points = mesh->GetPointW();
    for (Int32 y = 0; y <= side; ++y)
        for (Int32 x = 0; x <= side; ++x)
            points[y * (side + 1) + x] = Vector(Float(x), Float(y), 0.0);
    std::copy(polygons.begin(), polygons.end(), mesh->GetPolygonW());
    return mesh;
}

// Which grid a scene extracts.
enum class Grid
{
    FLAT,
    FLAT_HOLES_AND_ISLANDS,
    TERRACED,
    TERRACED_HOLES,
};

// A document with the real generator and one grid, extracting the grid as a build would.
class ExtractionScene
{
public:
    ExtractionScene(Int64 polygons, Bool holes)
        : ExtractionScene(polygons, holes ? Grid::FLAT_HOLES_AND_ISLANDS : Grid::FLAT)
    {
    }
    ExtractionScene(Int64 polygons, Grid grid)
    {
        RegisterObjectPlugin(WIRELOOM_PLUGIN_ID, "QAV Wireloom", GENERATOR_INFO_FLAGS, AllocateGenerator,
                             "OQAVWireloom", nullptr, 0);
        doc = BaseDocument::Alloc();
        op = BaseObject::Alloc(WIRELOOM_PLUGIN_ID);
        doc->InsertObject(op, nullptr);
        side = Int32(std::lround(std::sqrt(Float(polygons))));
        // The host benchmark's terraced grid (scripts/bench-host.sh), without or with its holes.
        if (grid == Grid::TERRACED_HOLES)
            mesh = testsupport::TerracedQuadGridWithHoles(side);
        else if (grid == Grid::TERRACED)
            mesh = testsupport::TerracedQuadGrid(side, side);
        else
            mesh = QuadGrid(side, grid == Grid::FLAT_HOLES_AND_ISLANDS);
        doc->InsertObject(mesh, nullptr);
        objects.Append(mesh);
        data().SetInt32(WIRELOOM_MODE, MODE_POLYGON);
    }
    ~ExtractionScene()
    {
        BaseDocument::Free(doc);
        FreePluginRegistry();
    }
    ExtractionScene(const ExtractionScene&) = delete;
    ExtractionScene& operator=(const ExtractionScene&) = delete;

    BaseContainer& data() { return *op->GetDataInstance(); }
    // A view above the grid's centre, as high as the grid is wide.
    void ViewFromAbove()
    {
        BaseDraw* view = BaseDraw::Alloc();
        view->SetMg(MatrixMove(Vector(side * 0.5, side * 0.5, Float(side))));
        doc->InsertBaseDraw(view);
    }
    // One extraction; the number of run points.
    Int64 Extract()
    {
        Int32 cap = 1 << 30;
        Int32 used = 0;
        WeightList weights;
        auto& generator = *static_cast<PolygonOutlinePolyQyClass*>(op->GetNodeData());
        const RunList runs =
            generator.ExtractPolygonAndOutlineRuns(op, doc, objects, {}, &cap, &used, &weights);
        return runs.GetPointCount();
    }
    void Run(benchmark::State& state)
    {
        Int64 points = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(points = Extract());
        const Int64 polygons = mesh->GetPolygonCount();
        state.SetComplexityN(polygons);
        state.counters["points"] = Float(points);
        // items_per_second: polygons per second (ns per polygon = 1e9 / items_per_second).
        state.SetItemsProcessed(Int64(state.iterations()) * polygons);
    }

    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
    PolygonObject* mesh = nullptr;
    BaseArray<BaseObject*> objects;
    Int32 side = 0;
};

void BM_PolygonSingle(benchmark::State& state)
{
    ExtractionScene scene(state.range(0), false);
    scene.Run(state);
}

void BM_OutlineOneRegion(benchmark::State& state)
{
    ExtractionScene scene(state.range(0), false);
    scene.data().SetInt32(WIRELOOM_MODE, MODE_OUTLINE);
    scene.Run(state);
}

void BM_OutlineHolesAndIslands(benchmark::State& state)
{
    ExtractionScene scene(state.range(0), true);
    scene.data().SetInt32(WIRELOOM_MODE, MODE_OUTLINE);
    scene.Run(state);
}

void BM_JoinedThreshold(benchmark::State& state)
{
    ExtractionScene scene(state.range(0), true);
    scene.data().SetFloat(WIRELOOM_ANGLE_THRESHOLD, 10.0 / DEGREES_PER_RADIAN);
    scene.Run(state);
}

void Visibility(benchmark::State& state, Int32 sample)
{
    ExtractionScene scene(state.range(0), false);
    scene.ViewFromAbove();
    scene.data().SetInt32(WIRELOOM_VISIBLE_ONLY, 1);
    scene.data().SetInt32(WIRELOOM_VISIBILITY_SAMPLE, sample);
    scene.Run(state);
}
void BM_VisibilityCenter(benchmark::State& state)
{
    Visibility(state, SAMPLE_CENTER);
}
void BM_VisibilityAllPoints(benchmark::State& state)
{
    Visibility(state, SAMPLE_ALL_POINTS);
}
void BM_VisibilityAnyPoint(benchmark::State& state)
{
    Visibility(state, SAMPLE_ANY_POINT);
}

// The modes of the host benchmark on its terraced grid, seen from above as there.
void HostMode(benchmark::State& state, Grid grid, Int32 mode, Float threshold, Bool visible)
{
    ExtractionScene scene(state.range(0), grid);
    scene.data().SetInt32(WIRELOOM_MODE, mode);
    scene.data().SetFloat(WIRELOOM_ANGLE_THRESHOLD, threshold / DEGREES_PER_RADIAN);
    scene.ViewFromAbove();
    if (visible)
        scene.data().SetInt32(WIRELOOM_VISIBLE_ONLY, 1);
    scene.Run(state);
}
void BM_TerracedPolygonJoined(benchmark::State& state)
{
    HostMode(state, Grid::TERRACED, MODE_POLYGON, 10.0, false);
}
void BM_TerracedOutlineRegion(benchmark::State& state)
{
    HostMode(state, Grid::TERRACED, MODE_OUTLINE, 0.0, false);
}
void BM_TerracedOutlineHoles(benchmark::State& state)
{
    HostMode(state, Grid::TERRACED_HOLES, MODE_OUTLINE, 0.0, false);
}
void BM_TerracedCenterVisibility(benchmark::State& state)
{
    HostMode(state, Grid::TERRACED, MODE_POLYGON, 0.0, true);
}

// 250k, 1M and 4M polygons (grids of 500, 1000 and 2000 a side).
#define POLYGON_SIZES Arg(250000)->Arg(1000000)->Arg(4000000)

BENCHMARK(BM_PolygonSingle)
    ->POLYGON_SIZES->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_OutlineOneRegion)
    ->POLYGON_SIZES->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_OutlineHolesAndIslands)
    ->POLYGON_SIZES->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_JoinedThreshold)
    ->POLYGON_SIZES->MinWarmUpTime(0.5)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TerracedPolygonJoined)->POLYGON_SIZES->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerracedOutlineRegion)->POLYGON_SIZES->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerracedOutlineHoles)->POLYGON_SIZES->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerracedCenterVisibility)->POLYGON_SIZES->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
// From small meshes up: a ray costs about the depth of the collider's tree. Warmed up like the
// others, so that the first touch of the collider's memory is not counted at 4M alone.
#define VISIBILITY_SIZES                                                                                     \
    Arg(4096)->Arg(16384)->POLYGON_SIZES->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_VisibilityCenter)->VISIBILITY_SIZES;
BENCHMARK(BM_VisibilityAllPoints)->VISIBILITY_SIZES;
BENCHMARK(BM_VisibilityAnyPoint)->VISIBILITY_SIZES;

} // namespace
