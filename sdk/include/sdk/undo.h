// The document's undo: groups of recorded changes that BaseDocument::DoUndo takes back, newest
// group first. The document's own calls (StartUndo, AddUndo, EndUndo, DoUndo) are in document.h.
#pragma once

#include "sdk/container.h"
#include "sdk/gedata.h"

#include <memory>
#include <vector>

class BaseList2D;
class BaseDocument;

// What AddUndo records of a node.
enum UNDOTYPE : Int32
{
    UNDOTYPE_NONE = 0,
    // The node's whole state without children and tags (container, name, matrix, points, modes,
    // plug-in data); record it before the change.
    UNDOTYPE_CHANGE = 40,
    // The node's container only; record it before the change.
    UNDOTYPE_CHANGE_SMALL = 42,
    // A new node; record it just before or after it is inserted. Undo removes and frees it.
    UNDOTYPE_NEWOBJ = 44,
    // A node about to be removed; record it while it is still in place, then remove it and leave
    // it alone: the undo owns it from then on and puts it back where it was.
    UNDOTYPE_DELETEOBJ = 45,
};

// The undo record of one document. Nodes are held by weak links, so a node freed behind the
// undo's back is skipped rather than touched.
class SDK_API UndoBuffer
{
public:
    UndoBuffer() = default;
    UndoBuffer(const UndoBuffer&) = delete;
    UndoBuffer& operator=(const UndoBuffer&) = delete;
    // Frees the snapshots and every removed node the undo still owns.
    ~UndoBuffer();

    // Opens a group; nested calls join the open group. Always true.
    Bool Start();
    // Records node in the open group; false (nothing recorded) for a null node, an unknown type,
    // no open group, or a snapshot that cannot be allocated.
    Bool Add(UNDOTYPE type, BaseList2D* node);
    // Closes the group the outermost Start opened; false when none is open.
    Bool End();
    // Takes back the newest closed group, its records newest first; false when there is none or a
    // group is still open.
    Bool Undo(BaseDocument* doc);
    // Forgets every group (a group still open is closed first).
    void Flush();

    Int32 GetGroupCount() const { return Int32(_groupStarts.size()) - (_depth > 0 ? 1 : 0); }
    Bool IsOpen() const { return _depth > 0; }
    // Records of closed group g (0 is the oldest); 0 / UNDOTYPE_NONE outside the range.
    Int32 GetEntryCount(Int32 group) const;
    UNDOTYPE GetEntryType(Int32 group, Int32 entry) const;

private:
    struct Entry
    {
        UNDOTYPE type = UNDOTYPE_NONE;
        BaseLink node;
        BaseContainer data;                // UNDOTYPE_CHANGE_SMALL
        std::unique_ptr<BaseList2D> state; // UNDOTYPE_CHANGE: a detached copy of the node
        BaseLink parent;                   // UNDOTYPE_DELETEOBJ: the parent object, or a tag's object
        BaseLink pred;                     // UNDOTYPE_DELETEOBJ: the node before it
    };
    void UndoEntry(Entry& entry, BaseDocument* doc);
    void Release(Entry& entry);

    // All records in order, and where each group begins: flat, one allocation per growth.
    std::vector<Entry> _entries;
    std::vector<std::size_t> _groupStarts;
    Int32 _depth = 0;
};
