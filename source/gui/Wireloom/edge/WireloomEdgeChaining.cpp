// Chaining of the kept edges through the host's edge-to-spline command, and the reading of the
// spline it makes into runs with their closed flags.
#include "GetPointFunctions.h"
#include "Wireloom/edge/WireloomEdge.h"

namespace wireloom
{

namespace
{

// What one chaining owns until it ends: the temporary document (and the copy in it, or the copy
// alone before it is inserted) and the selection.
struct ChainScratch
{
    BaseObject* copy = nullptr;
    BaseDocument* document = nullptr;
    BaseSelect* selection = nullptr;

    ChainScratch() = default;
    ChainScratch(const ChainScratch&) = delete;
    ChainScratch& operator=(const ChainScratch&) = delete;
    ~ChainScratch()
    {
        BaseSelect::Free(selection);
        if (document)
            BaseDocument::Free(document);
        else if (copy)
            BaseObject::Free(copy);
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

// Selects the marked edges on copy (numbered as neighbor, which is built on it); false when memory
// runs out.
Bool SelectMarkedEdges(const EdgeMarks& marks, PolygonObject* copy, const Neighbor& neighbor,
                       BaseSelect* selection)
{
    const Int32 count = Int32(marks.GetCount());
    UChar* flags = selection->ToArray(count);
    if (!flags)
        return false;
    for (Int32 e = 0; e < count; ++e)
        flags[e] = marks[e] != 0 ? 1 : 0;
    const Bool done = selection->FromArray(flags, count) &&
                      copy->SetSelectedEdges(&neighbor, selection, EDGESELECTIONTYPE::SELECTION);
    CoreFree(flags);
    return done;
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
    if (!AdjacencyCanBeBuilt(object->GetTagDataCount(Tpoint), polygons, object->GetTagDataCount(Tpolygon)))
        return;
    ChainScratch scratch;
    scratch.copy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS::NONE));
    if (!scratch.copy)
        return;
    BaseObject* copy = scratch.copy;

    const Int pointCount = copy->GetTagDataCount(Tpoint);
    if (offset != 0.0)
    {
        // In the object's own space; a normal never worked out is (0,0,0) and moves nothing.
        auto* moved = static_cast<Vector*>(copy->WriteTagData(Tpoint));
        const Int n = normals.GetCount() < pointCount ? normals.GetCount() : pointCount;
        const WeightList* pointWeights =
            edge::OffsetWeights(edge::OffsetByFields(*data), weights, normals.GetCount());
        for (Int i = 0; moved && i < n; ++i)
            moved[i] += normals[i] * (pointWeights ? offset * (*pointWeights)[i] : offset);
    }

    const auto* copyPolygons = static_cast<const CPolygon*>(copy->ReadTagData(Tpolygon));
    if (!copyPolygons)
        return;
    // Only polygon objects carry polygons; anything else is a command that cannot run.
    if (copy->GetType() != Opolygon)
        return;
    RunList splineRuns;
    if (neighbor.Init(Int32(pointCount), copyPolygons, copy->GetTagDataCount(Tpolygon), nullptr))
    {
        scratch.document = BaseDocument::Alloc();
        scratch.selection = BaseSelect::Alloc();
        if (!scratch.document || !scratch.selection)
            return;
        scratch.document->InsertObject(copy, nullptr);
        // The copy stands where the object stands, also when the object sits under a moved parent.
        copy->SetMg(object->GetMg());
        if (!SelectMarkedEdges(marks, static_cast<PolygonObject*>(copy), neighbor, scratch.selection))
            return;
        BaseContainer settings;
        ModelingCommandData command;
        command.doc = scratch.document;
        command.op = copy;
        command.bc = &settings;
        if (!SendModelingCommand(MCOMMAND_EDGE_TO_SPLINE, command))
            return;
        if (BaseObject* spline = copy->GetDown())
        {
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
        {
            BaseArray<Vector> run = std::move(segment);
            Int32 flag = -1;
            switch (data->GetInt32(WIRELOOM_SPLINE_CLOSURE))
            {
            case CLOSURE_OPEN:
                if (record.closed && !run.IsEmpty())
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
    }
    for (BaseObject*& clone : clones)
        BaseObject::Free(clone);
}

} // namespace wireloom
