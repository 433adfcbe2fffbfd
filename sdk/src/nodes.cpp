/*
 * Implements the node base classes: C4DAtom's dirty counters and default parameter and copy
 * handling, GeListNode's intrusive tree of parent, first/last child and sibling links, list heads
 * that lead to a document, and BaseList2D's container-backed parameters. Each insertion calls
 * Remove first, so a node is never linked in two places, and bumps the new parent's CHILDREN
 * counter. Cloning calls the virtual AllocEmpty and then CopyInto, so each subclass supplies both.
 * Destroying a node unlinks it and frees its subtree and its NodeData.
 */
#include "sdk/nodes.h"
#include "sdk/document.h"
#include "sdk/nodedata.h"

#include <typeinfo>

C4DAtom::~C4DAtom() = default;

namespace
{

// The counter slot of each dirty class, in bit order: MATRIX, DATA, SELECT, CACHE, CHILDREN,
// DESCRIPTION.
constexpr Int32 kDirtyClassBits[] = {Int32(DIRTYFLAGS::MATRIX),   Int32(DIRTYFLAGS::DATA),
                                     Int32(DIRTYFLAGS::SELECT),   Int32(DIRTYFLAGS::CACHE),
                                     Int32(DIRTYFLAGS::CHILDREN), Int32(DIRTYFLAGS::DESCRIPTION)};

} // namespace

Int32 C4DAtom::GetDirty(DIRTYFLAGS mask) const
{
    // The counters of the classes in the mask are added: MATRIX|DATA with counters 3 and 5 gives
    // 8; the unsigned sum wraps rather than overflowing.
    UInt32 sum = 0;
    for (Int32 i = 0; i < DIRTY_CLASS_COUNT; ++i)
        if (Int32(mask) & kDirtyClassBits[i])
            sum += _dirty[i];
    return Int32(sum);
}

void C4DAtom::SetDirty(DIRTYFLAGS mask)
{
    // Each selected class counter rises by one, so callers detect a change by comparing counts.
    for (Int32 i = 0; i < DIRTY_CLASS_COUNT; ++i)
        if (Int32(mask) & kDirtyClassBits[i])
            ++_dirty[i];
}

Bool C4DAtom::GetParameter(const DescID&, GeData&, DESCFLAGS_GET)
{
    return false;
}

Bool C4DAtom::SetParameter(const DescID&, const GeData&, DESCFLAGS_SET)
{
    return false;
}

Bool C4DAtom::Message(Int32 type, void*)
{
    // MSG_UPDATE counts as a data change; every message returns true.
    if (type == MSG_UPDATE)
        SetDirty(DIRTYFLAGS::DATA);
    return true;
}

Int32 GetDirtyCount(const C4DAtom* node, DIRTYFLAGS mask)
{
    return node ? node->GetDirty(mask) : 0;
}

void SetDirtyFlags(C4DAtom* node, DIRTYFLAGS mask)
{
    if (node)
        node->SetDirty(mask);
}

