// GeRayCollider: ray tests against one object's triangles (plain loop over all triangles).
#include "sdk/raycollider.h"
#include "sdk/testing.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{
Bool g_rayColliderLibraryAvailable = true;
}

struct GeRayCollider::Data
{
    std::vector<Vector> points;
    // Three corners and the polygon per triangle; tri is 0 for (a, b, c), 1 for (a, c, d).
    std::vector<Int32> corners;
    std::vector<Int32> face;
    std::vector<UChar> tri;
};

GeRayCollider* GeRayCollider::Alloc()
{
    if (!g_rayColliderLibraryAvailable)
        return nullptr;
    return new (std::nothrow) GeRayCollider();
}

void GeRayCollider::Free(GeRayCollider*& collider)
{
    delete collider;
    collider = nullptr;
}

GeRayCollider::~GeRayCollider()
{
    delete _data;
}

Bool GeRayCollider::Init(BaseObject* object, Bool)
{
    delete _data;
    _data = nullptr;
    _hit = false;
    if (!object || object->GetType() != Opolygon)
        return false;
    const auto* mesh = static_cast<const PolygonObject*>(object);
    const Int32 pointCount = mesh->GetPointCount();
    const Int32 polygonCount = mesh->GetPolygonCount();
    const CPolygon* polygons = mesh->GetPolygonR();
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= UInt32(pointCount) || UInt32(p.b) >= UInt32(pointCount) ||
            UInt32(p.c) >= UInt32(pointCount) || UInt32(p.d) >= UInt32(pointCount))
            return false;
    }
    Data* data = new (std::nothrow) Data;
    if (!data)
        return false;
    try
    {
        data->points.assign(mesh->GetPointR(), mesh->GetPointR() + pointCount);
        for (Int32 i = 0; i < polygonCount; ++i)
        {
            const CPolygon& p = polygons[i];
            data->corners.insert(data->corners.end(), {p.a, p.b, p.c});
            data->face.push_back(i);
            data->tri.push_back(0);
            if (p.c != p.d)
            {
                data->corners.insert(data->corners.end(), {p.a, p.c, p.d});
                data->face.push_back(i);
                data->tri.push_back(1);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        delete data;
        return false;
    }
    _data = data;
    return true;
}

Bool GeRayCollider::Intersect(const Vector& origin, const Vector& direction, Float length, Bool)
{
    _hit = false;
    const Float dirLength = std::sqrt(Dot(direction, direction));
    if (!_data || !(dirLength > 0.0) || !std::isfinite(dirLength))
        return false;
    // Edges count as hits: barycentric coordinates may undershoot 0 by this much.
    constexpr Float EDGE_TOLERANCE = 1e-9;
    constexpr Float T_EPSILON = 1e-9;
    Float best = length / dirLength;
    const size_t count = _data->face.size();
    for (size_t t = 0; t < count; ++t)
    {
        const Vector& a = _data->points[size_t(_data->corners[3 * t])];
        const Vector& b = _data->points[size_t(_data->corners[3 * t + 1])];
        const Vector& c = _data->points[size_t(_data->corners[3 * t + 2])];
        const Vector e1 = b - a, e2 = c - a;
        const Vector pv = Cross(direction, e2);
        const Float det = Dot(e1, pv);
        if (det == 0.0)
            continue;
        const Float inv = 1.0 / det;
        const Vector tv = origin - a;
        const Float u = Dot(tv, pv) * inv;
        if (u < -EDGE_TOLERANCE || u > 1.0 + EDGE_TOLERANCE)
            continue;
        const Vector qv = Cross(tv, e1);
        const Float v = Dot(direction, qv) * inv;
        if (v < -EDGE_TOLERANCE || u + v > 1.0 + EDGE_TOLERANCE)
            continue;
        const Float hitT = Dot(e2, qv) * inv;
        if (!(hitT > T_EPSILON) || !(hitT < best || (!_hit && hitT <= best)))
            continue;
        best = hitT;
        _hit = true;
        _nearest.hitpos = origin + direction * hitT;
        _nearest.distance = hitT * dirLength;
        _nearest.face_id = _data->face[t];
        _nearest.tri_face_id = _data->tri[t];
        _nearest.backface = Dot(Cross(e1, e2), direction) > 0.0;
    }
    return _hit;
}

Bool GeRayCollider::GetNearestIntersection(GeRayColResult* result) const
{
    if (!_hit || !result)
        return false;
    *result = _nearest;
    return true;
}

namespace sdktest
{

void SetRayColliderLibraryAvailable(Bool available)
{
    g_rayColliderLibraryAvailable = available;
}

} // namespace sdktest
