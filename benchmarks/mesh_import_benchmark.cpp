// Reading a quad grid from a mesh file of each format, from the file on disk to the welded plain
// mesh: the time per polygon should stay flat from 10,000 to 1,000,000 quads.
#include "MeshImport.h"
#include "mesh_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace
{

const char* const kFormats[] = {"obj", "off", "ply", "ply-le", "ply-be", "stl", "stl-bin"};

// The grid files, written once per format and size, removed at exit.
class GridFiles
{
public:
    ~GridFiles()
    {
        std::error_code code;
        std::filesystem::remove_all(_folder, code);
    }
    const std::string& Path(const std::string& format, Int32 side)
    {
        std::string& path = _paths[{format, side}];
        if (path.empty())
        {
            std::filesystem::create_directories(_folder);
            const std::string extension = format.substr(0, 3);
            path = (_folder / (format + "-" + std::to_string(side) + "." + extension)).string();
            std::ofstream(path, std::ios::binary)
                << testsupport::MeshFileText(testsupport::PlainQuadGrid(side, side), format);
        }
        return path;
    }

private:
    std::filesystem::path _folder =
        std::filesystem::temp_directory_path() / ("wireloom-mesh-bench-" + std::to_string(::getpid()));
    std::map<std::pair<std::string, Int32>, std::string> _paths;
};

GridFiles& Files()
{
    static GridFiles files;
    return files;
}

void BM_ImportMesh(benchmark::State& state)
{
    const std::string format = kFormats[state.range(0)];
    const Int32 side = Int32(state.range(1));
    const std::string& path = Files().Path(format, side);
    host::PlainMesh mesh;
    std::string error;
    for (auto _ : state)
    {
        if (!host::ImportMesh(path, mesh, error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh.points.data());
    }
    state.SetLabel(format);
    state.counters["per_quad"] = benchmark::Counter(
        double(side) * side, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ImportMesh)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {100, 316, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
