// Big blocks of memory, kept for reuse after they are freed.
#pragma once

#include <cstddef>

// A block of at least bytes bytes, 2 MB aligned, made of kept memory as far as there is any, else
// new memory (asked for on huge pages where the system has them when hugePages is set); its
// content is undefined.
// Null when memory runs out. Give it back with ReleaseBigBlock and the same bytes; it is kept for
// the next request (up to a budget). The global operator new serves requests of 2 MB and more
// here as well.
void* AcquireBigBlock(std::size_t bytes, bool hugePages);
void ReleaseBigBlock(void* data, std::size_t bytes);

// Counts one allocation that found no memory in the host core's record (GetAllocationFailureCount).
void RecordAllocationFailure();

// Whether the allocation about to be made is the one a test asked to fail
// (sdktest::FailAllocationAt); when so, it is recorded as run out of memory. Every allocator of
// the host core asks first with the bytes asked for, answersNull telling whether it answers null
// (array storage, CoreAlloc) rather than throwing (operator new); costs one load while no failure
// is asked for.
bool AllocationShallFail(bool answersNull, std::size_t bytes);

// One uninitialised block of memory for a flat structure (adjacency, ray collider); blocks of 2 MB
// or more come from the big-block pool, smaller ones from malloc.
class LargeBlock
{
public:
    LargeBlock() = default;
    ~LargeBlock() { Free(); }
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    // Replaces the block with one of at least bytes bytes; false (empty) when memory runs out.
    bool Allocate(std::size_t bytes);
    void Free();
    void* Data() const { return _data; }

private:
    void* _data = nullptr;
    std::size_t _size = 0;
};
