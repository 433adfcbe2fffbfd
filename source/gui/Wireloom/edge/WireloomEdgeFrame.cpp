// The Edge pipeline's frame: per object the adjacency, the edge table, the restriction and the
// point cap, then the filters and the output stage in their fixed order.
#include "GetPointFunctions.h"
#include "Wireloom/WireloomArithmetic.h"
#include "Wireloom/edge/WireloomEdge.h"

namespace wireloom
{

namespace
{

// Restriction None: every edge index while usedCount is below the cap, each index counted (empty
// table entries too, and past the cap). With an offset, the vertex normals of every tabled point.
void MarkAllEdges(Int32 tableCount, EdgeMarks& marks, Float offset, const Neighbor& neighbor,
                  const CPolygon* polygons, const Vector* points, VertexNormals& normals, Int32 capThreshold,
                  Int32* usedCount)
{
    if (offset != 0.0)
    {
        Int32 a = 0, b = 0;
        for (Int32 e = 0; e < tableCount; ++e)
        {
            if (!neighbor.EdgePoints(e, &a, &b))
                continue;
            edge::EnsureVertexNormal(a, neighbor, polygons, points, normals);
            edge::EnsureVertexNormal(b, neighbor, polygons, points, normals);
        }
    }
    const Int count = marks.GetCount();
    UChar* mark = marks.GetFirst();
    Int32 used = *usedCount;
    for (Int e = 0; e < count; ++e)
    {
        mark[e] = used < capThreshold ? 1 : 0;
        used = WrapAdd(used, 1);
    }
    *usedCount = used;
}

} // namespace

Int32 edge::EdgeTableCount(const Neighbor& neighbor)
{
    // The table ends at the last edge that has a side with two different points.
    Int32 count = neighbor.GetEdgeCount();
    while (count > 0 && !neighbor.EdgePoints(count - 1, nullptr, nullptr))
        --count;
    return count;
}

Bool edge::OffsetByFields(const BaseContainer& data)
{
    return data.GetInt32(WIRELOOM_RESTRICT) != RESTRICT_FIELDS && data.GetInt32(WIRELOOM_OFFSET_FIELDS) == 1;
}

RunList PolygonOutlinePolyQyClass::ExtractEdgeRuns(BaseObject* op, BaseDocument* doc,
                                                   BaseArray<BaseObject*>& objects,
                                                   const BaseArray<BaseTag*>& tags, Int32* capThreshold,
                                                   Int32* usedCount, RunClosedFlags* closedFlags,
                                                   WeightList* weights)
{
    RunList runs;
    if (!op)
        return runs;
    BaseContainer* data = op->GetDataInstance();
    const Matrix generatorMatrix = op->GetMg();
    if (objects.IsEmpty())
        return runs;
    const Bool eraseNgons = data->GetInt32(WIRELOOM_ERASE_NGONS) != 0;
    const Float offset = data->GetFloat(WIRELOOM_OFFSET);
    const Int32 cap = capThreshold ? *capThreshold : 0;
    Int32 unkeptCount = 0;
    Int32* used = usedCount ? usedCount : &unkeptCount;

    for (BaseObject* object : objects)
    {
        if (!object)
            continue;
        const Int32 pointCount = object->GetTagDataCount(Tpoint);
        data->SetInt32(WIRELOOM_INPUT_POINT_COUNT,
                       WrapAdd(data->GetInt32(WIRELOOM_INPUT_POINT_COUNT), pointCount));
        if (data->GetInt32(WIRELOOM_DRAW_ORIGINAL_POINTS) == 1)
        {
            // The record serves only the drawing, so it is read only when the points are drawn.
            SplineRecord record;
            Matrix reference = generatorMatrix;
            ReadSplineSegments(record, object, reference, false);
            for (const BaseArray<Vector>& segment : record.segmentPoints)
                for (const Vector& p : segment)
                    originalPoints.Append(p);
        }

        const Matrix objectToGenerator = ~generatorMatrix * object->GetMg();
        const Int32 polygonCount = object->GetTagDataCount(Tpolygon);
        const auto* polygons = static_cast<const CPolygon*>(object->ReadTagData(Tpolygon));
        const auto* points = static_cast<const Vector*>(object->ReadTagData(Tpoint));
        if (!polygons)
            continue;

        // The object's polygons outlive the adjacency: it reads them in place.
        Neighbor neighbor;
        if (!neighbor.InitInPlace(pointCount, polygons, polygonCount))
            return runs;
        // Vertex normals serve only to move points by the offset: without one, none are kept and
        // the stages that would work them out skip them.
        VertexNormals normals;
        if (offset != 0.0)
            normals.Resize(pointCount);
        // The edge table is the adjacency's own edge points: only its length is taken.
        const Int32 tableCount = edge::EdgeTableCount(neighbor);
        EdgeMarks marks;
        marks.Resize(tableCount);

        const Int32 restriction = data->GetInt32(WIRELOOM_RESTRICT);
        if (restriction == RESTRICT_SELECTION && !tags.IsEmpty())
            MarkSelectedEdges(object, tags, Int32(marks.GetCount()), marks, neighbor, polygons, normals,
                              object, cap, used);
        else if (restriction == RESTRICT_NONE || (tags.IsEmpty() && restriction != RESTRICT_FIELDS))
            MarkAllEdges(tableCount, marks, offset, neighbor, polygons, points, normals, cap, used);
        else if (restriction == RESTRICT_FIELDS)
            RestrictEdgesByFields(object, data, marks, op, neighbor, polygons, normals, cap, used, weights);
        const Bool offsetByFields = edge::OffsetByFields(*data);

        if (eraseNgons && !edge::EraseNgonEdges(object, polygons, neighbor, marks))
            return runs;
        if (data->GetInt32(WIRELOOM_FACING_SOURCE) != FACING_NONE)
            FilterEdgesByFacing(data, marks, neighbor, polygons, object, points, normals, doc);
        else
            FilterEdgesByVisibility(data, marks, neighbor, polygons, object, points, normals, doc);
        FilterEdgesByThreshold(data, marks, neighbor, polygons, object, points, normals, doc);

        if (data->GetInt32(WIRELOOM_CONNECT) != CONNECT_EXPLODED)
        {
            ChainEdgesIntoRuns(marks, object, &runs, polygons, offset, normals, points, neighbor, tags,
                               Matrix(generatorMatrix), Int32(marks.GetCount()), op->GetDocument(), data, op,
                               closedFlags, weights);
        }
        else
        {
            edge::ExplodedPlacement placement;
            placement.objectToGenerator = objectToGenerator;
            placement.points = points;
            placement.normals = &normals;
            placement.offset = offset;
            placement.weights = edge::OffsetWeights(offsetByFields, weights, pointCount);
            edge::AppendExplodedRuns(neighbor, tableCount, marks, placement, runs);
            edge::TrimRunLengths(*this, *data, runs);
        }
    }
    return runs;
}

EdgePointTable PolygonOutlinePolyQyClass::BuildEdgeTable(const Neighbor& neighbor, const CPolygon* polygons,
                                                         BaseObject*)
{
    // The adjacency keeps each edge's points as the first side with two different points has them,
    // which is the table's entry.
    EdgePointTable table;
    if (!polygons)
        return table;
    const Int32 count = edge::EdgeTableCount(neighbor);
    if (!table.points.Resize(Int(count) * 2))
        return table;
    Int32* entries = table.points.GetFirst();
    for (Int32 e = 0; e < count; ++e)
    {
        if (!neighbor.EdgePoints(e, &entries[2 * Int(e)], &entries[2 * Int(e) + 1]))
            entries[2 * Int(e)] = entries[2 * Int(e) + 1] = -1;
    }
    return table;
}

} // namespace wireloom
