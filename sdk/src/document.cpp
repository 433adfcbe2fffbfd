#include "sdk/document.h"

BaseDocument::BaseDocument() : BaseList2D(110059) {}

BaseDocument::~BaseDocument() = default;

BaseDocument* BaseDocument::Alloc()
{
    return new (std::nothrow) BaseDocument();
}

void BaseDocument::InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred)
{
    if (!op)
        return;
    if (parent)
        op->InsertUnder(parent);
    else if (pred)
        op->InsertAfter(pred);
    else
        op->InsertUnder(&_objects);
}

BaseObject* BaseDocument::SearchObject(const String& name) const
{
    // Depth-first in scene order without recursion: the next node is the first child, else the
    // next sibling of the nearest ancestor that has one.
    BaseObject* op = GetFirstObject();
    while (op)
    {
        if (op->GetName() == name)
            return op;
        if (op->GetDown())
        {
            op = op->GetDown();
            continue;
        }
        while (op && !op->GetNext())
            op = op->GetUp();
        op = op ? op->GetNext() : nullptr;
    }
    return nullptr;
}
