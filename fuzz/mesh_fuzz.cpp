// Reads each input from memory as a mesh file of one format (WIRELOOM_FUZZ_FORMAT). Whatever the
// bytes, the reader must end in a sound mesh or in one line naming the file, without a crash, a
// hang or memory out of proportion to the input.
#include "MeshImport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string name = "fuzz." WIRELOOM_FUZZ_FORMAT;
    host::MeshFormat format;
    if (!host::MeshFormatOf(name, format))
        std::abort();
    host::PlainMesh mesh;
    std::string error;
    if (host::ReadMesh(reinterpret_cast<const char*>(data), size, format, name, mesh, error))
    {
        if (mesh.PolygonCount() == 0 || !host::FindMeshFault(mesh).empty())
            std::abort();
        // Identical positions are one point.
        std::vector<Vector> points = mesh.points;
        const auto less = [](const Vector& a, const Vector& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        };
        std::sort(points.begin(), points.end(), less);
        if (std::adjacent_find(points.begin(), points.end()) != points.end())
            std::abort();
    }
    else if (error.rfind(name + ": ", 0) != 0 || error.find('\n') != std::string::npos ||
             mesh.PolygonCount() != 0)
        std::abort();
    return 0;
}
