#include "Primitives.h"

#include <cmath>
#include <unordered_map>

namespace host
{

namespace
{

constexpr Float kPi = 3.14159265358979323846;

// Turns a mesh built around +Y so that +Y points along the orientation axis (a proper rotation,
// so windings stay outward).
Vector Orient(const Vector& p, Orientation orientation)
{
    switch (orientation)
    {
    case Orientation::PLUS_X:
        return {p.y, -p.x, p.z};
    case Orientation::MINUS_X:
        return {-p.y, p.x, p.z};
    case Orientation::MINUS_Y:
        return {p.x, -p.y, -p.z};
    case Orientation::PLUS_Z:
        return {p.x, -p.z, p.y};
    case Orientation::MINUS_Z:
        return {p.x, p.z, -p.y};
    case Orientation::PLUS_Y:
        break;
    }
    return p;
}

// Quads of a (nu x nv) grid whose point (i, j) has index index(i, j). The normal of each quad
// points along V x U, where i runs along U and j along V.
template <typename Index> void AddGridQuads(PlainMesh& mesh, Int32 nu, Int32 nv, Index&& index)
{
    const std::size_t quads = std::size_t(nu) * std::size_t(nv);
    mesh.corners.reserve(mesh.corners.size() + 4 * quads);
    mesh.polygonStarts.reserve(mesh.polygonStarts.size() + quads);
    for (Int32 i = 0; i < nu; ++i)
        for (Int32 j = 0; j < nv; ++j)
            mesh.AddPolygon({index(i, j), index(i, j + 1), index(i + 1, j + 1), index(i + 1, j)});
}

} // namespace

bool operator==(const CubeSpec& a, const CubeSpec& b)
{
    return a.size == b.size && a.segments[0] == b.segments[0] && a.segments[1] == b.segments[1] &&
           a.segments[2] == b.segments[2];
}

bool operator==(const PlaneSpec& a, const PlaneSpec& b)
{
    return a.width == b.width && a.height == b.height && a.widthSegments == b.widthSegments &&
           a.heightSegments == b.heightSegments && a.orientation == b.orientation;
}

bool operator==(const SphereSpec& a, const SphereSpec& b)
{
    return a.radius == b.radius && a.segments == b.segments;
}

bool operator==(const CylinderSpec& a, const CylinderSpec& b)
{
    return a.radius == b.radius && a.height == b.height && a.rotationSegments == b.rotationSegments &&
           a.heightSegments == b.heightSegments && a.caps == b.caps && a.orientation == b.orientation;
}

PlainMesh BuildCube(const CubeSpec& spec)
{
    const Int32 s[3] = {spec.segments[0], spec.segments[1], spec.segments[2]};
    const Float size[3] = {spec.size.x, spec.size.y, spec.size.z};
    PlainMesh mesh;
    // Points live on the integer lattice of the segments; faces meeting at a border share them.
    std::unordered_map<unsigned long long, Int32> lattice;
    auto pointAt = [&](Int32 x, Int32 y, Int32 z)
    {
        const unsigned long long key = (static_cast<unsigned long long>(x) << 40) |
                                       (static_cast<unsigned long long>(y) << 20) |
                                       static_cast<unsigned long long>(z);
        const auto found = lattice.emplace(key, mesh.PointCount());
        if (found.second)
        {
            const Int32 l[3] = {x, y, z};
            Float c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = size[k] * (Float(l[k]) / Float(s[k]) - 0.5);
            mesh.points.push_back({c[0], c[1], c[2]});
        }
        return found.first->second;
    };
    // Each face: the fixed axis and its lattice value, then the U and V axes (normal V x U).
    struct Face
    {
        int fixed;
        bool atMax;
        int u;
        int v;
    };
    const Face faces[6] = {{0, true, 2, 1},  {0, false, 1, 2}, {1, true, 0, 2},
                           {1, false, 2, 0}, {2, true, 1, 0},  {2, false, 0, 1}};
    for (const Face& face : faces)
    {
        AddGridQuads(mesh, s[face.u], s[face.v],
                     [&](Int32 i, Int32 j)
                     {
                         Int32 l[3];
                         l[face.fixed] = face.atMax ? s[face.fixed] : 0;
                         l[face.u] = i;
                         l[face.v] = j;
                         return pointAt(l[0], l[1], l[2]);
                     });
    }
    return mesh;
}

PlainMesh BuildPlane(const PlaneSpec& spec)
{
    const Int32 nu = spec.widthSegments;
    const Int32 nv = spec.heightSegments;
    PlainMesh mesh;
    mesh.points.reserve(std::size_t(nu + 1) * std::size_t(nv + 1));
    for (Int32 i = 0; i <= nu; ++i)
        for (Int32 j = 0; j <= nv; ++j)
            mesh.points.push_back(
                Orient({spec.width * (Float(i) / nu - 0.5), 0.0, spec.height * (Float(j) / nv - 0.5)},
                       spec.orientation));
    // U along X, V along Z: Z x X = +Y.
    AddGridQuads(mesh, nu, nv, [&](Int32 i, Int32 j) { return i * (nv + 1) + j; });
    return mesh;
}

PlainMesh BuildSphere(const SphereSpec& spec)
{
    const Int32 around = spec.segments;
    const Int32 bands = around / 2 < 2 ? 2 : around / 2;
    const Float r = spec.radius;
    PlainMesh mesh;
    mesh.points.push_back({0.0, r, 0.0});
    for (Int32 k = 1; k < bands; ++k)
    {
        const Float theta = kPi * k / bands;
        for (Int32 j = 0; j < around; ++j)
        {
            const Float phi = 2.0 * kPi * j / around;
            mesh.points.push_back({r * std::sin(theta) * std::cos(phi), r * std::cos(theta),
                                   r * std::sin(theta) * std::sin(phi)});
        }
    }
    const Int32 bottom = mesh.PointCount();
    mesh.points.push_back({0.0, -r, 0.0});
    auto ring = [&](Int32 k, Int32 j) { return 1 + (k - 1) * around + (j % around); };
    for (Int32 j = 0; j < around; ++j)
        mesh.AddPolygon({0, ring(1, j + 1), ring(1, j)});
    // U runs down the bands, V around: outward.
    AddGridQuads(mesh, bands - 2, around, [&](Int32 i, Int32 j) { return ring(i + 1, j); });
    for (Int32 j = 0; j < around; ++j)
        mesh.AddPolygon({ring(bands - 1, j), ring(bands - 1, j + 1), bottom});
    return mesh;
}

PlainMesh BuildCylinder(const CylinderSpec& spec)
{
    const Int32 around = spec.rotationSegments;
    const Int32 rows = spec.heightSegments;
    PlainMesh mesh;
    mesh.points.reserve(std::size_t(rows + 1) * std::size_t(around));
    for (Int32 i = 0; i <= rows; ++i)
    {
        const Float y = spec.height * (0.5 - Float(i) / rows);
        for (Int32 j = 0; j < around; ++j)
        {
            const Float phi = 2.0 * kPi * j / around;
            mesh.points.push_back(
                Orient({spec.radius * std::cos(phi), y, spec.radius * std::sin(phi)}, spec.orientation));
        }
    }
    // U runs down from the top ring, V around: outward.
    AddGridQuads(mesh, rows, around, [&](Int32 i, Int32 j) { return i * around + (j % around); });
    if (spec.caps)
    {
        std::vector<Int32> cap(static_cast<std::size_t>(around));
        for (Int32 j = 0; j < around; ++j)
            cap[std::size_t(j)] = around - 1 - j; // top ring backwards faces up
        mesh.AddPolygon(cap.data(), around);
        for (Int32 j = 0; j < around; ++j)
            cap[std::size_t(j)] = rows * around + j;
        mesh.AddPolygon(cap.data(), around);
    }
    return mesh;
}

} // namespace host
