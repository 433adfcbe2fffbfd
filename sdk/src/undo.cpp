/*
 * Records undo entries in groups and replays the newest group in reverse. Start opens a group only
 * at nesting depth 0, remembering where its entries begin; Add needs an open group, and Undo
 * refuses while one is open. Each entry links its node and, by type, keeps a data copy, a clone,
 * or the parent and predecessor of a node about to be removed. Ownership follows attachment: a
 * removed node that still hangs nowhere belongs to the buffer and is freed when its entry is
 * released.
 */
#include "sdk/undo.h"
#include "sdk/document.h"

namespace
{

// A node hangs nowhere: no parent node and no list head above it. Only such a node can be owned
// by the undo; anything else belongs to its tree.
Bool IsDetached(const GeListNode* node)
{
    return node->GetUp() == nullptr && node->GetListHead() == nullptr;
}

} // namespace

UndoBuffer::~UndoBuffer()
{
    Flush();
}

Bool UndoBuffer::Start()
{
    // Nested Start calls only deepen the count, so inner groups merge into the outermost one.
    if (_depth++ == 0)
        _groupStarts.push_back(_entries.size());
    return true;
}

Bool UndoBuffer::Add(UNDOTYPE type, BaseList2D* node)
{
    if (!node || _depth == 0)
        return false;
    Entry entry;
    entry.type = type;
    switch (type)
    {
    case UNDOTYPE_CHANGE_SMALL:
        entry.data = *node->GetDataInstance();
        break;
    case UNDOTYPE_CHANGE:
        entry.state.reset(
            static_cast<BaseList2D*>(node->GetClone(COPYFLAGS::NO_HIERARCHY | COPYFLAGS::NO_BRANCHES)));
        if (!entry.state)
            return false;
        break;
    case UNDOTYPE_NEWOBJ:
        break;
    // Must be called before the node is removed, while its place in the tree can still be read.
    case UNDOTYPE_DELETEOBJ:
    {
        // A node that hangs nowhere already has an owner the undo cannot know of.
        if (IsDetached(node))
            return false;
        // A tag's place is its object, not a list parent.
        if (auto* tag = dynamic_cast<BaseTag*>(node))
            entry.parent.SetLink(tag->GetObject());
        else
            entry.parent.SetLink(static_cast<BaseList2D*>(node->GetUp()));
        entry.pred.SetLink(static_cast<BaseList2D*>(node->GetPred()));
        break;
    }
    default:
        return false;
    }
    entry.node.SetLink(node);
    _entries.push_back(std::move(entry));
    return true;
}

Bool UndoBuffer::End()
{
    if (_depth == 0)
        return false;
    --_depth;
    return true;
}

Bool UndoBuffer::Undo(BaseDocument* doc)
{
    if (_depth > 0 || _groupStarts.empty())
        return false;
    const std::size_t start = _groupStarts.back();
    // Entries are undone newest first, so later changes are reversed before earlier ones; each is
    // released before its record is dropped.
    while (_entries.size() > start)
    {
        UndoEntry(_entries.back(), doc);
        Release(_entries.back());
        _entries.pop_back();
    }
    _groupStarts.pop_back();
    return true;
}

void UndoBuffer::UndoEntry(Entry& entry, BaseDocument* doc)
{
    BaseList2D* node = entry.node.GetLink();
    // A link that no longer resolves means there is nothing left to restore.
    if (!node)
        return;
    switch (entry.type)
    {
    case UNDOTYPE_CHANGE_SMALL:
        node->SetData(entry.data);
        break;
    case UNDOTYPE_CHANGE:
        entry.state->CopyTo(node, COPYFLAGS::NO_HIERARCHY | COPYFLAGS::NO_BRANCHES);
        break;
    case UNDOTYPE_NEWOBJ:
        // Only a node that was inserted is the tree's to give up; one never inserted is still its
        // creator's.
        if (!IsDetached(node))
            BaseList2D::Free(node);
        break;
    case UNDOTYPE_DELETEOBJ:
    {
        // A node reinserted meanwhile is left where it is.
        if (!IsDetached(node))
            break;
        BaseList2D* parent = entry.parent.GetLink();
        BaseList2D* pred = entry.pred.GetLink();
        // A predecessor that is itself out of the tree cannot anchor the reinsertion.
        if (pred && IsDetached(pred))
            pred = nullptr;
        if (auto* tag = dynamic_cast<BaseTag*>(node))
        {
            if (auto* object = dynamic_cast<BaseObject*>(parent))
                object->InsertTag(tag, static_cast<BaseTag*>(pred));
        }
        else if (auto* object = dynamic_cast<BaseObject*>(node))
        {
            // Place is restored after the predecessor first, then under the parent, then at the
            // document's top level.
            if (pred)
                object->InsertAfter(pred);
            else if (parent)
                object->InsertUnder(parent);
            else if (doc)
                doc->InsertObject(object, nullptr, nullptr);
        }
        break;
    }
    default:
        break;
    }
}

void UndoBuffer::Release(Entry& entry)
{
    // A removed node that nothing took back stays the undo's, and goes with its record.
    if (entry.type != UNDOTYPE_DELETEOBJ)
        return;
    BaseList2D* node = entry.node.GetLink();
    if (node && IsDetached(node))
        BaseList2D::Free(node);
}

void UndoBuffer::Flush()
{
    // Removed nodes still detached are freed, so flushing does not leak nodes the buffer owns.
    for (Entry& entry : _entries)
        Release(entry);
    _entries.clear();
    _groupStarts.clear();
    _depth = 0;
}

Int32 UndoBuffer::GetEntryCount(Int32 group) const
{
    if (group < 0 || group >= GetGroupCount())
        return 0;
    const std::size_t start = _groupStarts[std::size_t(group)];
    // A group ends where the next begins, the last one at the end of the entries.
    const std::size_t end =
        std::size_t(group) + 1 < _groupStarts.size() ? _groupStarts[std::size_t(group) + 1] : _entries.size();
    return Int32(end - start);
}

UNDOTYPE UndoBuffer::GetEntryType(Int32 group, Int32 entry) const
{
    if (entry < 0 || entry >= GetEntryCount(group))
        return UNDOTYPE_NONE;
    return _entries[_groupStarts[std::size_t(group)] + std::size_t(entry)].type;
}

Bool BaseDocument::StartUndo()
{
    return _undo.Start();
}

Bool BaseDocument::AddUndo(UNDOTYPE type, BaseList2D* node)
{
    return _undo.Add(type, node);
}

Bool BaseDocument::EndUndo()
{
    return _undo.End();
}

Bool BaseDocument::DoUndo()
{
    return _undo.Undo(this);
}

void BaseDocument::FlushUndoBuffer()
{
    _undo.Flush();
}
