// Mesh files written from plain meshes, for the mesh-reading tests and benchmarks (no test
// framework needed).
#pragma once

#include "PlainMesh.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace testsupport
{

namespace meshfiles
{

// Appends value's bytes to out, most significant first when bigEndian.
template <typename T> void PutBinary(std::string& out, T value, bool bigEndian)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (bigEndian)
        for (std::size_t k = 0; k < sizeof(T) / 2; ++k)
            std::swap(bytes[k], bytes[sizeof(T) - 1 - k]);
    out.append(bytes, sizeof(T));
}

} // namespace meshfiles

// A mesh as the text of a mesh file. format: "obj", "off", "ply" (ASCII), "ply-le" and "ply-be"
// (binary PLY, float coordinates, uchar counts and int indices), "stl" (ASCII) or "stl-bin";
// STL files hold each polygon as a fan of triangles from its first corner.
inline std::string MeshFileText(const host::PlainMesh& mesh, const std::string& format)
{
    std::ostringstream out;
    out.precision(17);
    if (format == "obj")
    {
        for (const Vector& p : mesh.points)
            out << "v " << p.x << " " << p.y << " " << p.z << "\n";
        for (Int32 f = 0; f < mesh.PolygonCount(); ++f)
        {
            out << "f";
            for (Int32 k = 0; k < mesh.CornerCount(f); ++k)
                out << " " << mesh.Corners(f)[k] + 1;
            out << "\n";
        }
    }
    else if (format == "off" || format == "ply")
    {
        if (format == "off")
            out << "OFF\n" << mesh.PointCount() << " " << mesh.PolygonCount() << " 0\n";
        else
            out << "ply\nformat ascii 1.0\nelement vertex " << mesh.PointCount()
                << "\nproperty float x\nproperty float y\nproperty float z\nelement face "
                << mesh.PolygonCount() << "\nproperty list uchar int vertex_indices\nend_header\n";
        // Both list the points, then each face as its corner count and indices.
        for (const Vector& p : mesh.points)
            out << p.x << " " << p.y << " " << p.z << "\n";
        for (Int32 f = 0; f < mesh.PolygonCount(); ++f)
        {
            out << mesh.CornerCount(f);
            for (Int32 k = 0; k < mesh.CornerCount(f); ++k)
                out << " " << mesh.Corners(f)[k];
            out << "\n";
        }
    }
    else if (format == "ply-le" || format == "ply-be")
    {
        const bool big = format == "ply-be";
        std::string text = std::string("ply\nformat binary_") + (big ? "big" : "little") +
                           "_endian 1.0\nelement vertex " + std::to_string(mesh.PointCount()) +
                           "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                           std::to_string(mesh.PolygonCount()) +
                           "\nproperty list uchar int vertex_indices\nend_header\n";
        for (const Vector& p : mesh.points)
            for (Float c : {p.x, p.y, p.z})
                meshfiles::PutBinary(text, float(c), big);
        for (Int32 f = 0; f < mesh.PolygonCount(); ++f)
        {
            meshfiles::PutBinary(text, std::uint8_t(mesh.CornerCount(f)), big);
            for (Int32 k = 0; k < mesh.CornerCount(f); ++k)
                meshfiles::PutBinary(text, std::int32_t(mesh.Corners(f)[k]), big);
        }
        return text;
    }
    else if (format == "stl" || format == "stl-bin")
    {
        const bool binary = format == "stl-bin";
        std::string text;
        std::uint32_t triangles = 0;
        if (binary)
        {
            text.assign(80, ' ');
            for (Int32 f = 0; f < mesh.PolygonCount(); ++f)
                triangles += std::uint32_t(mesh.CornerCount(f) - 2);
            meshfiles::PutBinary(text, triangles, false);
        }
        else
            out << "solid mesh\n";
        for (Int32 f = 0; f < mesh.PolygonCount(); ++f)
            for (Int32 k = 1; k + 1 < mesh.CornerCount(f); ++k)
            {
                const Int32 corners[3] = {mesh.Corners(f)[0], mesh.Corners(f)[k], mesh.Corners(f)[k + 1]};
                if (binary)
                {
                    for (int c = 0; c < 3; ++c)
                        meshfiles::PutBinary(text, 0.0f, false);
                    for (Int32 c : corners)
                    {
                        const Vector& p = mesh.points[std::size_t(c)];
                        for (Float v : {p.x, p.y, p.z})
                            meshfiles::PutBinary(text, float(v), false);
                    }
                    meshfiles::PutBinary(text, std::uint16_t(0), false);
                    continue;
                }
                out << "facet normal 0 0 0\nouter loop\n";
                for (Int32 c : corners)
                {
                    const Vector& p = mesh.points[std::size_t(c)];
                    out << "vertex " << p.x << " " << p.y << " " << p.z << "\n";
                }
                out << "endloop\nendfacet\n";
            }
        if (binary)
            return text;
        out << "endsolid mesh\n";
    }
    return out.str();
}

// A grid of nx by ny quadrangles of size 1 in XY, points numbered row by row, each point lifted
// to a small height of its own so that no two points share a position.
inline host::PlainMesh PlainQuadGrid(Int32 nx, Int32 ny)
{
    host::PlainMesh mesh;
    mesh.points.reserve(std::size_t(nx + 1) * std::size_t(ny + 1));
    for (Int32 y = 0; y <= ny; ++y)
        for (Int32 x = 0; x <= nx; ++x)
            mesh.points.push_back({Float(x), Float(y), Float((x * 7 + y * 13) % 17) * 0.125});
    mesh.corners.reserve(std::size_t(nx) * std::size_t(ny) * 4);
    for (Int32 y = 0; y < ny; ++y)
        for (Int32 x = 0; x < nx; ++x)
        {
            const Int32 p = y * (nx + 1) + x;
            mesh.AddPolygon({p, p + 1, p + nx + 2, p + nx + 1});
        }
    return mesh;
}

} // namespace testsupport
