// The value of a bitmap-button parameter: which node and parameter the button belongs to. Its
// picture comes separately, through MSG_DESCRIPTION_GETBITMAP.
#pragma once

#include "sdk/container.h"
#include "sdk/descid.h"

constexpr Int32 CUSTOMDATATYPE_BITMAPBUTTON = 1001053;

class SDK_API BitmapButtonStruct final : public CustomDataType
{
public:
    BitmapButtonStruct() = default;
    BitmapButtonStruct(BaseList2D* node, const DescID& descId, Int32 dirty)
        : op(node), id(descId), ddirty(dirty)
    {
    }

    Int32 GetDataTypeId() const override { return CUSTOMDATATYPE_BITMAPBUTTON; }
    std::unique_ptr<CustomDataType> Clone() const override;
    Bool IsEqual(const CustomDataType& other) const override;

    BaseList2D* op = nullptr; // not owned
    DescID id;
    Int32 ddirty = 0; // raised when the picture changes, so that the host asks for it again
};
