// Field sampling, the self-reference guard and the tag helpers.
#include "Wireloom.h"

namespace wireloom
{

BaseArray<BaseTag*> PolygonOutlinePolyQyClass::TagsOfObject(const BaseArray<BaseTag*>& tags,
                                                            BaseObject* object)
{
    BaseArray<BaseTag*> result;
    for (BaseTag* tag : tags)
        if (tag && tag->GetObject() == object)
            result.Append(tag);
    return result;
}

Bool PolygonOutlinePolyQyClass::ObjectsOwningTag()
{
    return false;
}

Int32 PolygonOutlinePolyQyClass::SumFieldListDirty()
{
    return 0;
}

Bool PolygonOutlinePolyQyClass::CompareSwapOnAxis()
{
    return false;
}

Bool PolygonOutlinePolyQyClass::SampleFieldWeights(BaseObject*, BaseContainer*, const ObjectPointLists&,
                                                   WeightLists&)
{
    return false;
}

} // namespace wireloom
