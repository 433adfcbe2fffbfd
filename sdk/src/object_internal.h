// The host's per-object evaluation state: caches, contour, deform bookkeeping and dependences.
#pragma once

#include "sdk/object.h"

#include <unordered_map>
#include <vector>

// What a dependence looked like when it was listed: the sum of the MATRIX, DATA, CACHE and
// CHILDREN counts of the object and everything below it, and how many objects that was. Counters
// only grow, so an edit raises the sum and an insertion or removal changes the count.
struct DependenceStamp
{
    UInt64 sum = 0;
    Int64 objects = 0;
    Bool operator==(const DependenceStamp& o) const { return sum == o.sum && objects == o.objects; }
    Bool operator!=(const DependenceStamp& o) const { return !(*this == o); }
};

struct DependenceEntry
{
    BaseObject* object = nullptr;
    DependenceStamp stamp;
    Bool hierarchy = false; // touch everything below it too
};

struct ObjectCaches
{
    explicit ObjectCaches(BaseObject* owner)
        : cache(nullptr, owner), deform(nullptr, owner), contour(nullptr, owner)
    {
    }

    // Each head holds at most one object; the head's owner makes GetDocument and GetMg of the
    // cached objects follow the generator.
    GeListHead cache;
    GeListHead deform;
    GeListHead contour;

    // The DATA count at the last GetContour call; the contour is asked again when it changes.
    Int32 contourDirty = 0;
    Bool contourAsked = false;
    // The generator gave no object, so its contour is its cache: one object, below the cache head
    // (the contour head stays empty).
    Bool contourIsCache = false;
    // What the deform cache was built from (see evaluation.cpp); rebuilt when it changes.
    UInt64 deformStamp = 0;

    // Dependence list being built, and the one kept at the last TouchDependenceList.
    std::vector<DependenceEntry> dependences;
    std::unordered_map<const BaseObject*, DependenceStamp> touched;
    Bool hasTouched = false;

    // Set while the host re-enters this generator from a field preparation.
    Bool reentered = false;
    // The record of failed allocations grew during the last evaluation of this object, or that
    // evaluation never finished (an exception left it); see RanOutOfMemoryInEvaluation.
    Bool ranOutOfMemory = false;
};

// Replaces the one object below head by op (null empties it); the old one is freed. True when
// something changed.
Bool ReplaceHeadObject(GeListHead& head, BaseObject* op);

// The current stamp of op and everything below it.
DependenceStamp StampHierarchy(const BaseObject* op);

// Evaluates one generator as a pass does (CheckDirty, GetVirtualObjects, GetContour for splines)
// while the host is inside another evaluation of it: results that would replace its cache or
// contour are freed instead. Used by field preparation.
void ReenterGenerator(BaseObject* op, BaseDocument* doc);

// Calls f on root and then on every object below it (children, not caches), parents first,
// without recursion. The walk stays inside root's hierarchy.
template <typename Object, typename F> void ForEachInHierarchy(Object* root, F&& f)
{
    Object* op = root;
    while (op)
    {
        f(op);
        if (op->GetDown())
        {
            op = op->GetDown();
            continue;
        }
        while (op != root && !op->GetNext())
            op = op->GetUp();
        if (op == root)
            break;
        op = op->GetNext();
    }
}

// A new object of type with plug-in or built-in data, initialised; null when data is null or
// Init fails (data is freed then).
BaseObject* AllocDataObject(Int32 type, Int32 info, NodeData* data);

// The data of a built-in generator, deformer or field type and its info bits; null for other types.
NodeData* AllocBuiltinData(Int32 type, Int32* info);

// True when the test switch makes this allocation of a node of type fail (sdktest::FailNodeAllocations);
// each call counts as one allocation of that type.
Bool NodeAllocationRefused(Int32 type);

// The built-in MoGraph and particle objects and tags (mograph.cpp, particles.cpp); null for other
// types or when memory runs out.
BaseObject* AllocMoGraphObject(Int32 type);
BaseTag* AllocMoGraphTag(Int32 type);
BaseObject* AllocParticleObject(Int32 type);
BaseTag* AllocParticleTag(Int32 type);
