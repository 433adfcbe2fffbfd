// Polygon and Outline extraction.
#include "Wireloom.h"

namespace wireloom
{

// Returns no run list for any input, and the two helpers below return false without reading any
// state, so callers get a null list and false flags.
RunList* PolygonOutlinePolyQyClass::ExtractPolygonAndOutlineRuns(BaseContainer*, BaseArray<BaseObject*>&,
                                                                 const BaseArray<BaseTag*>&, Float*, Int32*,
                                                                 const WeightList&)
{
    return nullptr;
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
