// Every polygon is wound so that its face normal, (b - a) x (d - a) for a quad, points outwards.
#include "primitive_meshes.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{

constexpr Float kPi = 3.14159265358979323846;

// Appends the quads of one cube face: a grid over lattice axes u and v at a fixed lattice
// coordinate of axis w; e_u x e_v points outwards. Lattice points shared with other faces are
// found through their packed lattice key, so each corner and edge point exists once.
struct CubeBuilder
{
    // Subdivision counts along x, y and z, each at least 1; lattice coordinates run from 0 to sub
    // on each axis.
    Int32 sub[3];
    Vector size;
    BaseArray<Vector> points;
    BaseArray<CPolygon> polygons;
    // Maps a lattice key to a point index, so faces reuse the points they share.
    std::unordered_map<UInt64, Int32> index;

    Int32 Point(Int32 i, Int32 j, Int32 k)
    {
        // Packs i, j and k into one key with shifts of 42, 21 and 0.
        const UInt64 key = (UInt64(UInt32(i)) << 42) | (UInt64(UInt32(j)) << 21) | UInt64(UInt32(k));
        auto found = index.find(key);
        if (found != index.end())
            return found->second;
        const Int32 id = Int32(points.GetCount());
        // Lattice coordinate 0 maps to -size/2 and sub maps to +size/2: with size.x 200 and sub[0]
        // 4, i = 1 gives x = -50.
        points.Append(Vector(-size.x * 0.5 + size.x * i / sub[0], -size.y * 0.5 + size.y * j / sub[1],
                             -size.z * 0.5 + size.z * k / sub[2]));
        index.emplace(key, id);
        return id;
    }

    // u and v are the lattice axes the face spans, and w is the fixed axis; wValue is 0 for the
    // negative face and sub[w] for the positive one.
    void Face(Int32 u, Int32 v, Int32 w, Int32 wValue)
    {
        Int32 c[3];
        auto at = [&](Int32 a, Int32 b)
        {
            c[u] = a;
            c[v] = b;
            c[w] = wValue;
            return Point(c[0], c[1], c[2]);
        };
        // Each cell gives the quad a, a+u, a+u+v, a+v, so its normal follows e_u x e_v.
        for (Int32 b = 0; b < sub[v]; ++b)
            for (Int32 a = 0; a < sub[u]; ++a)
                polygons.Append(CPolygon{at(a, b), at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)});
    }
};

PolygonObject* MakePolygonObject(const BaseArray<Vector>& points, const BaseArray<CPolygon>& polygons)
{
    // The counts come from the builder's arrays, which are then copied into the allocated object.
    PolygonObject* op = PolygonObject::Alloc(Int32(points.GetCount()), Int32(polygons.GetCount()));
    if (!op)
        return nullptr;
    std::copy(points.begin(), points.end(), op->GetPointW());
    std::copy(polygons.begin(), polygons.end(), op->GetPolygonW());
    return op;
}

} // namespace

PolygonObject* BuildCubeMesh(const Vector& size, Int32 subx, Int32 suby, Int32 subz)
{
    // Zero or negative subdivisions become 1. With 1 on every axis, the six faces share 8 corner
    // points and give 6 quads.
    CubeBuilder cube{{std::max(subx, 1), std::max(suby, 1), std::max(subz, 1)}, size, {}, {}, {}};
    const Int32 X = 0, Y = 1, Z = 2;
    cube.Face(Y, Z, X, cube.sub[X]); // +X
    cube.Face(Z, Y, X, 0);           // -X
    cube.Face(Z, X, Y, cube.sub[Y]); // +Y
    cube.Face(X, Z, Y, 0);           // -Y
    cube.Face(X, Y, Z, cube.sub[Z]); // +Z
    cube.Face(Y, X, Z, 0);           // -Z
    return MakePolygonObject(cube.points, cube.polygons);
}

PolygonObject* BuildPlaneMesh(Float width, Float height, Int32 subw, Int32 subh)
{
    subw = std::max(subw, 1);
    subh = std::max(subh, 1);
    // A grid of (subw+1) by (subh+1) points on the XZ plane at y 0; subw 2 and subh 1 give 6
    // points and 2 quads.
    PolygonObject* op = PolygonObject::Alloc((subw + 1) * (subh + 1), subw * subh);
    if (!op)
        return nullptr;
    Vector* points = op->GetPointW();
    // Point index is i * (subh + 1) + j, so j, which runs along Z, varies fastest.
    for (Int32 i = 0; i <= subw; ++i)
        for (Int32 j = 0; j <= subh; ++j)
            points[i * (subh + 1) + j] =
                Vector(-width * 0.5 + width * i / subw, 0.0, -height * 0.5 + height * j / subh);
    CPolygon* polygons = op->GetPolygonW();
    for (Int32 i = 0; i < subw; ++i)
        for (Int32 j = 0; j < subh; ++j)
        {
            // a + 1 is the next point along Z, and a + subh + 1 is the point at the same Z one
            // step along X.
            const Int32 a = i * (subh + 1) + j;
            // Along +Z first, then +X: e_z x e_x = +Y.
            polygons[i * subh + j] = CPolygon{a, a + 1, a + subh + 2, a + subh + 1};
        }
    return op;
}

