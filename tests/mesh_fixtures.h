// Small polygon meshes built in code for the extraction and adjacency tests.
#pragma once

#include "sdk/sdk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace testsupport
{

// A polygon object (owned by the caller) with exactly these points and polygons; a polygon given
// with three corners is a triangle (d = c).
inline PolygonObject* MeshFromLists(const std::vector<Vector>& points,
                                    const std::vector<std::vector<Int32>>& polygons)
{
    PolygonObject* mesh = PolygonObject::Alloc(Int32(points.size()), Int32(polygons.size()));
    EXPECT_NE(mesh, nullptr);
    if (!mesh)
        return nullptr;
    for (size_t i = 0; i < points.size(); ++i)
        mesh->GetPointW()[i] = points[i];
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        const std::vector<Int32>& c = polygons[i];
        EXPECT_TRUE(c.size() == 3 || c.size() == 4) << "polygon " << i;
        mesh->GetPolygonW()[i] = CPolygon{c[0], c[1], c[2], c.size() == 4 ? c[3] : c[2]};
    }
    return mesh;
}

// A grid of nx by ny unit quadrangles in the XY plane (normals +Z): point (x, y) is number
// y * (nx + 1) + x, polygon (x, y) is number y * nx + x with corners (x, y), (x+1, y), (x+1, y+1),
// (x, y+1). Polygons listed in skip are left out (the others keep their order and are renumbered
// densely); heights, when given, sets the z of every point (one entry per point).
inline PolygonObject* UnitQuadGrid(Int32 nx, Int32 ny, std::initializer_list<Int32> skip = {},
                                   const std::vector<Float>& heights = {})
{
    std::vector<Vector> points;
    for (Int32 y = 0; y <= ny; ++y)
        for (Int32 x = 0; x <= nx; ++x)
            points.emplace_back(Float(x), Float(y), heights.empty() ? 0.0 : heights[points.size()]);
    std::vector<std::vector<Int32>> polygons;
    for (Int32 y = 0; y < ny; ++y)
    {
        for (Int32 x = 0; x < nx; ++x)
        {
            Bool skipped = false;
            for (Int32 s : skip)
                skipped = skipped || s == y * nx + x;
            if (skipped)
                continue;
            const Int32 p = y * (nx + 1) + x;
            polygons.push_back({p, p + 1, p + nx + 2, p + nx + 1});
        }
    }
    return MeshFromLists(points, polygons);
}

// A closed torus of m by n quadrangles (m, n >= 3), ring radius 3 and tube radius 1: point (x, y)
// is number y * m + x, at x / m of the way round the ring and y / n round the tube; polygon (x, y)
// is number y * m + x with corners (x, y), (x+1, y), (x+1, y+1), (x, y+1), wrapping round. Every
// point has four polygons, every side two.
inline PolygonObject* QuadTorus(Int32 m, Int32 n)
{
    const Float turn = 6.283185307179586;
    std::vector<Vector> points;
    for (Int32 y = 0; y < n; ++y)
        for (Int32 x = 0; x < m; ++x)
        {
            const Float u = turn * x / m, v = turn * y / n;
            points.emplace_back((3.0 + std::cos(v)) * std::cos(u), (3.0 + std::cos(v)) * std::sin(u),
                                std::sin(v));
        }
    std::vector<std::vector<Int32>> polygons;
    for (Int32 y = 0; y < n; ++y)
        for (Int32 x = 0; x < m; ++x)
            polygons.push_back(
                {y * m + x, y * m + (x + 1) % m, (y + 1) % n * m + (x + 1) % m, (y + 1) % n * m + x});
    return MeshFromLists(points, polygons);
}

// The points of polygon i of mesh as a list (three for a triangle).
inline std::vector<Int32> Corners(const PolygonObject* mesh, Int32 i)
{
    const CPolygon& p = mesh->GetPolygonR()[i];
    if (p.c == p.d)
        return {p.a, p.b, p.c};
    return {p.a, p.b, p.c, p.d};
}

} // namespace testsupport
