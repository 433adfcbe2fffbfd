// The output builder and the contour builder.
#include "Wireloom.h"

namespace wireloom
{

BaseObject* PolygonOutlinePolyQyClass::BuildOutputObject(BaseContainer*, BaseObject*)
{
    return nullptr;
}

SplineObject* PolygonOutlinePolyQyClass::BuildContourSpline(BaseContainer*, BaseObject*, BaseDocument*)
{
    return nullptr;
}

} // namespace wireloom