C4DAtom* C4DAtom::GetClone(COPYFLAGS flags) const
{
    // The caller gets a complete clone or null; a failed copy deletes the blank.
    C4DAtom* copy = AllocEmpty();
    if (!copy)
        return nullptr;
    if (!CopyInto(*copy, flags))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

Bool C4DAtom::CopyTo(C4DAtom* dest, COPYFLAGS flags) const
{
    // Same type id and same C++ class are required because CopyInto static_casts the destination
    // to its own class; copying onto itself is refused.
    if (!dest || dest == this || dest->GetType() != GetType() || typeid(*dest) != typeid(*this))
        return false;
    return CopyInto(*dest, flags);
}

GeListNode::~GeListNode()
{
    // Unlinking first keeps the former parent from naming a freed node; children go next, then the
    // NodeData.
    Remove();
    FreeChildren();
    delete _nodeData;
}

void GeListNode::FreeChildren()
{
    // Frees leaves first, walking down and up without recursion, so that neither long sibling
    // chains nor deep trees exhaust the stack.
    GeListNode* node = this;
    for (;;)
    {
        // Descends through last children to a leaf, deletes it, returns to its parent and looks
        // again; ends once this node has no child, leaving this node itself alive.
        if (GeListNode* last = node->_lastChild)
        {
            node = last;
            continue;
        }
        if (node == this)
            break;
        GeListNode* parent = node->_parent;
        node->Remove();
        // The child's own destructor finds it already unlinked and childless.
        delete node;
        node = parent;
    }
}

Bool GeListNode::Message(Int32 type, void* data)
{
    // The NodeData's answer is returned, but the base handler still runs, so MSG_UPDATE bumps DATA
    // either way.
    const Bool answer = _nodeData ? _nodeData->Message(this, type, data) : true;
    C4DAtom::Message(type, data);
    return answer;
}

GeListNode* GeListNode::GetUp() const
{
    // A list head is not reported as a parent, so top-level nodes give null.
    return (_parent && !_parent->IsListHead()) ? _parent : nullptr;
}

GeListHead* GeListNode::GetListHead() const
{
    const GeListNode* node = this;
    while (node->_parent)
        node = node->_parent;
    // Only a root that is a list head counts; a detached tree gives null.
    return node->IsListHead() ? static_cast<GeListHead*>(const_cast<GeListNode*>(node)) : nullptr;
}

BaseDocument* GeListNode::GetDocument() const
{
    GeListHead* head = GetListHead();
    return (head && head != this) ? head->GetDocument() : nullptr;
}

void GeListNode::Remove()
{
    // The parent is marked before unlinking; siblings are joined even when there is no parent.
    if (_parent)
        _parent->SetDirty(DIRTYFLAGS::CHILDREN);
    if (_prev)
        _prev->_next = _next;
    else if (_parent)
        _parent->_firstChild = _next;
    if (_next)
        _next->_prev = _prev;
    else if (_parent)
        _parent->_lastChild = _prev;
    _parent = _prev = _next = nullptr;
}

void GeListNode::InsertUnder(GeListNode* parent)
{
    // Makes this the first child; a null parent or this node itself is ignored, and parent must
    // not lie in this node's own subtree.
    if (!parent || parent == this)
        return;
    Remove();
    _parent = parent;
    _next = parent->_firstChild;
    if (_next)
        _next->_prev = this;
    else
        parent->_lastChild = this;
    parent->_firstChild = this;
    parent->SetDirty(DIRTYFLAGS::CHILDREN);
}

void GeListNode::InsertUnderLast(GeListNode* parent)
{
    // Like InsertUnder, but appends as the last child.
    if (!parent || parent == this)
        return;
    Remove();
    _parent = parent;
    _prev = parent->_lastChild;
    if (_prev)
        _prev->_next = this;
    else
        parent->_firstChild = this;
    parent->_lastChild = this;
    parent->SetDirty(DIRTYFLAGS::CHILDREN);
}

void GeListNode::InsertBefore(GeListNode* next)
{
    if (!next || next == this)
        return;
    Remove();
    // Takes next's parent, possibly none, in which case only sibling links are made.
    _parent = next->_parent;
    _next = next;
    _prev = next->_prev;
    next->_prev = this;
    if (_prev)
        _prev->_next = this;
    else if (_parent)
        _parent->_firstChild = this;
    if (_parent)
        _parent->SetDirty(DIRTYFLAGS::CHILDREN);
}

void GeListNode::InsertAfter(GeListNode* pred)
{
    if (!pred || pred == this)
        return;
    Remove();
    _parent = pred->_parent;
    _prev = pred;
    _next = pred->_next;
    pred->_next = this;
    if (_next)
        _next->_prev = this;
    else if (_parent)
        _parent->_lastChild = this;
    if (_parent)
        _parent->SetDirty(DIRTYFLAGS::CHILDREN);
}

GeListHead::~GeListHead()
{
    FreeChildren();
}

BaseDocument* GeListHead::GetDocument() const
{
    // A document set on the head wins; otherwise the owner node's document is used.
    if (_document)
        return _document;
    return _owner ? _owner->GetDocument() : nullptr;
}

BaseList2D::~BaseList2D()
{
    // Links share the anchor, so clearing its node tells them this node is gone.
    if (_anchor)
        _anchor->node = nullptr;
}

void BaseList2D::Free(BaseList2D*& node)
{
    if (!node)
        return;
    // Unlinks, deletes and nulls the caller's pointer; null input does nothing.
    node->Remove();
    delete node;
    node = nullptr;
}

const std::shared_ptr<LinkAnchor>& BaseList2D::GetLinkAnchor()
{
    // Made on first request; later calls return the same anchor.
    if (!_anchor)
        _anchor = std::make_shared<LinkAnchor>(LinkAnchor{this});
    return _anchor;
}

void BaseList2D::SetData(const BaseContainer& bc)
{
    _data = bc;
    SetDirty(DIRTYFLAGS::DATA);
}

Bool BaseList2D::GetParameter(const DescID& id, GeData& t_data, DESCFLAGS_GET flags)
{
    if (id.GetDepth() < 1)
        return false;
    // The NodeData answers first and claims the value by setting PARAM_GET; otherwise the
    // container is read by the first id level alone.
    if (_nodeData)
    {
        _nodeData->GetDParameter(this, id, t_data, flags);
        if (Int32(flags) & Int32(DESCFLAGS_GET::PARAM_GET))
            return true;
    }
    const GeData* stored = _data.GetDataPointer(id[0].id);
    if (!stored)
        return false;
    t_data = *stored;
    return true;
}

Bool BaseList2D::SetParameter(const DescID& id, const GeData& t_data, DESCFLAGS_SET flags)
{
    if (id.GetDepth() < 1)
        return false;
    Bool handled = false;
    if (_nodeData)
    {
        _nodeData->SetDParameter(this, id, t_data, flags);
        // When the NodeData does not set PARAM_SET, the value goes into the container; DATA is
        // marked dirty and true returned in every case past the depth check.
        handled = (Int32(flags) & Int32(DESCFLAGS_SET::PARAM_SET)) != 0;
    }
    if (!handled)
        _data.SetData(id[0].id, t_data);
    SetDirty(DIRTYFLAGS::DATA);
    return true;
}

Bool BaseList2D::CopyInto(C4DAtom& dest, COPYFLAGS) const
{
    auto& d = static_cast<BaseList2D&>(dest);
    // Copies container, name and bits only; NodeData and children are not copied here.
    d._data = _data;
    d._name = _name;
    d._bits = _bits;
    return true;
}
