// Chaining of the kept edges through the host's edge-to-spline command, and the reading of the
// spline it makes into runs with their closed flags.
#include "GetPointFunctions.h"
#include "Wireloom/edge/WireloomEdge.h"

namespace wireloom
{

namespace
{

// What one chaining owns until it ends: the temporary document (and the copy in it, or the copy
// alone before it is inserted).
struct ChainScratch
{
    PolygonObject* copy = nullptr;
    BaseDocument* document = nullptr;

    ChainScratch() = default;
    ChainScratch(const ChainScratch&) = delete;
    ChainScratch& operator=(const ChainScratch&) = delete;
    ~ChainScratch() { Free(); }
    void Free()
    {
        if (document)
            BaseDocument::Free(document);
        else if (copy)
            BaseObject::Free(copy);
        copy = nullptr;
    }
};

// True when Neighbor::Init accepts the polygons. Building an adjacency only to see that it can be
// built gives the same answer (short of memory running out), at the cost of the whole adjacency.
Bool AdjacencyCanBeBuilt(Int32 pointCount, const CPolygon* polygons, Int32 polygonCount)
{
    if (pointCount < 0 || polygonCount < 0 || (polygonCount > 0 && !polygons))
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const CPolygon& p = polygons[i];
        if (UInt32(p.a) >= UInt32(pointCount) || UInt32(p.b) >= UInt32(pointCount) ||
            UInt32(p.c) >= UInt32(pointCount) || UInt32(p.d) >= UInt32(pointCount))
            return false;
    }
    return true;
}

// The number of bits set in x.
inline Int32 BitCount(UInt64 x)
{
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return Int32((x * 0x0101010101010101ull) >> 56);
}

// The points that kept edges use, as a bit per point with the number of used points before each
// word: a point's place among the used points in ascending index order.
class UsedPoints
{
public:
    Bool Reset(Int32 pointCount)
    {
        return _bits.Resize((Int(pointCount) + 63) >> 6) && _before.Resize(_bits.GetCount());
    }
    void Use(Int32 p) { _bits[p >> 6] |= UInt64(1) << (p & 63); }
    // Counts the used points; before it, Place is not known.
    Int32 Count()
    {
        Int32 count = 0;
        for (Int w = 0; w < _bits.GetCount(); ++w)
        {
            _before[w] = count;
            count += BitCount(_bits[w]);
        }
        return count;
    }
    Int32 Place(Int32 p) const
    {
        const UInt64 lower = _bits[p >> 6] & ((UInt64(1) << (p & 63)) - 1);
        return _before[p >> 6] + BitCount(lower);
    }
    // Calls f(point) for every used point, ascending.
    template <typename F> void ForEach(F&& f) const
    {
        for (Int w = 0; w < _bits.GetCount(); ++w)
            for (UInt64 bits = _bits[w]; bits; bits &= bits - 1)
                f(Int32(w * 64 + BitCount((bits & (~bits + 1)) - 1)));
    }

private:
    BaseArray<UInt64> _bits;
    BaseArray<Int32> _before;
};

// The polygon object the command works on: the kept edges of object (those with two end points,
// by the neighbor's numbering) as one side each, and the points they use, moved by the offset.
// The command numbers edges by their first selected side and starts chains from points in
// ascending index; both orders are kept, so it chains these exactly as it would chain the same
// edges selected on a whole copy of the object, at the cost of the kept edges alone. The points
// move as a copy's would: point + normal x (offset x weight, or offset), in the object's space,
// where a normal was worked out. Null when memory runs out.
PolygonObject* KeptEdgesObject(const EdgeMarks& marks, const Neighbor& neighbor, const Vector* points,
                               Int32 pointCount, Float offset, const VertexNormals& normals,
                               const WeightList* weights)
{
    const Int32 edgeCount =
        marks.GetCount() < neighbor.GetEdgeCount() ? Int32(marks.GetCount()) : neighbor.GetEdgeCount();
    UsedPoints used;
    if (!used.Reset(pointCount))
        return nullptr;
    Int32 kept = 0, a = 0, b = 0;
    for (Int32 e = 0; e < edgeCount; ++e)
    {
        if (marks[e] == 0 || !neighbor.EdgePoints(e, &a, &b))
            continue;
        used.Use(a);
        used.Use(b);
        ++kept;
    }
    PolygonObject* copy = PolygonObject::Alloc(used.Count(), kept);
    if (!copy)
        return nullptr;
    Vector* moved = copy->GetPointW();
    const Int moves = offset != 0.0 ? (normals.GetCount() < pointCount ? normals.GetCount() : pointCount) : 0;
    used.ForEach(
        [&](Int32 p)
        {
            Vector q = points[p];
            if (p < moves)
                q += normals[p] * (weights ? offset * (*weights)[p] : offset);
            *moved++ = q;
        });
    CPolygon* sides = copy->GetPolygonW();
    for (Int32 e = 0; e < edgeCount; ++e)
    {
        if (marks[e] == 0 || !neighbor.EdgePoints(e, &a, &b))
            continue;
        const Int32 second = used.Place(b);
        *sides++ = CPolygon{used.Place(a), second, second, second};
    }
    // Side a-b of every polygon, the highest first so that the selection grows once.
    BaseSelect* selection = copy->GetEdgeS();
    for (Int32 i = kept; i-- > 0;)
        selection->Select(4 * i);
    return copy;
}

// Appends run to runs with one flag by the Spline closure rule (none for another value).
void AppendByClosure(BaseArray<Vector>& run, Bool recordClosed, Int32 closure, RunList* runs,
                     RunClosedFlags* closedFlags)
{
    Int32 flag = -1;
    switch (closure)
    {
    case CLOSURE_OPEN:
        if (recordClosed && !run.IsEmpty())
            run.Append(Vector(run[0]));
        flag = 0;
        break;
    case CLOSURE_CLOSED:
        flag = 1;
        break;
    case CLOSURE_OPEN_AND_CLOSED:
        flag = !run.IsEmpty() && run[0] == run[run.GetCount() - 1] ? 1 : 0;
        if (flag == 1)
            run.Erase(run.GetCount() - 1);
        break;
    default:
        break;
    }
    if (flag >= 0 && closedFlags)
        closedFlags->Append(UChar(flag));
    runs->AppendRun(run);
}

// ReadSplineRuns of a plain spline object without children (the command's) whose global matrix
// was splineMatrix, read in place: the same runs and flags, without the clone and the record the
// general reader goes through. The clone it reads would stand outside any document at that
// matrix, that is at ~Matrix() * splineMatrix, and be closed by the spline's closed setting.
void ReadCommandSpline(const BaseObject* spline, const Matrix& splineMatrix, const Matrix& reference,
                       Int32 closure, RunList* runs, RunClosedFlags* closedFlags)
{
    const Matrix m = ~reference * (~Matrix() * splineMatrix);
    const Bool closed = spline->GetDataInstance()->GetBool(SPLINEOBJECT_CLOSED);
    const Int32 pointCount = spline->GetTagDataCount(Tpoint);
    const auto* points = static_cast<const Vector*>(spline->ReadTagData(Tpoint));
    const Int32 segmentCount = spline->GetTagDataCount(Tsegment);
    const auto* segments = static_cast<const Segment*>(spline->ReadTagData(Tsegment));
    const Int32 available = points ? pointCount : 0;
    BaseArray<Vector> run; // one scratch run, its memory kept from segment to segment
    auto append = [&](Int64 first, Int64 end)
    {
        first = first < available ? first : available;
        end = end < available ? end : available;
        run.Flush();
        if (end > first && run.EnsureCapacity(end - first))
            for (Int64 k = first; k < end; ++k)
                run.Append(m * points[k]);
        AppendByClosure(run, closed, closure, runs, closedFlags);
    };
    if (segmentCount <= 0 || !segments)
    {
        append(0, available);
        return;
    }
    Int64 next = 0;
    for (Int32 s = 0; s < segmentCount; ++s)
    {
        const Int64 count = segments[s].cnt > 0 ? segments[s].cnt : 0;
        append(next, next + count);
        next += count;
    }
}

} // namespace

