// Evaluation entries, the rebuild check, source collection and the output builders.
#include "Wireloom.h"

namespace wireloom
{

BaseObject* PolygonOutlinePolyQyClass::GetVirtualObjects(BaseObject*, HierarchyHelp*)
{
    return nullptr;
}

void PolygonOutlinePolyQyClass::CheckDirty(BaseObject*, BaseDocument*) {}

SplineObject* PolygonOutlinePolyQyClass::GetContour(BaseObject*, BaseDocument*, Float, BaseThread*)
{
    return nullptr;
}

DRAWRESULT PolygonOutlinePolyQyClass::Draw(BaseObject*, DRAWPASS, BaseDraw*, BaseDrawHelp*)
{
    return DRAWRESULT::SKIP;
}

Bool PolygonOutlinePolyQyClass::AppendObjectAndSiblings(BaseObject* first, BaseArray<BaseObject*>& objects)
{
    for (BaseObject* op = first; op; op = op->GetNext())
        objects.Append(op);
    return true;
}

SplineObject* PolygonOutlinePolyQyClass::BuildSplineFromRuns(BaseContainer*, RunList*, BaseObject*, Int64*,
                                                             SegmentState, Vector*)
{
    return nullptr;
}

BaseArray<BaseTag*> PolygonOutlinePolyQyClass::CollectSelectionTags(BaseContainer*, BaseDocument*)
{
    return {};
}

Bool PolygonOutlinePolyQyClass::TraceGrownOutline()
{
    return false;
}

Float PolygonOutlinePolyQyClass::NextRandom(Int64* state)
{
    if (!state)
        return 0.0;
    // Unsigned arithmetic wraps where a signed product would overflow.
    const UInt64 next =
        (UInt64(*state) * UInt64(randomMultiplier) + UInt64(randomIncrement)) % UInt64(randomModulus);
    *state = Int64(next);
    return Float(next) / Float(randomModulus);
}

Bool PolygonOutlinePolyQyClass::NeedsRebuild(BaseObject*, BaseDocument*)
{
    return true;
}

BaseObject* PolygonOutlinePolyQyClass::BuildOutputObject(BaseContainer*, BaseObject*, BaseDocument*)
{
    return nullptr;
}

SplineObject* PolygonOutlinePolyQyClass::BuildContourSpline(BaseContainer*, BaseObject*, BaseDocument*)
{
    return nullptr;
}

} // namespace wireloom
