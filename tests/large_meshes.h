// Large meshes built straight into flat arrays, for benchmarks and randomised tests (no test
// framework here, so the benchmarks can use them too).
#pragma once

#include "sdk/sdk.h"

#include <algorithm>
#include <cmath>

namespace testsupport
{

// A grid of nx by ny quadrangles numbered as UnitQuadGrid numbers them: point (x, y) is
// y * (nx + 1) + x at (x, y, height(x, y)), polygon (x, y) is y * nx + x with corners (x, y),
// (x+1, y), (x+1, y+1), (x, y+1). Owned by the caller; null when memory runs out.
template <typename Height> PolygonObject* QuadGridMesh(Int32 nx, Int32 ny, Height height)
{
    PolygonObject* mesh = PolygonObject::Alloc((nx + 1) * (ny + 1), nx * ny);
    if (!mesh)
        return nullptr;
    Vector* points = mesh->GetPointW();
    for (Int32 y = 0; y <= ny; ++y)
        for (Int32 x = 0; x <= nx; ++x)
            points[y * (nx + 1) + x] = Vector(Float(x), Float(y), height(x, y));
    CPolygon* polygons = mesh->GetPolygonW();
    for (Int32 y = 0; y < ny; ++y)
    {
        for (Int32 x = 0; x < nx; ++x)
        {
            const Int32 p = y * (nx + 1) + x;
            polygons[y * nx + x] = CPolygon{p, p + 1, p + nx + 2, p + nx + 1};
        }
    }
    return mesh;
}

// A flat grid in the plane z = 0.
inline PolygonObject* FlatQuadGrid(Int32 nx, Int32 ny)
{
    return QuadGridMesh(nx, ny, [](Int32, Int32) { return 0.0; });
}

// A smooth height field of hills and valleys, a few units high, over an nx by ny grid.
inline PolygonObject* HillsQuadGrid(Int32 nx, Int32 ny)
{
    return QuadGridMesh(
        nx, ny,
        [nx, ny](Int32 x, Int32 y)
        {
            const Float u = Float(x) / Float(nx > 0 ? nx : 1), v = Float(y) / Float(ny > 0 ? ny : 1);
            return 0.02 * Float(nx) *
                   (std::sin(u * 12.0) * std::cos(v * 9.0) + 0.5 * std::sin(u * 31.0 + v * 17.0));
        });
}

// A terraced height field over an nx by ny grid: heights round(3 sin(0.07 x) + 3 cos(0.05 y)),
// whole-unit steps between flat terraces, so that the step edges stand out against a 30 degree
// threshold. The large-mesh benchmarks and the host's benchmark grids use it.
inline PolygonObject* TerracedQuadGrid(Int32 nx, Int32 ny)
{
    return QuadGridMesh(nx, ny,
                        [](Int32 x, Int32 y)
                        { return std::round(3.0 * std::sin(0.07 * x) + 3.0 * std::cos(0.05 * y)); });
}

// TerracedQuadGrid(side, side) with one quad of every 10 x 10 block taken out, the one at (7, 7)
// of the block (10,000 holes per million quads); all points stay. The host benchmark's grid with
// holes. Owned by the caller; null when memory runs out.
inline PolygonObject* TerracedQuadGridWithHoles(Int32 side)
{
    PolygonObject* grid = TerracedQuadGrid(side, side);
    if (!grid)
        return nullptr;
    const auto hole = [side](Int32 p) { return (p % side) % 10 == 7 && (p / side) % 10 == 7; };
    Int32 kept = 0;
    for (Int32 p = 0; p < grid->GetPolygonCount(); ++p)
        kept += hole(p) ? 0 : 1;
    PolygonObject* mesh = PolygonObject::Alloc(grid->GetPointCount(), kept);
    if (mesh)
    {
        std::copy(grid->GetPointR(), grid->GetPointR() + grid->GetPointCount(), mesh->GetPointW());
        CPolygon* polygons = mesh->GetPolygonW();
        for (Int32 p = 0; p < grid->GetPolygonCount(); ++p)
            if (!hole(p))
                *polygons++ = grid->GetPolygonR()[p];
    }
    PolygonObject::Free(grid);
    return mesh;
}

// A closed fan of n >= 3 triangles around one hub point: rim point k at angle 2 pi k / n on the
// circle of radius 100 in z = 0, the hub at (0, 0, hubHeight), triangle k = (hub, rim k, rim k + 1)
// (the last one back to rim 0). The hub is point 0 and rim k point k + 1, or with hubLast rim k is
// point k and the hub point n: every side of the hub meets it as its lower, or its higher point.
// Owned by the caller; null when memory runs out.
inline PolygonObject* TriangleFanMesh(Int32 n, Float hubHeight = 0.0, Bool hubLast = false)
{
    PolygonObject* mesh = PolygonObject::Alloc(n + 1, n);
    if (!mesh)
        return nullptr;
    const Int32 hub = hubLast ? n : 0, first = hubLast ? 0 : 1;
    Vector* points = mesh->GetPointW();
    points[hub] = Vector(0.0, 0.0, hubHeight);
    for (Int32 k = 0; k < n; ++k)
    {
        const Float a = 6.283185307179586 * Float(k) / Float(n);
        points[first + k] = Vector(100.0 * std::cos(a), 100.0 * std::sin(a), 0.0);
    }
    CPolygon* polygons = mesh->GetPolygonW();
    for (Int32 k = 0; k < n; ++k)
        polygons[k] = CPolygon{hub, first + k, first + (k + 1) % n, first + (k + 1) % n};
    return mesh;
}

} // namespace testsupport
