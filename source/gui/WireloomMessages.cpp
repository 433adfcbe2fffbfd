// Messages: custom icons, picture buttons, Objects-list sync and button commands.
#include "Wireloom.h"

namespace wireloom
{

Bool PolygonOutlinePolyQyClass::Message(GeListNode* node, Int32 type, void* data)
{
    return ObjectData::Message(node, type, data);
}

} // namespace wireloom
