// The evaluation pass: generator caches, contours and deform caches, bottom-up and iterative.
#include "object_internal.h"
#include "sdk/document.h"
#include "sdk/nodedata.h"
#include "sdk/spline.h"
#include "sdk/system.h"

#include <cstring>

namespace
{

ObjectData* GetObjectData(BaseObject* op)
{
    return dynamic_cast<ObjectData*>(op->GetNodeData());
}

Bool IsGenerator(const BaseObject* op)
{
    return (op->GetInfo() & OBJECT_GENERATOR) != 0;
}

// FNV-1a over the values a deform cache was built from.
struct StampHash
{
    UInt64 value = 1469598103934665603ULL;
    void Add(UInt64 v)
    {
        for (Int32 i = 0; i < 8; ++i)
        {
            value ^= (v >> (8 * i)) & 0xFF;
            value *= 1099511628211ULL;
        }
    }
    void Add(const void* p) { Add(UInt64(reinterpret_cast<std::uintptr_t>(p))); }
};

void DropCaches(BaseObject* op)
{
    ObjectCaches* caches = op->CachesIfAny();
    if (!caches)
        return;
    const Bool had = caches->cache.GetDown() || caches->deform.GetDown() || caches->contour.GetDown();
    ReplaceHeadObject(caches->cache, nullptr);
    ReplaceHeadObject(caches->deform, nullptr);
    ReplaceHeadObject(caches->contour, nullptr);
    caches->contourAsked = false;
    caches->contourIsCache = false;
    if (had)
        op->SetDirty(DIRTYFLAGS::CACHE);
}

// One generator: CheckDirty, GetVirtualObjects, and GetContour for spline generators. Nested
// (a re-entry from a field preparation inside the generator's own evaluation), the results are
// freed instead of replacing the cache or contour, which the outer evaluation sets.
void EvaluateGenerator(BaseObject* op, BaseDocument* doc, Float lod, Bool nested)
{
    ObjectData* data = GetObjectData(op);
    if (!data)
        return;
    ObjectCaches& caches = op->Caches();
    // Marked until the generator is through, so that an exception out of it leaves the mark;
    // nested, the outer evaluation decides.
    const Int64 failuresBefore = GetAllocationFailureCount();
    if (!nested)
        caches.ranOutOfMemory = true;
    data->CheckDirty(op, doc);
    BaseObject* result = nullptr;
    {
        HierarchyHelp hh(doc, lod);
        result = data->GetVirtualObjects(op, &hh);
    }
    const Bool isSpline = (op->GetInfo() & OBJECT_ISSPLINE) != 0;
    Bool contourAsked = false;
    SplineObject* contour = nullptr;
    if (isSpline && (!caches.contourAsked || caches.contourDirty != op->GetDirty(DIRTYFLAGS::DATA)))
    {
        contour = data->GetContour(op, doc, lod, nullptr);
        contourAsked = true;
        caches.contourAsked = true;
        caches.contourDirty = op->GetDirty(DIRTYFLAGS::DATA);
    }
    if (!nested)
        caches.ranOutOfMemory = GetAllocationFailureCount() != failuresBefore;
    if (nested)
    {
        if (result && result != op->GetCache())
            BaseObject::Free(result);
        BaseObject::Free(contour);
        return;
    }
    Bool changed = false;
    if (isSpline && !result)
    {
        // A spline generator without an object of its own: its contour is its cache, the same
        // object and not a copy (a copy of a contour of millions of points costs as much again).
        if (contourAsked)
        {
            changed = ReplaceHeadObject(caches.contour, nullptr);
            caches.contourIsCache = true;
            result = contour;
        }
        else
            result = op->GetCache();
    }
    else
    {
        if (contourAsked)
            changed = ReplaceHeadObject(caches.contour, contour);
        else if (caches.contourIsCache && op->GetCache())
        {
            // The contour that served as the cache goes back to its own place.
            BaseObject* kept = op->GetCache();
            kept->Remove();
            kept->InsertUnder(&caches.contour);
        }
        caches.contourIsCache = false;
    }
    changed = ReplaceHeadObject(caches.cache, result) || changed;
    if (changed)
        op->SetDirty(DIRTYFLAGS::CACHE);
}

class Pass
{
public:
    Pass(BaseDocument* doc, Float lod) : _doc(doc), _lod(lod) {}

