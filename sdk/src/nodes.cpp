#include "sdk/nodes.h"
#include "sdk/document.h"
#include "sdk/nodedata.h"

#include <typeinfo>

C4DAtom::~C4DAtom() = default;

C4DAtom* C4DAtom::GetClone(COPYFLAGS flags) const
{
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
    if (!dest || dest == this || dest->GetType() != GetType() || typeid(*dest) != typeid(*this))
        return false;
    return CopyInto(*dest, flags);
}

GeListNode::~GeListNode()
{
    Remove();
    FreeChildren();
    delete _nodeData;
}

void GeListNode::FreeChildren()
{
    // Iterative so that long sibling chains and deep trees do not exhaust the stack.
    while (GeListNode* child = _lastChild)
    {
        child->Remove();
        delete child;
    }
}

GeListNode* GeListNode::GetUp() const
{
    return (_parent && !_parent->IsListHead()) ? _parent : nullptr;
}

GeListHead* GeListNode::GetListHead() const
{
    const GeListNode* node = this;
    while (node->_parent)
        node = node->_parent;
    return node->IsListHead() ? static_cast<GeListHead*>(const_cast<GeListNode*>(node)) : nullptr;
}

BaseDocument* GeListNode::GetDocument() const
{
    GeListHead* head = GetListHead();
    return (head && head != this) ? head->GetDocument() : nullptr;
}

void GeListNode::Remove()
{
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
}

void GeListNode::InsertUnderLast(GeListNode* parent)
{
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
}

void GeListNode::InsertBefore(GeListNode* next)
{
    if (!next || next == this)
        return;
    Remove();
    _parent = next->_parent;
    _next = next;
    _prev = next->_prev;
    next->_prev = this;
    if (_prev)
        _prev->_next = this;
    else if (_parent)
        _parent->_firstChild = this;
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
}

GeListHead::~GeListHead()
{
    FreeChildren();
}

BaseDocument* GeListHead::GetDocument() const
{
    if (_document)
        return _document;
    return _owner ? _owner->GetDocument() : nullptr;
}

BaseList2D::~BaseList2D()
{
    if (_anchor)
        _anchor->node = nullptr;
}

void BaseList2D::Free(BaseList2D*& node)
{
    if (!node)
        return;
    node->Remove();
    delete node;
    node = nullptr;
}

const std::shared_ptr<LinkAnchor>& BaseList2D::GetLinkAnchor()
{
    if (!_anchor)
        _anchor = std::make_shared<LinkAnchor>(LinkAnchor{this});
    return _anchor;
}

Bool BaseList2D::CopyInto(C4DAtom& dest, COPYFLAGS) const
{
    auto& d = static_cast<BaseList2D&>(dest);
    d._data = _data;
    d._name = _name;
    d._bits = _bits;
    return true;
}
