// Node messages the host sends to a plug-in's Message operation, with their data records.
#pragma once

#include "sdk/bitmap.h"
#include "sdk/descid.h"
#include "sdk/icons.h"

class GeListNode;

// A button of the description was pressed. Data: DescriptionCommand.
constexpr Int32 MSG_DESCRIPTION_COMMAND = 18;
// A parameter was set through the host's parameter path. Data: DescriptionParameterChanged.
constexpr Int32 MSG_DESCRIPTION_PARAMETER_CHANGED = 19;
// The host wants the picture of a bitmap button. Data: DescriptionGetBitmap.
constexpr Int32 MSG_DESCRIPTION_GETBITMAP = 27;
// The host asks for the node's icon. Data: GetCustomIconData.
constexpr Int32 MSG_GETCUSTOMICON = 1001090;

struct DescriptionCommand
{
    DescID id; // the pressed button
};

struct DescriptionParameterChanged
{
    const DescID* id = nullptr; // the parameter that was set
};

// The id is the host's question; the handler answers by handing over a bitmap, which the record
// owns from then on and frees with itself.
class DescriptionGetBitmap
{
public:
    explicit DescriptionGetBitmap(const DescID& descId) : id(descId) {}
    DescriptionGetBitmap(const DescriptionGetBitmap&) = delete;
    DescriptionGetBitmap& operator=(const DescriptionGetBitmap&) = delete;
    ~DescriptionGetBitmap() { BaseBitmap::Free(_bitmap); }

    // Takes bitmap over, freeing any bitmap handed over before.
    void SetBitmap(BaseBitmap* bitmap)
    {
        if (bitmap != _bitmap)
            BaseBitmap::Free(_bitmap);
        _bitmap = bitmap;
    }
    BaseBitmap* GetBitmap() const { return _bitmap; }

    DescID id;

private:
    BaseBitmap* _bitmap = nullptr;
};

// A node brought to a parameter of another node (dropped on a list parameter): the parameter's id
// and the node; the receiver may refuse the drop by setting result false.
struct DescriptionCheckDragAndDrop
{
    DescID id;
    GeListNode* element = nullptr;
    Bool result = true;
};

struct GetCustomIconData
{
    IconData* dat = nullptr; // filled by the handler; the host's
    Bool filled = false;     // set by the handler when it answered
};
