// Documents: the object list, time and the document settings.
#pragma once

#include "sdk/object.h"

class SDK_API BaseDocument final : public BaseList2D
{
public:
    // A new empty document; null when memory runs out.
    static BaseDocument* Alloc();
    ~BaseDocument() override;

    BaseDocument* GetDocument() const override { return const_cast<BaseDocument*>(this); }

    BaseObject* GetFirstObject() const { return static_cast<BaseObject*>(_objects.GetDown()); }
    // Inserts op under parent (first child), or at top level after pred (first when pred is null).
    void InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred = nullptr);
    // The first object with that name, depth-first; null when none.
    BaseObject* SearchObject(const String& name) const;

protected:
    BaseDocument();
    C4DAtom* AllocEmpty() const override { return nullptr; }

private:
    GeListHead _objects{this, nullptr};
};
