// The parameter description.
#include "Wireloom.h"

namespace wireloom
{

Bool PolygonOutlinePolyQyClass::GetDDescription(GeListNode* node, Description* description,
                                                DESCFLAGS_DESC& flags)
{
    return ObjectData::GetDDescription(node, description, flags);
}

} // namespace wireloom
