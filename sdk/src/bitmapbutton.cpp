/*
 * Copies the bitmap button custom data and compares it by its op, id and ddirty members.
 */
#include "sdk/bitmapbutton.h"

std::unique_ptr<CustomDataType> BitmapButtonStruct::Clone() const
{
    return std::make_unique<BitmapButtonStruct>(*this);
}

Bool BitmapButtonStruct::IsEqual(const CustomDataType& other) const
{
    // An object of any other type compares unequal, because the dynamic_cast gives null.
    const auto* o = dynamic_cast<const BitmapButtonStruct*>(&other);
    return o && o->op == op && o->id == id && o->ddirty == ddirty;
}
