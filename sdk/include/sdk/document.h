// Documents: the object list, time, the document settings and the undo.
#pragma once

#include "sdk/object.h"
#include "sdk/undo.h"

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

    // Undo (see undo.h). StartUndo opens a group (nested calls join it), AddUndo records node in
    // the open group (false outside a group, for null or an unknown type), EndUndo closes it.
    Bool StartUndo();
    Bool AddUndo(UNDOTYPE type, BaseList2D* node);
    Bool EndUndo();
    // Takes back the newest closed group; false when there is none or a group is open.
    Bool DoUndo();
    // Forgets every group, freeing what the undo owns.
    void FlushUndoBuffer();
    // Closed groups that DoUndo can take back (empty groups count).
    Int32 GetUndoGroupCount() const { return _undo.GetGroupCount(); }
    // Read-only view of the recorded groups, for inspection.
    const UndoBuffer& GetUndoBuffer() const { return _undo; }

protected:
    BaseDocument();
    C4DAtom* AllocEmpty() const override { return nullptr; }

private:
    GeListHead _objects{this, nullptr};
    // Destroyed before the objects: what it owns is detached from them.
    UndoBuffer _undo;
};
