// Evaluation entries, the rebuild check and the collectors of scene objects.
#include "Wireloom.h"

namespace wireloom
{

// Gathers scene objects into a BaseArray in several ways: along a sibling chain, through null
// objects and point-less polygon objects one level down, in post-order over a hierarchy, and in
// pre-order keeping only objects IsObjectEnabled accepts. The evaluation entries return fixed
// results: no virtual object, no contour, a skipped draw and a rebuild requested on every check.
// Each collector appends to the array without clearing it and returns true. The hierarchy walks
// follow GetUp, GetDown and GetNext instead of recursing and stop on reaching first's parent, so
// siblings after first are visited as well.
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

Bool PolygonOutlinePolyQyClass::NeedsRebuild(BaseObject*, BaseDocument*)
{
    return true;
}

Bool PolygonOutlinePolyQyClass::AppendObjectAndSiblings(BaseObject* first, BaseArray<BaseObject*>& objects)
{
    for (BaseObject* op = first; op; op = op->GetNext())
        objects.Append(op);
    return true;
}

Bool CollectSiblings(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject*)
{
    for (BaseObject* op = first; op; op = op->GetNext())
        objects.Append(op);
    return true;
}

Bool PolygonOutlinePolyQyClass::CollectChildSources(BaseObject* first, BaseArray<BaseObject*>& objects,
                                                    BaseObject*)
{
    for (BaseObject* op = first; op; op = op->GetNext())
    {
        // A null object, or a polygon object with no point tag data, is treated as a group: its
        // direct children are collected in its place, one level down only, and the object itself
        // is not.
        const Bool container =
            op->IsInstanceOf(Onull) || (op->IsInstanceOf(Opolygon) && op->GetTagDataCount(Tpoint) == 0);
        if (container)
            AppendObjectAndSiblings(op->GetDown(), objects);
        else
            objects.Append(op);
    }
    return true;
}

Bool CollectHierarchy(BaseObject* first, BaseArray<BaseObject*>& objects, BaseObject*)
{
    // Post-order without recursion: descend to the deepest first child, append on the way back up,
    // and never climb above the level of first.
    BaseObject* const top = first ? first->GetUp() : nullptr;
    auto deepest = [](BaseObject* op)
    {
        while (op && op->GetDown())
            op = op->GetDown();
        return op;
    };
    BaseObject* op = deepest(first);
    while (op)
    {
        objects.Append(op);
        if (BaseObject* next = op->GetNext())
            op = deepest(next);
        else
        {
            BaseObject* up = op->GetUp();
            // Reaching first's parent ends the walk; when first is at the top level both are null,
            // so climbing off the root ends it too.
            op = up == top ? nullptr : up;
        }
    }
    return true;
}

Bool CollectEnabledHierarchy(BaseObject* first, BaseArray<BaseObject*>& objects)
{
    // Pre-order without recursion, never climbing above the level of first.
    BaseObject* const top = first ? first->GetUp() : nullptr;
    BaseObject* op = first;
    while (op)
    {
        if (IsObjectEnabled(op))
            objects.Append(op);
        if (BaseObject* down = op->GetDown())
        {
            op = down;
            continue;
        }
        while (op && !op->GetNext())
        {
            BaseObject* up = op->GetUp();
            op = up == top ? nullptr : up;
        }
        if (op)
            op = op->GetNext();
    }
    return true;
}

} // namespace wireloom
