// Switches of the stand-in host that tests use to reach states a real host reaches only rarely.
#pragma once

#include "sdk/types.h"

#include <cstddef>

class BaseObject;

namespace sdktest
{

// Makes the next `count` CoreAlloc calls fail after `skip` successful ones; 0 turns failures off.
SDK_API void FailAllocations(Int32 count, Int32 skip = 0);

// Fixes the running timer: GeGetMilliSeconds returns milliseconds and GeGetTimer its integer part
// wrapped at 2^31. A negative value returns to the real clock.
SDK_API void SetTimerOverride(Float milliseconds);

// Removes the field library: C4D_Falloff::Alloc gives null and the field calls do nothing.
SDK_API void SetFieldLibraryAvailable(Bool available);

// Removes the ray collider library: GeRayCollider::Alloc gives null.
SDK_API void SetRayColliderLibraryAvailable(Bool available);

// Removes the spline library: SplineHelp initialises nothing and every position reads (0, 0, 0).
SDK_API void SetSplineLibraryAvailable(Bool available);

// Removes the MoGraph library: its entries give 0 and null and release nothing.
SDK_API void SetMoGraphLibraryAvailable(Bool available);

// Gives op (any object) cache as its cache, or deform as its deform cache, replacing and freeing
// what it had (null empties it), as the host's evaluation would leave them: the object owns the
// new one. Reaches cache shapes that no object of the stand-in makes itself. False for a null op.
SDK_API Bool SetCacheOf(BaseObject* op, BaseObject* cache);
SDK_API Bool SetDeformCacheOf(BaseObject* op, BaseObject* deform);

// Removes the description library: loading, the single-id query and SetParameter do nothing.
SDK_API void SetDescriptionLibraryAvailable(Bool available);

// Makes Description::SetParameter fail once a description holds `limit` entries; negative: no limit.
SDK_API void SetDescriptionEntryLimit(Int32 limit);

// Makes the next `count` allocations of objects or tags of `type` (BaseObject::Alloc, BaseTag::Alloc,
// SelectionTag::Alloc) fail after `skip` successful ones; count 0 turns failures off. One type at
// a time: a new call replaces the previous one.
SDK_API void FailNodeAllocations(Int32 type, Int32 count, Int32 skip = 0);

// Whether freed big blocks (2 MB and more, of arrays, the geometry services and operator new) are
// kept for reuse: not in address sanitizer builds, where every block goes back at once.
SDK_API Bool BigBlocksAreKept();
// The bytes of freed big blocks kept for reuse.
SDK_API Int64 KeptBigBlockBytes();
// Gives every kept block back to the system and sets what the pool keeps at most (bytes; 0 or
// less: the default, an eighth of the machine's memory and at least 1 GB).
SDK_API void ReleaseKeptBigBlocks(Int64 budget = 0);

// The calls with which array storage (BaseArray) below the big-block size of 2 MB is allocated
// and released in place of malloc and free, so that a test can watch it (say, guard the bytes
// past each block's end); null for both restores malloc and free. allocate must give a block that
// free releases, since one allocated while the calls are set may be released after they are
// reset; release is also handed blocks that malloc made before, and frees them.
using ArrayAllocateCall = void* (*)(std::size_t bytes);
using ArrayReleaseCall = void (*)(void* memory, std::size_t bytes);
SDK_API void SetArrayMemoryCalls(ArrayAllocateCall allocate, ArrayReleaseCall release);

// The call with which the big-block pool moves kept pages into a new block, in place of
// mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to): to on success, else MAP_FAILED
// with errno set. Lets a test refuse moves as a kernel may; null restores the real call.
using BigBlockMoveCall = void* (*)(void* from, std::size_t bytes, void* to);
SDK_API void SetBigBlockMoveCall(BigBlockMoveCall call);
// Makes the next `count` re-mappings of a new block's rest after a refused move fail, leaving the
// rest unmapped (the worst a failed mapping leaves); 0 turns failures off.
SDK_API void FailBigBlockRefills(Int32 count);

// Makes the n-th allocation from now on of the host core's allocators (operator new and its
// nothrow form, array storage, the big-block pool, CoreAlloc) find no memory, once, recorded as
// every failed allocation is (GetAllocationFailureCount); the others succeed. With
// onlyNullAnswers only array storage (so the geometry services' blocks) and CoreAlloc count and
// fail: the allocations whose callers see null, not std::bad_alloc; only those of at least
// minimumBytes count (large requests are the ones that find no room first). Counting starts anew
// with each call; n 0 or less turns the failure off. n past the last allocation only counts
// (INT64_MAX: count without failing). Operator new is counted only where the host core serves it
// (not in address sanitizer builds).
SDK_API void FailAllocationAt(Int64 n, Bool onlyNullAnswers = false, Int64 minimumBytes = 0);
// The allocations counted since the last FailAllocationAt (or SetAllocationHook).
SDK_API Int64 CountedAllocations();

// Calls hook(n, bytes, context) at each allocation that FailAllocationAt counts (with
// onlyNullAnswers as there), n its number from this call on and bytes its size; the allocation
// finds no memory, recorded, when the hook answers true. What the hook allocates itself is neither
// counted nor failed. Replaces any FailAllocationAt; a null hook turns both off. For sweeps that
// fail every allocation of a command in turn, e.g. in a child process forked by the hook.
using AllocationHook = Bool (*)(Int64 n, std::size_t bytes, void* context);
SDK_API void SetAllocationHook(AllocationHook hook, void* context, Bool onlyNullAnswers = false);

// Makes the next `count` Neighbor::Init calls fail (as when memory runs out) after `skip`
// successful ones; 0 turns failures off.
SDK_API void FailNeighborInits(Int32 count, Int32 skip = 0);

} // namespace sdktest
