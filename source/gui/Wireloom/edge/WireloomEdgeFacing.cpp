// Edge facing and visibility filters. An edge's pair of points is the adjacency's own (the first
// side that reaches the edge), which is the pair the side walks record for every edge they keep.
#include "Wireloom/edge/WireloomEdge.h"
#include "Wireloom/extraction/WireloomFacing.h"

namespace wireloom
{

namespace
{

// Ray tests against one object from a viewpoint, in the object's own space. A ray that hits
// nothing (or no collider at all) sees nothing. The object outlives the sight unchanged, so the
// collider reads its points and polygons in place.
class EdgeSight
{
public:
    EdgeSight(BaseObject* object, const Vector& viewpoint) : _collider(GeRayCollider::Alloc())
    {
        if (_collider && !_collider->InitInPlace(object))
            GeRayCollider::Free(_collider);
        _eye = ~object->GetMg() * viewpoint;
    }
    ~EdgeSight() { GeRayCollider::Free(_collider); }
    EdgeSight(const EdgeSight&) = delete;
    EdgeSight& operator=(const EdgeSight&) = delete;

    // True when the first polygon that the ray towards target hits is first or second.
    Bool Sees(const Vector& target, Int32 first, Int32 second)
    {
        if (!_collider)
            return false;
        const Vector d = target - _eye;
        const Float length = d.GetLength();
        const Vector direction = length > 0.0 ? d / length : Vector();
        if (!_collider->Intersect(_eye, direction, RAY_TEST_DISTANCE, false))
            return false;
        GeRayColResult hit;
        if (!_collider->GetNearestIntersection(&hit))
            return false;
        return hit.face_id == first || hit.face_id == second;
    }

private:
    GeRayCollider* _collider;
    Vector _eye;
};

// Whether edge a-b stays by the sample rule; the second sample is cast only when the first did not
// decide.
Bool KeepsEdge(EdgeSight& sight, const Vector* points, Int32 a, Int32 b, Int32 first, Int32 second,
               Int32 sample, Bool invert)
{
    const Vector& pa = points[a];
    const Vector& pb = points[b];
    switch (sample)
    {
    case SAMPLE_CENTER:
        return sight.Sees((pa + pb) * 0.5, first, second) != invert;
    case SAMPLE_ALL_POINTS:
        if (sight.Sees(pa * 0.99 + pb * 0.01, first, second) == invert)
            return false;
        return sight.Sees(pb * 0.99 + pa * 0.01, first, second) != invert;
    case SAMPLE_ANY_POINT:
        if (sight.Sees(pa * 0.99 + pb * 0.01, first, second) != invert)
            return true;
        return sight.Sees(pb * 0.99 + pa * 0.01, first, second) != invert;
    default:
        return true;
    }
}

// Keeps the marked edges that pass the sample rule seen from viewpoint (global space); every other
// entry becomes 0.
void VisibilityPass(EdgeMarks& marks, const Neighbor& neighbor, BaseObject* object, const Vector* points,
                    const Vector& viewpoint, Int32 sample, Bool invert)
{
    EdgeSight sight(object, viewpoint);
    const Int count = marks.GetCount();
    for (Int j = 0; j < count; ++j)
    {
        Int32 a = 0, b = 0;
        if (marks[j] != 1 || !neighbor.EdgePoints(Int32(j), &a, &b))
        {
            marks[j] = 0;
            continue;
        }
        Int32 first = -1, second = -1;
        neighbor.PolygonsOfEdge(Int32(j), &first, &second);
        if (!KeepsEdge(sight, points, a, b, first, second, sample, invert))
            marks[j] = 0;
    }
}

} // namespace

void PolygonOutlinePolyQyClass::FilterEdgesByFacing(BaseContainer* data, EdgeMarks& marks,
                                                    const Neighbor& neighbor, const CPolygon* polygons,
                                                    BaseObject* object, const Vector* points, VertexNormals&,
                                                    BaseDocument* doc)
{
    if (!data || !object || !polygons || !points)
        return;
    const Int32 source = data->GetInt32(WIRELOOM_FACING_SOURCE);
    if (source == FACING_NONE)
        return;
    FacingWindow window = MinMaxWindow(data->GetFloat(WIRELOOM_ANGLE_MIN) * DEGREES_PER_RADIAN,
                                       data->GetFloat(WIRELOOM_ANGLE_MAX) * DEGREES_PER_RADIAN);
    const ViewpointSource from = source == FACING_VIEW     ? ViewpointSource::VIEW
                                 : source == FACING_CAMERA ? ViewpointSource::LINK_OR_VIEW
                                                           : ViewpointSource::ORIGIN;
    Vector viewpoint;
    if (!ResolveViewpoint(from, *data, doc, &viewpoint))
        return;
    if (data->GetInt32(WIRELOOM_ANGLE_MODE) == ANGLE_RANGE)
    {
        Float centre = 0.0;
        if (!RangeCentre(doc, data->GetFloat(WIRELOOM_ANGLE_RATE), data->GetFloat(WIRELOOM_ANGLE_CENTER),
                         &centre))
            return;
        // Angle +- Range here, where the polygon test takes half the range.
        window = RangeWindow(centre, data->GetFloat(WIRELOOM_ANGLE_RANGE) * DEGREES_PER_RADIAN);
    }

    const Matrix mg = object->GetMg();
    BaseArray<Vector> rotatedNormals;
    // Without room for the table each normal is worked out where it is needed.
    if (rotatedNormals.Resize(neighbor.GetPolygonCount()))
        for (Int32 i = 0; i < neighbor.GetPolygonCount(); ++i)
            rotatedNormals[i] = mg.TransformVector(edge::FaceNormal(polygons[i], points));
    const Bool tabled = rotatedNormals.GetCount() == neighbor.GetPolygonCount();
    auto rotatedNormal = [&](Int32 i)
    { return tabled ? rotatedNormals[i] : mg.TransformVector(edge::FaceNormal(polygons[i], points)); };
    // Each side judges its edge; a side of an edge already cleared changes nothing.
    edge::ForEachSide(neighbor, polygons,
                      [&](Int32 i, Int32, Int32 a, Int32 b, Int32 e)
                      {
                          if (!edge::EnsureMark(marks, e) || marks[e] == 0)
                              return;
                          const Int32 o = neighbor.PolygonAcrossEdge(a, b, i);
                          const Vector toViewpoint = viewpoint - mg * ((points[a] + points[b]) * 0.5);
                          const Float length = toViewpoint.GetLength();
                          const Vector u = length > 0.0 ? toViewpoint / length : Vector();
                          const Vector n =
                              o == -1 ? rotatedNormal(i) : (rotatedNormal(i) + rotatedNormal(o)) * 0.5;
                          if (window.Outside(VertexAngle(Vector(), u, n)))
                              marks[e] = 0;
                      });

    if (data->GetInt32(WIRELOOM_VISIBLE_ONLY) == 1)
        VisibilityPass(marks, neighbor, object, points, viewpoint, data->GetInt32(WIRELOOM_VISIBILITY_SAMPLE),
                       false);
}

void PolygonOutlinePolyQyClass::FilterEdgesByVisibility(BaseContainer* data, EdgeMarks& marks,
                                                        const Neighbor& neighbor, const CPolygon* polygons,
                                                        BaseObject* object, const Vector* points,
                                                        VertexNormals&, BaseDocument* doc)
{
    // Without Visible Only the side walk records pairs that nothing reads: no mark changes.
    if (!data || !object || !polygons || !points || data->GetInt32(WIRELOOM_VISIBLE_ONLY) != 1)
        return;
    Vector viewpoint;
    if (!ResolveViewpoint(ViewpointSource::VIEW, *data, doc, &viewpoint))
        return;
    VisibilityPass(marks, neighbor, object, points, viewpoint, data->GetInt32(WIRELOOM_VISIBILITY_SAMPLE),
                   data->GetInt32(WIRELOOM_VISIBILITY_INVERT) != 0);
}

} // namespace wireloom
