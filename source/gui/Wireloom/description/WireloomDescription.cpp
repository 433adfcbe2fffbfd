// The parameter description.
#include "Wireloom/Wireloom.h"
#include "Wireloom/description/WireloomDescriptionTable.h"

namespace wireloom
{

Bool PolygonOutlinePolyQyClass::GetDDescription(GeListNode* node, Description* description,
                                                DESCFLAGS_DESC& flags)
{
    // Built anew on every request from the stored values; the entry rows live in
    // WireloomDescription*.cpp.
    switch (BuildDescription(node, description))
    {
    case DescriptionBuild::NO_CONTAINER:
        return false;
    case DescriptionBuild::STOPPED:
        return true;
    case DescriptionBuild::COMPLETE:
        break;
    }
    flags = flags | DESCFLAGS_DESC::LOADED | DESCFLAGS_DESC::RECURSIONLOCK;
    return ObjectData::GetDDescription(node, description, flags);
}

} // namespace wireloom
