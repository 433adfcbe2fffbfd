// Polygon and Outline extraction.
#include "Wireloom.h"

namespace wireloom
{

RunList* PolygonOutlinePolyQyClass::ExtractPolygonAndOutlineRuns(BaseContainer*, BaseArray<BaseObject*>&,
                                                                 const BaseArray<BaseTag*>&, Float*, Int32*,
                                                                 const WeightList&)
{
    return nullptr;
}

Float PolygonOutlinePolyQyClass::PointDistance(const Vector& a, const Vector& b)
{
    return (a - b).GetLength();
}

Bool PolygonOutlinePolyQyClass::MarkSelectedElements()
{
    return false;
}

Bool PolygonOutlinePolyQyClass::SelectedIndicesOfTag()
{
    return false;
}

Bool PolygonOutlinePolyQyClass::BuildIndexStrings()
{
    return false;
}

Bool PolygonOutlinePolyQyClass::GatherRunWeights()
{
    return false;
}

} // namespace wireloom