    void Run(BaseObject* first)
    {
        PushChain(first);
        while (!_stack.IsEmpty())
        {
            const Task task = *_stack.GetLast();
            _stack.Erase(_stack.GetCount() - 1);
            switch (task.step)
            {
            case Step::VISIT:
                // Children first: their results must stand before their parent is built.
                _stack.Append(Task{Step::BUILD, task.op});
                PushChain(task.op->GetDown());
                break;
            case Step::BUILD:
                Build(task.op);
                break;
            case Step::DEFORM:
                Deform(task.op);
                break;
            }
        }
    }

private:
    enum class Step
    {
        VISIT,
        BUILD,
        DEFORM,
    };
    struct Task
    {
        Step step;
        BaseObject* op;
    };

    // Pushed last-first so that siblings are taken in order.
    void PushChain(BaseObject* first)
    {
        if (!first)
            return;
        BaseObject* last = first;
        while (last->GetNext())
            last = last->GetNext();
        for (BaseObject* op = last; op; op = (op == first) ? nullptr : op->GetPred())
            _stack.Append(Task{Step::VISIT, op});
    }

    void Build(BaseObject* op)
    {
        if (!IsGenerator(op))
        {
            Deform(op);
            return;
        }
        if (!IsObjectEnabled(op))
        {
            DropCaches(op);
            return;
        }
        BaseObject* before = op->GetCache();
        EvaluateGenerator(op, _doc, _lod, false);
        // The new cache's own generators are evaluated before the cache is deformed.
        _stack.Append(Task{Step::DEFORM, op});
        BaseObject* cache = op->GetCache();
        if (cache && cache != before)
            PushChain(cache);
    }

    // Deforms op (a polygon object), or the polygon cache of generator op, with op's enabled
    // deformer children, in child order.
    void Deform(BaseObject* op)
    {
        BaseObject* target = IsGenerator(op) ? op->GetCache() : op;
        BaseArray<BaseObject*> deformers;
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            if ((child->GetInfo() & OBJECT_MODIFIER) && IsObjectEnabled(child) && GetObjectData(child))
                deformers.Append(child);
        if (!target || target->GetType() != Opolygon || deformers.IsEmpty())
        {
            if (target && target->CachesIfAny() && ReplaceHeadObject(target->CachesIfAny()->deform, nullptr))
                op->SetDirty(DIRTYFLAGS::CACHE);
            return;
        }
        StampHash stamp;
        stamp.Add(target);
        stamp.Add(UInt64(UInt32(target->GetDirty(DIRTYFLAGS::DATA))));
        for (BaseObject* deformer : deformers)
        {
            stamp.Add(deformer);
            stamp.Add(UInt64(UInt32(deformer->GetDirty(DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA))));
        }
        ObjectCaches& caches = target->Caches();
        if (caches.deform.GetDown() && caches.deformStamp == stamp.value)
            return;
        auto* copy = static_cast<BaseObject*>(target->GetClone(COPYFLAGS::NO_HIERARCHY));
        if (copy)
        {
            // The deform cache hangs below its object, so it takes the object's place.
            copy->SetMl(Matrix());
            const Matrix targetMg = target->GetMg();
            for (BaseObject* deformer : deformers)
            {
                ObjectCaches& marks = deformer->Caches();
                const Int64 failuresBefore = GetAllocationFailureCount();
                marks.ranOutOfMemory = true;
                GetObjectData(deformer)->ModifyObject(deformer, _doc, copy, targetMg, deformer->GetMg(), _lod,
                                                      0, nullptr);
                marks.ranOutOfMemory = GetAllocationFailureCount() != failuresBefore;
            }
        }
        ReplaceHeadObject(caches.deform, copy);
        caches.deformStamp = stamp.value;
        op->SetDirty(DIRTYFLAGS::CACHE);
    }

    BaseDocument* _doc;
    Float _lod;
    BaseArray<Task> _stack;
};

} // namespace

void ReenterGenerator(BaseObject* op, BaseDocument* doc)
{
    if (!op || !IsGenerator(op))
        return;
    ObjectCaches& caches = op->Caches();
    if (caches.reentered)
        return;
    caches.reentered = true;
    EvaluateGenerator(op, doc, 1.0, true);
    caches.reentered = false;
}

Bool RanOutOfMemoryInEvaluation(const BaseObject* op)
{
    const ObjectCaches* caches = op ? op->CachesIfAny() : nullptr;
    return caches && caches->ranOutOfMemory;
}

Bool BaseDocument::ExecutePasses(BaseThread*, Bool, Bool, Bool caches, BUILDFLAGS)
{
    if (!caches)
        return true;
    for (BaseObject* top = GetFirstObject(); top; top = top->GetNext())
        ForEachInHierarchy(top, [](BaseObject* op) { op->DelBit(BIT_CONTROLOBJECT); });
    Pass(this, 1.0).Run(GetFirstObject());
    return true;
}
