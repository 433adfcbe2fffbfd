// The node hierarchy: atoms, list nodes and named nodes with a parameter container.
#pragma once

#include "sdk/container.h"
#include "sdk/gedata.h"

#include <memory>

class NodeData;
class BaseDocument;
class GeListHead;
class Description;
enum class DESCFLAGS_DESC : Int32;

enum class DESCFLAGS_GET : Int32
{
    NONE = 0,
    PARAM_GET = 2,
};
constexpr DESCFLAGS_GET operator|(DESCFLAGS_GET a, DESCFLAGS_GET b)
{
    return DESCFLAGS_GET(Int32(a) | Int32(b));
}

enum class DESCFLAGS_SET : Int32
{
    NONE = 0,
    PARAM_SET = 2,
};
constexpr DESCFLAGS_SET operator|(DESCFLAGS_SET a, DESCFLAGS_SET b)
{
    return DESCFLAGS_SET(Int32(a) | Int32(b));
}

// Display bits of a node in the host's managers (ChangeNBit). They are the managers' state, not
// the scene's: a copy starts with none set, and undo does not record them.
enum class NBIT : Int32
{
    NONE = 0,
    OM1_FOLD = 14, // the node is shown unfolded in the object manager
};

// What ChangeNBit does with a bit.
enum class NBITCONTROL : Int32
{
    SET = 1,
    CLEAR = 2,
    TOGGLE = 3,
};

// Messages the host sends to nodes.
constexpr Int32 MSG_UPDATE = 5; // points or polygons of an object changed: raises its DATA count

// Anything the host allocates by type id.
class SDK_API C4DAtom
{
public:
    virtual ~C4DAtom();
    C4DAtom(const C4DAtom&) = delete;
    C4DAtom& operator=(const C4DAtom&) = delete;

    Int32 GetType() const { return _type; }
    // True for the atom's own type and for the base types it belongs to (Obase for every object,
    // Opoint for polygon, spline and line objects).
    virtual Bool IsInstanceOf(Int32 type) const { return _type == type; }
    // A copy owned by the caller; NO_HIERARCHY copies without children. Null when allocation fails.
    // Dirty counts are not copied: a copy starts at 0.
    C4DAtom* GetClone(COPYFLAGS flags) const;
    // Copies this atom's own state over dest, which must be of the same type (the flags as for
    // GetClone; NO_BRANCHES leaves dest's tags alone). False for a null or different dest.
    Bool CopyTo(C4DAtom* dest, COPYFLAGS flags) const;

    // Sum of the dirty counters of every class in mask (MATRIX, DATA, SELECT, CACHE, CHILDREN,
    // DESCRIPTION); ALL sums them all. Counters only grow, so a changed sum means a change.
    Int32 GetDirty(DIRTYFLAGS mask) const;
    // Raises the counter of every class in mask by one; NONE does nothing.
    void SetDirty(DIRTYFLAGS mask);

    // Reads a parameter: the node's plug-in first (GetDParameter), then its container. False when
    // neither holds the first level of id.
    virtual Bool GetParameter(const DescID& id, GeData& t_data, DESCFLAGS_GET flags);
    // Writes a parameter the way the host's interface does: the node's plug-in first
    // (SetDParameter), else its container; raises DATA. False for an empty id or a node without
    // parameters.
    virtual Bool SetParameter(const DescID& id, const GeData& t_data, DESCFLAGS_SET flags);
    // Sends a message to the node's plug-in; MSG_UPDATE also raises DATA. The plug-in's answer,
    // true for nodes without a plug-in.
    virtual Bool Message(Int32 type, void* data = nullptr);

protected:
    explicit C4DAtom(Int32 type) : _type(type) {}
    // A new empty atom of the same concrete type, for GetClone.
    virtual C4DAtom* AllocEmpty() const = 0;
    // Copies this atom's own state into dest (of the same type); false on failure.
    virtual Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const = 0;

private:
    static constexpr Int32 DIRTY_CLASS_COUNT = 6;
    Int32 _type;
    UInt32 _dirty[DIRTY_CLASS_COUNT] = {};
};

// A node of a doubly linked tree. Children keep their order; a node has at most one parent.
class SDK_API GeListNode : public C4DAtom
{
public:
    ~GeListNode() override;

    GeListNode* GetNext() const { return _next; }
    GeListNode* GetPred() const { return _prev; }
    GeListNode* GetDown() const { return _firstChild; }
    GeListNode* GetDownLast() const { return _lastChild; }
    // The parent node; null for a top-level node (the list head above it is not a node of the scene).
    GeListNode* GetUp() const;
    // The list head the node's branch hangs from, if any.
    GeListHead* GetListHead() const;

