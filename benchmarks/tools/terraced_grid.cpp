// wireloom-terraced-grid SIDE FILE.off [triangles|holes]: writes the benchmarks' terraced grid of
// SIDE x SIDE quads as an OFF file, for timing whole host runs (scripts/bench-host.sh). With
// "triangles" each quad becomes two triangles; with "holes" every 10 x 10 block loses one quad
// (10,000 holes per million quads).
#include "SdkMeshes.h"
#include "large_meshes.h"
#include "mesh_files.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string shape = argc > 3 ? argv[3] : "";
    const int side = argc > 2 ? std::atoi(argv[1]) : 0;
    if (argc < 3 || argc > 4 || side < 1 || side > 20000 ||
        (argc == 4 && shape != "triangles" && shape != "holes"))
    {
        std::fprintf(stderr, "usage: wireloom-terraced-grid SIDE FILE.off [triangles|holes]\n");
        return 2;
    }
    PolygonObject* grid = shape == "holes" ? testsupport::TerracedQuadGridWithHoles(side)
                                           : testsupport::TerracedQuadGrid(side, side);
    if (!grid)
    {
        std::fprintf(stderr, "wireloom-terraced-grid: out of memory\n");
        return 1;
    }
    const host::PlainMesh quads = host::PlainMeshOf(*grid);
    BaseObject::Free(grid);
    host::PlainMesh mesh;
    mesh.points = quads.points;
    for (Int32 p = 0; p < quads.PolygonCount(); ++p)
    {
        const Int32* c = quads.Corners(p);
        if (shape == "triangles")
        {
            mesh.AddPolygon({c[0], c[1], c[2]});
            mesh.AddPolygon({c[0], c[2], c[3]});
        }
        else
            mesh.AddPolygon(c, 4);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << testsupport::MeshFileText(mesh, "off");
    if (!out.flush())
    {
        std::fprintf(stderr, "wireloom-terraced-grid: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
