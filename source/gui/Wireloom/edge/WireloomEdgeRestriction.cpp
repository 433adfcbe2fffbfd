// Edge restriction by edge selection tags and by field weights, with the point cap.
#include "Wireloom/WireloomArithmetic.h"
#include "Wireloom/edge/WireloomEdge.h"

namespace wireloom
{

// Marks the edges whose polygon sides are selected in any selection tag. Each newly marked edge is
// counted into usedCount against capThreshold, and vertex normals are made for both points of each
// selected side.
void PolygonOutlinePolyQyClass::MarkSelectedEdges(BaseObject* object, const BaseArray<BaseTag*>& tags, Int32,
                                                  EdgeMarks& marks, const Neighbor& neighbor,
                                                  const CPolygon* polygons, VertexNormals& normals,
                                                  BaseObject*, Int32 capThreshold, Int32* usedCount)
{
    // The counter is required, because the cap bookkeeping writes through it.
    if (!object || !polygons || !usedCount)
        return;
    const auto* points = static_cast<const Vector*>(object->ReadTagData(Tpoint));
    // Side 4 x i + k must stay an Int32 selection index.
    Int32 polygonCount = object->GetTagDataCount(Tpolygon);
    // The smaller of the two polygon counts keeps PolygonEdges(i) and polygons[i] in range for
    // both.
    polygonCount = polygonCount < neighbor.GetPolygonCount() ? polygonCount : neighbor.GetPolygonCount();
    // 0x1fffffff × 4 + 3 = 0x7fffffff, the largest Int32, so every side index fits.
    polygonCount = polygonCount < 0x20000000 ? polygonCount : 0x1fffffff;
    for (const BaseTag* tag : tags)
    {
        // Tags that are not selection tags are ignored.
        const auto* selectionTag = dynamic_cast<const SelectionTag*>(tag);
        if (!selectionTag)
            continue;
        const BaseSelect& selection = *selectionTag->GetBaseSelect();
        if (selection.GetCount() == 0)
            continue;
        for (Int32 i = 0; i < polygonCount; ++i)
        {
            const Int32* edges = neighbor.PolygonEdges(i);
            const Int32* c = &polygons[i].a;
            for (Int32 k = 0; k < 4; ++k)
            {
                const Int32 a = c[k], b = c[(k + 1) & 3];
                // Side k of polygon i has selection index 4 × i + k; polygon 2, side 1 is index 9.
                // Side 3 wraps from d back to a, and a triangle's repeated corner gives a == b,
                // which is skipped.
                if (!selection.IsSelected(4 * i + k) || a == b)
                    continue;
                const Int32 e = edges[k];
                // Sides whose edge EnsureMark rejects are skipped, with no count and no normals.
                if (!edge::EnsureMark(marks, e))
                    continue;
                // At most the cap, not below it: up to cap + 1 edges are marked. Over the cap an
                // unmarked edge is counted at every side that reaches it.
                const Bool withinCap = *usedCount <= capThreshold;
                // Only an edge still unmarked adds to the count. An edge already marked through
                // another side is not counted again.
                if (marks[e] == 0)
                    *usedCount = WrapAdd(*usedCount, 1);
                if (withinCap)
                    marks[e] = 1;
                // Normals are made for every selected side, whether or not it fell within the cap.
                edge::EnsureVertexNormal(a, neighbor, polygons, points, normals);
                edge::EnsureVertexNormal(b, neighbor, polygons, points, normals);
            }
        }
    }
}

// Marks edges whose two points' mean field weight exceeds the threshold while the count is within
// the cap, counting each weighted edge once.
void PolygonOutlinePolyQyClass::RestrictEdgesByFields(BaseObject* object, BaseContainer* data,
                                                      EdgeMarks& marks, BaseObject* op,
                                                      const Neighbor& neighbor, const CPolygon* polygons,
                                                      VertexNormals& normals, Int32 capThreshold,
                                                      Int32* usedCount, const WeightList* weights)
{
    if (!op || !op->GetDocument() || !object || !data || !polygons || !usedCount)
        return;
    const Float threshold = data->GetFloat(WIRELOOM_FIELD_THRESHOLD);
    // Without weights the count is 0, so every side returns before reading weights: nothing is
    // marked or counted.
    const Int weightCount = weights ? weights->GetCount() : 0;
    const auto* points = static_cast<const Vector*>(object->ReadTagData(Tpoint));
    // Every edge index lies below the adjacency's edge count.
    BaseArray<UChar> counted;
    // This table records which edges have already been counted. If it cannot be sized here, it is
    // grown on demand below.
    counted.Resize(Int(neighbor.GetEdgeCount()));
    edge::ForEachSide(neighbor, polygons,
                      [&](Int32, Int32, Int32 p, Int32 q, Int32 e)
                      {
                          if (!edge::EnsureMark(marks, e))
                              return;
                          // Normals are made before the weight check, so sides with points beyond
                          // the weights still get them.
                          edge::EnsureVertexNormal(p, neighbor, polygons, points, normals);
                          edge::EnsureVertexNormal(q, neighbor, polygons, points, normals);
                          if (p >= weightCount || q >= weightCount)
                              return;
                          // For example, weights 0.4 and 0.8 give a mean of 0.6, which is marked
                          // when the threshold is 0.5.
                          const Float mean = ((*weights)[q] + (*weights)[p]) * 0.5;
                          if (mean > threshold && *usedCount <= capThreshold)
                              marks[e] = 1;
                          // If the table cannot grow, this side is not counted, though its mark
                          // may already be set.
                          if (e >= counted.GetCount() && !counted.Resize(Int(e) + 1))
                              return;
                          // Each edge reached by a weighted side is counted once, including edges
                          // below the threshold that stay unmarked.
                          if (counted[e] == 0)
                          {
                              *usedCount = WrapAdd(*usedCount, 1);
                              counted[e] = 1;
                          }
                      });
}

} // namespace wireloom
