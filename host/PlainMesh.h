// A polygon mesh as plain arrays: the form in which scene files, mesh files and primitives hand
// geometry to the host before it becomes a polygon object.
#pragma once

#include "sdk/vector.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace host
{

// Whether every coordinate of p is a finite number.
inline bool IsFinite(const Vector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Points and polygons of any corner count (3, 4 or more). Polygon i uses the point indices
// corners[polygonStarts[i]] .. corners[polygonStarts[i + 1] - 1], in order. An n-gon stays one
// polygon here; splitting it is left to the step that makes a polygon object.
struct PlainMesh
{
    std::vector<Vector> points;
    std::vector<Int32> polygonStarts{0};
    std::vector<Int32> corners;

    Int32 PointCount() const { return Int32(points.size()); }
    Int32 PolygonCount() const { return Int32(polygonStarts.size()) - 1; }
    Int32 CornerCount(Int32 polygon) const { return polygonStarts[polygon + 1] - polygonStarts[polygon]; }
    // The first corner of polygon; CornerCount(polygon) indices follow.
    const Int32* Corners(Int32 polygon) const { return corners.data() + polygonStarts[polygon]; }

    // Appends a polygon of count corners; no check against the point count.
    void AddPolygon(const Int32* indices, Int32 count);
    void AddPolygon(std::initializer_list<Int32> indices)
    {
        AddPolygon(indices.begin(), Int32(indices.size()));
    }
    void Clear();
};

bool operator==(const PlainMesh& a, const PlainMesh& b);
inline bool operator!=(const PlainMesh& a, const PlainMesh& b)
{
    return !(a == b);
}

// The first fault of mesh, as "points[i]: ..." or "polygons[i]: ...": a non-finite coordinate, a
// polygon of fewer than 3 corners, a point index out of range. Empty when the mesh is sound.
std::string FindMeshFault(const PlainMesh& mesh);

// Edge (a, b) of a mesh packed with the smaller index first, so both directions give one key.
inline unsigned long long EdgeKey(Int32 a, Int32 b)
{
    const auto lo = static_cast<unsigned long long>(static_cast<unsigned int>(a < b ? a : b));
    const auto hi = static_cast<unsigned long long>(static_cast<unsigned int>(a < b ? b : a));
    return (lo << 32) | hi;
}

// Calls visit(a, b) once for every distinct polygon side of mesh (in first-seen order); sides whose
// two points are equal are skipped. Expected time linear in the number of corners.
template <typename Visit> void ForEachUniqueEdge(const PlainMesh& mesh, Visit&& visit)
{
    std::unordered_set<unsigned long long> seen;
    seen.reserve(mesh.corners.size());
    for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
    {
        const Int32* c = mesh.Corners(p);
        const Int32 n = mesh.CornerCount(p);
        for (Int32 k = 0; k < n; ++k)
        {
            const Int32 a = c[k];
            const Int32 b = c[(k + 1) % n];
            if (a != b && seen.insert(EdgeKey(a, b)).second)
                visit(a, b);
        }
    }
}

} // namespace host
