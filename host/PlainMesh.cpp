/*
 * Builds and checks the flat polygon arrays of PlainMesh. AddPolygon appends corner indices and
 * records the new end offset. Clear returns the mesh to its empty state with the single leading
 * offset 0. FindMeshFault scans all points first, then every polygon, and reports the first
 * problem as text.
 */
#include "PlainMesh.h"

#include <cmath>

namespace host
{

void PlainMesh::AddPolygon(const Int32* indices, Int32 count)
{
    corners.insert(corners.end(), indices, indices + count);
    // The new end offset is also the next polygon's start, so polygonStarts holds one entry more
    // than there are polygons; a count of 0 adds a polygon with no corners.
    polygonStarts.push_back(Int32(corners.size()));
}

void PlainMesh::Clear()
{
    points.clear();
    // The leading 0 must stay: with an empty vector PolygonCount would return -1, and Corners and
    // CornerCount would read past the end.
    polygonStarts.assign(1, 0);
    corners.clear();
}

bool operator==(const PlainMesh& a, const PlainMesh& b)
{
    return a.points == b.points && a.polygonStarts == b.polygonStarts && a.corners == b.corners;
}

std::string FindMeshFault(const PlainMesh& mesh)
{
    for (std::size_t i = 0; i < mesh.points.size(); ++i)
    {
        const Vector& p = mesh.points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "points[" + std::to_string(i) + "]: non-finite coordinate";
    }
    const Int32 pointCount = mesh.PointCount();
    // Points are checked before polygons, so a mesh with both a bad point and a bad polygon
    // reports the point.
    for (Int32 p = 0; p < mesh.PolygonCount(); ++p)
    {
        const Int32 n = mesh.CornerCount(p);
        if (n < 3)
            return "polygons[" + std::to_string(p) + "]: " + std::to_string(n) +
                   " corners (at least 3 needed)";
        const Int32* c = mesh.Corners(p);
        for (Int32 k = 0; k < n; ++k)
            if (c[k] < 0 || c[k] >= pointCount)
                return "polygons[" + std::to_string(p) + "]: point index " + std::to_string(c[k]) +
                       " out of range (" + std::to_string(pointCount) + " points)";
    }
    return {};
}

} // namespace host