    // Makes this node the first child of parent (removing it from where it was first).
    void InsertUnder(GeListNode* parent);
    void InsertUnderLast(GeListNode* parent);
    void InsertBefore(GeListNode* next);
    void InsertAfter(GeListNode* pred);
    // Unlinks this node (with its children) from its parent and siblings; the caller owns it then.
    void Remove();

    // The document the node belongs to, or null when it is not part of one.
    virtual BaseDocument* GetDocument() const;
    // The plug-in's data of this node, or null for built-in types.
    NodeData* GetNodeData() const { return _nodeData; }
    virtual Bool IsListHead() const { return false; }
    Bool Message(Int32 type, void* data = nullptr) override;

    // Sets, clears or toggles a display bit; false (nothing changed) for a bit outside 1..63 or an
    // unknown control.
    Bool ChangeNBit(NBIT bit, NBITCONTROL control);
    // False for a bit outside 1..63.
    Bool GetNBit(NBIT bit) const;

protected:
    explicit GeListNode(Int32 type) : C4DAtom(type) {}
    // Frees every child (depth-first), leaving the node without children.
    void FreeChildren();

    NodeData* _nodeData = nullptr;

private:
    friend class BaseObject;
    GeListNode* _parent = nullptr;
    GeListNode* _prev = nullptr;
    GeListNode* _next = nullptr;
    GeListNode* _firstChild = nullptr;
    GeListNode* _lastChild = nullptr;
    UInt64 _nbits = 0;
};

// Root of a list (a document's objects, an object's tags). Owns its children.
class SDK_API GeListHead final : public GeListNode
{
public:
    GeListHead(BaseDocument* document, GeListNode* owner) : GeListNode(0), _document(document), _owner(owner)
    {
    }
    ~GeListHead() override;
    Bool IsListHead() const override { return true; }
    BaseDocument* GetDocument() const override;
    GeListNode* GetOwner() const { return _owner; }
    GeListNode* GetFirst() const { return GetDown(); }

protected:
    C4DAtom* AllocEmpty() const override { return nullptr; }
    Bool CopyInto(C4DAtom&, COPYFLAGS) const override { return false; }

private:
    BaseDocument* _document;
    GeListNode* _owner;
};

// A named node with its own parameter container.
class SDK_API BaseList2D : public GeListNode
{
public:
    ~BaseList2D() override;

    // Removes the node from its tree, then destroys it with its children; sets node to null.
    static void Free(BaseList2D*& node);
    template <typename T> static void Free(T*& node)
    {
        BaseList2D* base = node;
        Free(base);
        node = nullptr;
    }

    BaseContainer* GetDataInstance() { return &_data; }
    const BaseContainer* GetDataInstance() const { return &_data; }
    BaseContainer GetData() const { return _data; }
    // Replaces the whole container through the host, so DATA is raised (unlike a write through
    // GetDataInstance).
    void SetData(const BaseContainer& bc);

    Bool GetParameter(const DescID& id, GeData& t_data, DESCFLAGS_GET flags) override;
    Bool SetParameter(const DescID& id, const GeData& t_data, DESCFLAGS_SET flags) override;

    String GetName() const { return _name; }
    void SetName(const String& name) { _name = name; }

    // Fills description (emptied first) with the node's parameters as the attribute panel lists
    // them: first the name (ID_BASELIST_NAME), then what the node's plug-in describes
    // (GetDDescription), or, for a node without plug-in data, one entry per value of its container,
    // in container order, typed by the value and labelled with its id. False for a null description.
    Bool GetDescription(Description* description, DESCFLAGS_DESC flags);

    Bool GetBit(Int32 mask) const { return (_bits & mask) != 0; }
    void SetBit(Int32 mask) { _bits |= mask; }
    void DelBit(Int32 mask) { _bits &= ~mask; }

    // Shared cell that weak links to this node hold.
    const std::shared_ptr<LinkAnchor>& GetLinkAnchor();

protected:
    explicit BaseList2D(Int32 type) : GeListNode(type) {}
    Bool CopyInto(C4DAtom& dest, COPYFLAGS flags) const override;

private:
    BaseContainer _data;
    String _name;
    Int32 _bits = 0;
    std::shared_ptr<LinkAnchor> _anchor;
};

// Node bits.
constexpr Int32 BIT_ACTIVE = 0x2;
// Set on objects a generator has taken as input (touched): the scene no longer shows them itself.
constexpr Int32 BIT_CONTROLOBJECT = 0x4;

// The dirty count of a node for a mask (the sum of its counters); 0 for null.
SDK_API Int32 GetDirtyCount(const C4DAtom* node, DIRTYFLAGS mask);
// Raises the node's counters of mask; null is ignored.
SDK_API void SetDirtyFlags(C4DAtom* node, DIRTYFLAGS mask);
