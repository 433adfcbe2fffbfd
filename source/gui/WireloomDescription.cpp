// The parameter description and the enabling rules.
#include "Wireloom.h"
#include "WireloomDescriptionTable.h"

namespace wireloom
{

// BuildDescription decides the outcome. NO_CONTAINER answers false. STOPPED answers true without
// calling the base. COMPLETE adds the flags and lets ObjectData finish the description.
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
    // LOADED is added on top of the caller's flags, so the host takes the description as loaded.
    flags = flags | DESCFLAGS_DESC::LOADED | DESCFLAGS_DESC::RECURSIONLOCK;
    return ObjectData::GetDDescription(node, description, flags);
}

// Enabling is left entirely to the base handling.
Bool PolygonOutlinePolyQyClass::GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data,
                                             DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc)
{
    return ObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
}

// Parameters are read and written through the base handling, unchanged.
Bool PolygonOutlinePolyQyClass::GetDParameter(GeListNode* node, const DescID& id, GeData& t_data,
                                              DESCFLAGS_GET& flags)
{
    return ObjectData::GetDParameter(node, id, t_data, flags);
}

Bool PolygonOutlinePolyQyClass::SetDParameter(GeListNode* node, const DescID& id, const GeData& t_data,
                                              DESCFLAGS_SET& flags)
{
    return ObjectData::SetDParameter(node, id, t_data, flags);
}

} // namespace wireloom