void PolygonOutlinePolyQyClass::ChainEdgesIntoRuns(EdgeMarks& marks, BaseObject* object, RunList* runs,
                                                   const CPolygon*, Float offset, VertexNormals& normals,
                                                   const Vector*, Neighbor& neighbor,
                                                   const BaseArray<BaseTag*>&, Matrix generatorMatrix, Int32,
                                                   BaseDocument*, BaseContainer* data, BaseObject*,
                                                   RunClosedFlags* closedFlags, const WeightList* weights)
{
    if (marks.IsEmpty() || !object || !runs || !data)
        return;
    const auto* polygons = static_cast<const CPolygon*>(object->ReadTagData(Tpolygon));
    if (!polygons)
        return;
    const Int32 pointCount = object->GetTagDataCount(Tpoint);
    const Int32 polygonCount = object->GetTagDataCount(Tpolygon);
    if (!AdjacencyCanBeBuilt(pointCount, polygons, polygonCount))
        return;
    // Only polygon objects carry polygons; anything else is a command that cannot run.
    if (object->GetType() != Opolygon)
        return;
    // The edges are read from the neighbor by index: it must be the object's (the pipeline's
    // always is; a caller's for other polygons is built again, as the chaining once did on its
    // copy, and a failure there leaves no runs).
    if (neighbor.GetPolygonCount() != polygonCount || neighbor.GetPointCount() != pointCount)
    {
        if (!neighbor.Init(pointCount, polygons, polygonCount, nullptr))
        {
            runs->Flush();
            return;
        }
    }

    RunList splineRuns;
    ChainScratch scratch;
    const auto* points = static_cast<const Vector*>(object->ReadTagData(Tpoint));
    scratch.copy =
        KeptEdgesObject(marks, neighbor, points, pointCount, offset, normals,
                        edge::OffsetWeights(edge::OffsetByFields(*data), weights, normals.GetCount()));
    if (!scratch.copy)
        return;
    PolygonObject* copy = scratch.copy;
    // No kept edge: the command would add nothing.
    if (copy->GetPolygonCount() > 0)
    {
        copy->SetName(object->GetName());
        scratch.document = BaseDocument::Alloc();
        if (!scratch.document)
            return;
        scratch.document->InsertObject(copy, nullptr);
        // The copy stands where the object stands, also when the object sits under a moved parent.
        copy->SetMg(object->GetMg());
        BaseContainer settings;
        ModelingCommandData command;
        command.doc = scratch.document;
        command.op = copy;
        command.bc = &settings;
        if (!SendModelingCommand(MCOMMAND_EDGE_TO_SPLINE, command))
            return;
        if (BaseObject* spline = copy->GetDown())
        {
            if (spline->GetType() == Ospline && !spline->GetDown())
            {
                // Read where it stands under the copy, once the copy is gone.
                const Matrix splineMatrix = spline->GetMg();
                spline->Remove();
                scratch.Free();
                ReadCommandSpline(spline, splineMatrix, generatorMatrix,
                                  data->GetInt32(WIRELOOM_SPLINE_CLOSURE), &splineRuns, closedFlags);
            }
            else
                ReadSplineRuns(spline, &splineRuns, generatorMatrix, closedFlags, data);
            BaseObject::Free(spline);
        }
    }
    *runs = std::move(splineRuns);
}

void PolygonOutlinePolyQyClass::ReadSplineRuns(BaseObject* node, RunList* runs, Matrix reference,
                                               RunClosedFlags* closedFlags, BaseContainer* data)
{
    if (!node || !runs || !data)
        return;
    BaseArray<BaseObject*> clones;
    BaseArray<Int32> kinds;
    CollectSourceGeometry(node, COLLECT_SPLINES, clones, kinds, nullptr, SPLINE_SOURCE_OBJECT);
    for (BaseObject* clone : clones)
    {
        SplineRecord record;
        ReadSplineSegments(record, clone, reference, false);
        for (BaseArray<Vector>& segment : record.segmentPoints)
            AppendByClosure(segment, record.closed, data->GetInt32(WIRELOOM_SPLINE_CLOSURE), runs,
                            closedFlags);
    }
    for (BaseObject*& clone : clones)
        BaseObject::Free(clone);
}

} // namespace wireloom
