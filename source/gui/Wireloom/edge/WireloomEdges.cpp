// The Edge pipeline: edge table, restriction, filters, chaining and exploded runs.
#include "Wireloom/Wireloom.h"

namespace wireloom
{

// Returns an empty run list and writes through none of its pointer arguments, so in Edge mode
// ExtractClone replaces each clone's runs with none, usedCount stays unchanged and closedFlags
// stays empty.
RunList PolygonOutlinePolyQyClass::ExtractEdgeRuns(BaseObject*, BaseDocument*, BaseArray<BaseObject*>&,
                                                   const BaseArray<BaseTag*>&, Int32*, Int32*,
                                                   RunClosedFlags*, WeightList*)
{
    return {};
}

// Each of these edge stage methods returns false at once and changes no state.
Bool PolygonOutlinePolyQyClass::ReadSplineRuns()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::MarkSelectedEdges()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::FilterEdgesByAngle()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::RestrictEdgesByFields()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::FilterEdgesByFacing()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::FilterEdgesByVisibility()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::FilterEdgesByThreshold()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::ChainEdgesIntoRuns()
{
    return false;
}
Bool PolygonOutlinePolyQyClass::BuildEdgeTable()
{
    return false;
}

} // namespace wireloom
