// Dependence lists and hierarchy clones: how a generator takes objects of the scene as inputs.
#include "object_internal.h"
#include "sdk/object.h"

namespace
{

// A change in any of these dirty classes on any node of an input hierarchy changes its stamp.
constexpr DIRTYFLAGS kDependenceClasses =
    DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE | DIRTYFLAGS::CHILDREN;

void TouchHierarchy(BaseObject* op)
{
    // Touches each node that ForEachInHierarchy visits from op.
    ForEachInHierarchy(op, [](BaseObject* node) { node->Touch(); });
}

// What the scene shows of op itself: its cache (deformed when deformed), its own deformed copy,
// or op.
BaseObject* CurrentState(BaseObject* op)
{
    if (BaseObject* cache = op->GetCache())
        return cache->GetDeformCache() ? cache->GetDeformCache() : cache;
    if (BaseObject* deformed = op->GetDeformCache())
        return deformed;
    return op;
}

// A copy of op's current state placed where op is (a cache keeps the rest of its hierarchy).
BaseObject* CloneState(BaseObject* op)
{
    BaseObject* state = CurrentState(op);
    if (state == op)
        return static_cast<BaseObject*>(op->GetClone(COPYFLAGS::NO_HIERARCHY));
    auto* copy = static_cast<BaseObject*>(state->GetClone(COPYFLAGS::NONE));
    if (copy)
        copy->SetMl(op->GetMl() * state->GetMl());
    return copy;
}

// The children of an input generator are its own inputs, not part of what it shows.
Bool ShowsChildren(const BaseObject* op)
{
    // Only a generator that has a cache and the OBJECT_INPUT info flag hides its children.
    return !(op->GetCache() && (op->GetInfo() & OBJECT_INPUT));
}

BaseObject* CloneCurrentHierarchy(BaseObject* op, Bool allchildren)
{
    BaseObject* root = CloneState(op);
    if (!root || !allchildren)
        return root;
    struct Pending
    {
        BaseObject* source;
        BaseObject* parent;
    };
    BaseArray<Pending> stack;
    auto pushChildren = [&stack](BaseObject* source, BaseObject* parent)
    {
        if (!ShowsChildren(source))
            return;
        // Children are pushed last to first, so the stack pops them first to last and
        // InsertUnderLast keeps their order.
        for (BaseObject* child = static_cast<BaseObject*>(source->GetDownLast()); child;
             child = child->GetPred())
            stack.Append(Pending{child, parent});
    };
    pushChildren(op, root);
    while (!stack.IsEmpty())
    {
        const Pending next = *stack.GetLast();
        stack.Erase(stack.GetCount() - 1);
        BaseObject* copy = CloneState(next.source);
        if (!copy)
        {
            // One failed clone ends the whole copy: root is freed and null returned.
            BaseObject::Free(root);
            return nullptr;
        }
        copy->InsertUnderLast(next.parent);
        pushChildren(next.source, copy);
    }
    return root;
}

} // namespace

DependenceStamp StampHierarchy(const BaseObject* op)
{
    DependenceStamp stamp;
    ForEachInHierarchy(op,
                       [&stamp](const BaseObject* node)
                       {
                           // The stamp adds up the dirty values and also counts the nodes, so
                           // adding or removing a node shows too.
                           stamp.sum += UInt32(node->GetDirty(kDependenceClasses));
                           ++stamp.objects;
                       });
    return stamp;
}

void BaseObject::NewDependenceList()
{
    Caches().dependences.clear();
}

void BaseObject::AddDependence(HierarchyHelp*, BaseObject* op)
{
    if (op)
        Caches().dependences.push_back(DependenceEntry{op, StampHierarchy(op), false});
}

Bool BaseObject::CompareDependenceList() const
{
    const ObjectCaches* caches = CachesIfAny();
    // A list that was never touched counts as changed, which means a rebuild.
    if (!caches || !caches->hasTouched)
        return true;
    // A different number of dependences also counts as changed.
    if (caches->dependences.size() != caches->touched.size())
        return true;
    for (const DependenceEntry& entry : caches->dependences)
    {
        auto found = caches->touched.find(entry.object);
        if (found == caches->touched.end() || found->second != StampHierarchy(entry.object))
            return true;
    }
    return false;
}

void BaseObject::TouchDependenceList()
{
    ObjectCaches& caches = Caches();
    caches.touched.clear();
    for (const DependenceEntry& entry : caches.dependences)
    {
        if (entry.hierarchy)
            TouchHierarchy(entry.object);
        else
            entry.object->Touch();
        // The stamp stored when the dependence was added becomes the touched state, so the next
        // compare sees changes made after AddDependence.
        caches.touched[entry.object] = entry.stamp;
    }
    caches.hasTouched = true;
}

BaseObject* BaseObject::GetHierarchyClone(HierarchyHelp* hh, BaseObject* op, HIERARCHYCLONEFLAGS, Bool* dirty,
                                          void*, Bool allchildren)
{
    if (!op)
        return nullptr;
    ObjectCaches& caches = Caches();
    const DependenceStamp stamp = StampHierarchy(op);
    Bool changed = true;
    if (caches.hasTouched)
    {
        auto found = caches.touched.find(op);
        // op counts as changed when it was not among the last touched objects or its stamp
        // differs.
        changed = found == caches.touched.end() || found->second != stamp;
    }
    caches.dependences.push_back(DependenceEntry{op, stamp, true});
    TouchHierarchy(op);
    // With dirty given and nothing changed, the result is null and *dirty is left alone. The entry
    // is still added and the hierarchy touched, so the next compare holds.
    if (dirty)
    {
        if (!changed)
            return nullptr;
        *dirty = true;
    }
    // Without a helper no copy is made; otherwise hh takes ownership of the copy through Own.
    if (!hh)
        return nullptr;
    BaseObject* copy = CloneCurrentHierarchy(op, allchildren);
    hh->Own(copy);
    return copy;
}
