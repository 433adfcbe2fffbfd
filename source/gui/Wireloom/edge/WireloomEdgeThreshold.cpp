// Filters by the shape of the mesh: the dihedral threshold, Erase Ngons, and the uncalled angle
// filter.
#include "Wireloom/edge/WireloomEdge.h"
#include "Wireloom/extraction/WireloomFacing.h"

#include <cmath>

namespace wireloom
{

namespace
{

// The face normals of the polygons met lately. The threshold filter wants a polygon's normal as
// its own and again from each neighbour across a side, and in index order those neighbours are
// seldom far apart: a small table by polygon index works each out about once.
class RecentFaceNormals
{
public:
    RecentFaceNormals(const CPolygon* polygons, const Vector* points) : _polygons(polygons), _points(points)
    {
        // Without the whole table every normal is worked out afresh.
        if (!_polygon.Resize(SIZE) || !_normal.Resize(SIZE))
            _polygon.Flush();
        for (Int32& p : _polygon)
            p = -1;
    }

    // FaceNormal of polygon i.
    Vector Of(Int32 i)
    {
        if (_polygon.GetCount() != SIZE)
            return edge::FaceNormal(_polygons[i], _points);
        const Int32 slot = i & (SIZE - 1);
        if (_polygon[slot] != i)
        {
            _polygon[slot] = i;
            _normal[slot] = edge::FaceNormal(_polygons[i], _points);
        }
        return _normal[slot];
    }

private:
    static constexpr Int32 SIZE = 4096;
    const CPolygon* _polygons;
    const Vector* _points;
    BaseArray<Int32> _polygon;
    BaseArray<Vector> _normal;
};

} // namespace

void PolygonOutlinePolyQyClass::FilterEdgesByThreshold(BaseContainer* data, EdgeMarks& marks,
                                                       const Neighbor& neighbor, const CPolygon* polygons,
                                                       BaseObject*, const Vector* points, VertexNormals&,
                                                       BaseDocument*)
{
    if (!data || !polygons || !points)
        return;
    const Float threshold = data->GetFloat(WIRELOOM_ANGLE_THRESHOLD) * DEGREES_PER_RADIAN;
    if (threshold < 0.01)
        return;
    const Bool open = data->GetInt32(WIRELOOM_DRAW_OPEN_EDGES) != 0;
    const Bool invert = data->GetInt32(WIRELOOM_THRESHOLD_INVERT) != 0;
    const Int markCount = marks.GetCount();
    UChar* mark = marks.GetFirst();
    const Int32 polygonCount = neighbor.GetPolygonCount();
    // Unit normals whose dot product lies clearly to one side of the threshold's cosine give the
    // same verdict as the angle itself; only those near it (and normals without a length, whose
    // angle is not a number) take the exact angle.
    const Float thresholdCosine = std::cos(threshold / DEGREES_PER_RADIAN);
    constexpr Float COSINE_MARGIN = 1e-9;
    auto outside = [&](const Vector& m, const Vector& n)
    {
        const Float cosine = Dot(m, n);
        if (!m.IsZero() && !n.IsZero())
        {
            if (cosine < thresholdCosine - COSINE_MARGIN)
                return invert; // the angle is above the threshold
            if (cosine > thresholdCosine + COSINE_MARGIN)
                return !invert; // below it
        }
        // Cleared only when outside: an angle that is not a number keeps the mark, and one equal to
        // the threshold is dropped either way.
        const Float angle = VertexAngle(Vector(), m, n);
        return invert ? angle >= threshold : angle <= threshold;
    };
    RecentFaceNormals normals(polygons, points);
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const Int32* edges = neighbor.PolygonEdges(i);
        const Int32* c = &polygons[i].a;
        Vector normal;
        Bool haveNormal = false;
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 x = c[k], y = c[(k + 1) & 3], e = edges[k];
            if (x == y || e >= markCount || mark[e] != 1)
                continue;
            Int32 first = -1, second = -1;
            neighbor.PolygonsOfEdge(e, &first, &second);
            // The edge's second polygon sees the first across it, as the first saw the second: the
            // angle, and so the verdict, are the same and already applied.
            if (i == second)
                continue;
            const Int32 o = first != i ? first : second;
            if (o == -1)
            {
                if (!open)
                    mark[e] = 0;
                continue;
            }
            if (!haveNormal)
            {
                normal = normals.Of(i);
                haveNormal = true;
            }
            if (outside(normal, normals.Of(o)))
                mark[e] = 0;
        }
    }
}

