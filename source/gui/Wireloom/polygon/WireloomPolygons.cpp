// Polygon and Outline extraction.
#include "Wireloom/Wireloom.h"

namespace wireloom
{

RunList PolygonOutlinePolyQyClass::ExtractPolygonAndOutlineRuns(BaseObject*, BaseDocument*,
                                                                BaseArray<BaseObject*>&,
                                                                const BaseArray<BaseTag*>&, Int32*, Int32*,
                                                                WeightList*)
{
    return {};
}

Bool PolygonOutlinePolyQyClass::MarkSelectedElements()
{
    return false;
}

Bool PolygonOutlinePolyQyClass::GatherRunWeights()
{
    return false;
}

} // namespace wireloom
