// The facing and visibility tests of the Polygon and Outline extraction: they only clear marks.
#include "Wireloom/polygon/WireloomPolygonWork.h"

namespace wireloom
{

namespace
{

// The polygon's centre in object space: the mean of its three or four corners.
Vector ObjectCentre(const Vector* points, const CPolygon& p)
{
    if (p.c == p.d)
        return (points[p.a] + points[p.b] + points[p.c]) * 0.3333333333333333;
    return (points[p.a] + points[p.b] + points[p.c] + points[p.d]) * 0.25;
}

// Casts rays from one origin against one object and answers which polygon each ray meets first.
// The object outlives the rays unchanged, so the collider reads its points and polygons in place.
class VisibilityRays
{
public:
    VisibilityRays(BaseObject* object, const Vector& origin) : _origin(origin)
    {
        _collider = GeRayCollider::Alloc();
        if (_collider)
            _collider->InitInPlace(object);
    }
    ~VisibilityRays() { GeRayCollider::Free(_collider); }
    VisibilityRays(const VisibilityRays&) = delete;
    VisibilityRays& operator=(const VisibilityRays&) = delete;

    // The polygon hit first by the ray towards target (object space); -1 for a miss or without
    // the collider library, so that a miss never counts as seeing the polygon.
    Int32 FirstHit(const Vector& target)
    {
        GeRayColResult result;
        result.face_id = -1;
        if (!_collider)
            return -1;
        _collider->Intersect(_origin, UnitOrZero(target - _origin), RAY_TEST_DISTANCE, false);
        _collider->GetNearestIntersection(&result);
        return result.face_id;
    }

private:
    GeRayCollider* _collider = nullptr;
    Vector _origin;
};

} // namespace

void FilterPolygonsByFacing(PolygonWork& work, const Matrix& objectMatrix, const Vector& viewpoint,
                            const FacingWindow& window)
{
    Matrix rotation = objectMatrix;
    rotation.off = Vector();
    for (Int32 i = 0; i < work.polygonCount; ++i)
    {
        if (work.marks[i] != 1)
            continue;
        const CPolygon& p = work.polygons[i];
        const Vector centre = objectMatrix * ObjectCentre(work.points, p);
        const Vector towards = UnitOrZero(viewpoint - centre);
        const Vector& a = work.points[p.a];
        const Vector& c = work.points[p.c];
        const Vector normal = p.c == p.d ? Cross(work.points[p.b] - a, c - a)
                                         : Cross(work.points[p.b] - work.points[p.d], c - a);
        // NaN (viewpoint on the centre, or a zero normal) is outside nothing: the mark stays.
        const Float angle = PolygonOutlinePolyQyClass::VertexAngle(Vector(), towards, rotation * normal);
        if (window.Outside(angle))
            work.marks[i] = 0;
    }
}

void FilterPolygonsByVisibility(PolygonWork& work, const Matrix& objectMatrix, const Vector& viewpoint,
                                Int32 sample, Bool invert)
{
    Bool any = false;
    for (Int32 i = 0; i < work.polygonCount && !any; ++i)
        any = work.marks[i] == 1;
    // Without a marked polygon no ray is cast; the collider is not even needed.
    if (!any || (sample != SAMPLE_CENTER && sample != SAMPLE_ALL_POINTS && sample != SAMPLE_ANY_POINT))
        return;
    VisibilityRays rays(work.object, ~objectMatrix * viewpoint);
    for (Int32 i = 0; i < work.polygonCount; ++i)
    {
        if (work.marks[i] != 1)
            continue;
        const CPolygon& p = work.polygons[i];
        const Vector centre = ObjectCentre(work.points, p);
        if (sample == SAMPLE_CENTER)
        {
            const Bool seen = rays.FirstHit(centre) == i;
            if (seen == invert)
                work.marks[i] = 0;
            continue;
        }
        const Int32 corners[4] = {p.a, p.b, p.c, p.d};
        const Int32 count = p.c == p.d ? 3 : 4;
        for (Int32 k = 0; k < count; ++k)
        {
            // Just inside the corner, so that the ray meets this polygon and not a neighbour.
            const Bool seen = rays.FirstHit(work.points[corners[k]] * 0.99 + centre * 0.01) == i;
            if (invert || sample == SAMPLE_ANY_POINT)
            {
                if (seen)
                {
                    if (invert)
                        work.marks[i] = 0;
                    break;
                }
                if (!invert && k == count - 1)
                    work.marks[i] = 0;
            }
            else if (!seen)
            {
                work.marks[i] = 0;
                break;
            }
        }
    }
}

} // namespace wireloom