Bool edge::EraseNgonEdges(BaseObject* object, const CPolygon* polygons, const Neighbor& neighbor,
                          EdgeMarks& marks)
{
    Int32 count = 0;
    Int32* map = nullptr;
    if (!ReadNgonIndexMap(object, &count, &map))
        return false;
    Int32** lists = nullptr;
    if (!ReadNgonPolygonLists(object, count, map, &lists))
    {
        CoreFree(map);
        return false;
    }
    Int32 ngonCount = CountNgons(object);
    ngonCount = ngonCount < count ? ngonCount : count;
    const Int32 polygonCount = neighbor.GetPolygonCount() < object->GetTagDataCount(Tpolygon)
                                   ? neighbor.GetPolygonCount()
                                   : object->GetTagDataCount(Tpolygon);
    // The entries of n-gon j's list, those outside the polygons left out.
    auto forEachMember = [&](Int32 j, auto&& f)
    {
        const Int32* list = lists ? lists[j] : nullptr;
        const Int32 length = list ? list[0] : 0;
        for (Int32 m = 1; m <= length; ++m)
            if (list[m] >= 0 && list[m] < polygonCount)
                f(list[m]);
    };

    BaseArray<UChar> inNgon;
    // The group a polygon joined last (0: none yet), so that membership is one comparison.
    BaseArray<Int32> groupOf;
    BaseArray<Int32> group;
    if (polygonCount > 0 && inNgon.Resize(polygonCount) && groupOf.Resize(polygonCount))
    {
        for (Int32 j = 0; j < ngonCount; ++j)
            forEachMember(j, [&](Int32 q) { inNgon[q] = 1; });
        Int32 groupId = 0;
        for (Int32 p = 0; p < polygonCount; ++p)
        {
            const Int32 j = map ? map[p] : -1;
            if (groupOf[p] != 0 || !inNgon[p] || j < 0 || j >= ngonCount)
                continue;
            ++groupId;
            group.Flush();
            forEachMember(j,
                          [&](Int32 q)
                          {
                              groupOf[q] = groupId;
                              group.Append(q);
                          });
            for (const Int32 q : group)
            {
                const Int32* edges = neighbor.PolygonEdges(q);
                const Int32* c = &polygons[q].a;
                for (Int32 k = 0; k < 4; ++k)
                {
                    const Int32 x = c[k], y = c[(k + 1) & 3];
                    const Int32 e = edges[k];
                    if (x == y || e >= marks.GetCount() || marks[e] == 0)
                        continue;
                    const Int32 o = neighbor.PolygonAcrossEdge(x, y, q);
                    if (o != -1 && groupOf[o] == groupId)
                        marks[e] = 0;
                }
            }
        }
    }
    CoreFree(map);
    CoreFree(lists);
    return true;
}

void PolygonOutlinePolyQyClass::FilterEdgesByAngle(BaseContainer* data, EdgeMarks& marks,
                                                   const Neighbor& neighbor, const CPolygon* polygons,
                                                   BaseObject*, const Vector* points, VertexNormals& normals)
{
    if (!data || !polygons || !points)
        return;
    const Float offset = data->GetFloat(WIRELOOM_OFFSET);
    const Float threshold = data->GetFloat(WIRELOOM_RESERVED_100101) * DEGREES_PER_RADIAN;
    edge::ForEachSide(neighbor, polygons,
                      [&](Int32 i, Int32, Int32 x, Int32 y, Int32 e)
                      {
                          const Int32 o = neighbor.PolygonAcrossEdge(x, y, i);
                          if (!edge::EnsureMark(marks, e))
                              return;
                          if (offset != 0.0)
                          {
                              edge::EnsureVertexNormal(x, neighbor, polygons, points, normals);
                              edge::EnsureVertexNormal(y, neighbor, polygons, points, normals);
                          }
                          if (o == -1)
                          {
                              marks[e] = 1;
                              return;
                          }
                          const Vector u = edge::FaceNormal(polygons[i], points);
                          const Vector v = edge::FaceNormal(polygons[o], points);
                          const Float lengths = u.GetLength() * v.GetLength();
                          if (lengths == 0.0)
                              return;
                          if (std::acos(Dot(u, v) / lengths) * DEGREES_PER_RADIAN >= threshold)
                              marks[e] = 1;
                      });
}

} // namespace wireloom