PolygonObject* BuildSphereMesh(Float radius, Int32 segments)
{
    const Int32 seg = std::max(segments, 3);
    // seg is at least 3 and rings at least 2. Segments 8 give 4 rings, 26 points and 32 polygons:
    // 8 top triangles, 16 quads and 8 bottom triangles.
    const Int32 rings = std::max(seg / 2, 2);
    PolygonObject* op = PolygonObject::Alloc(2 + seg * (rings - 1), seg * rings);
    if (!op)
        return nullptr;
    Vector* points = op->GetPointW();
    const Int32 top = 0;
    // The poles sit at index 0 and after all the rings; ring r, from 1 to rings-1, starts at index
    // 1 + (r - 1) * seg.
    const Int32 bottom = 1 + seg * (rings - 1);
    points[top] = Vector(0.0, radius, 0.0);
    points[bottom] = Vector(0.0, -radius, 0.0);
    for (Int32 r = 1; r < rings; ++r)
    {
        // theta runs down from the top pole, so ring 1 is the one nearest +Y.
        const Float theta = kPi * r / rings;
        for (Int32 i = 0; i < seg; ++i)
        {
            const Float phi = 2.0 * kPi * i / seg;
            points[1 + (r - 1) * seg + i] =
                Vector(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                       radius * std::sin(theta) * std::sin(phi));
        }
    }
    // i % seg wraps the last segment back to point 0 of its ring.
    auto ring = [seg](Int32 r, Int32 i) { return 1 + (r - 1) * seg + i % seg; };
    CPolygon* polygons = op->GetPolygonW();
    Int32 n = 0;
    // Along the longitude first, then down the latitude: e_phi x e_theta points outwards.
    for (Int32 i = 0; i < seg; ++i)
        polygons[n++] = CPolygon{top, ring(1, i + 1), ring(1, i), ring(1, i)};
    // Pole triangles are stored as quads whose last two points are equal; between them, the rings
    // give rings - 2 bands of quads.
    for (Int32 r = 1; r < rings - 1; ++r)
        for (Int32 i = 0; i < seg; ++i)
            polygons[n++] = CPolygon{ring(r, i), ring(r, i + 1), ring(r + 1, i + 1), ring(r + 1, i)};
    for (Int32 i = 0; i < seg; ++i)
        polygons[n++] = CPolygon{ring(rings - 1, i), ring(rings - 1, i + 1), bottom, bottom};
    return op;
}

PolygonObject* BuildCylinderMesh(Float radius, Float height, Int32 hsub, Int32 segments, Bool caps)
{
    const Int32 seg = std::max(segments, 3);
    hsub = std::max(hsub, 1);
    // Each cap is a fan of seg - 2 triangles from point 0 of its ring; segments 6 with caps give 4
    // triangles per cap.
    const Int32 capPolygons = caps ? 2 * (seg - 2) : 0;
    PolygonObject* op = PolygonObject::Alloc(seg * (hsub + 1), seg * hsub + capPolygons);
    if (!op)
        return nullptr;
    Vector* points = op->GetPointW();
    // Ring j sits at height -height/2 + height * j / hsub, so ring 0 is the bottom and ring hsub
    // the top.
    for (Int32 j = 0; j <= hsub; ++j)
        for (Int32 i = 0; i < seg; ++i)
        {
            const Float phi = 2.0 * kPi * i / seg;
            points[j * seg + i] =
                Vector(radius * std::cos(phi), -height * 0.5 + height * j / hsub, radius * std::sin(phi));
        }
    auto at = [seg](Int32 j, Int32 i) { return j * seg + i % seg; };
    CPolygon* polygons = op->GetPolygonW();
    Int32 n = 0;
    // Up first, then around: e_y x e_phi points outwards.
    for (Int32 j = 0; j < hsub; ++j)
        for (Int32 i = 0; i < seg; ++i)
            polygons[n++] = CPolygon{at(j, i), at(j + 1, i), at(j + 1, i + 1), at(j, i + 1)};
    if (!caps)
        return op;
    // The fan triangle indices of each cap are collected so each cap can be recorded as one ngon.
    BaseArray<Int32> topCap, bottomCap;
    for (Int32 k = 1; k < seg - 1; ++k)
    {
        topCap.Append(n);
        // Top fans go backwards around the ring and bottom fans go forwards, so the top cap faces
        // +Y and the bottom cap faces -Y.
        polygons[n++] = CPolygon{at(hsub, 0), at(hsub, k + 1), at(hsub, k), at(hsub, k)};
    }
    for (Int32 k = 1; k < seg - 1; ++k)
    {
        bottomCap.Append(n);
        polygons[n++] = CPolygon{at(0, 0), at(0, k), at(0, k + 1), at(0, k + 1)};
    }
    // If either ngon cannot be recorded, the whole object is freed and null is returned.
    if (!op->AddNgon(topCap.GetData(), Int32(topCap.GetCount())) ||
        !op->AddNgon(bottomCap.GetData(), Int32(bottomCap.GetCount())))
    {
        BaseObject::Free(op);
        return nullptr;
    }
    return op;
}

SplineObject* BuildCircleSpline(Float radius, Int32 points)
{
    // At least 3 points, spaced evenly on the XY plane and starting at (radius, 0, 0).
    const Int32 count = std::max(points, 3);
    SplineObject* spline = SplineObject::Alloc(count, SPLINETYPE::LINEAR);
    if (!spline)
        return nullptr;
    Vector* p = spline->GetPointW();
    for (Int32 i = 0; i < count; ++i)
    {
        const Float phi = 2.0 * kPi * i / count;
        p[i] = Vector(radius * std::cos(phi), radius * std::sin(phi), 0.0);
    }
    // Closed through the container flag, so the last point joins the first.
    spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, true);
    return spline;
}
