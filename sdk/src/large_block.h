// One block of flat storage for the geometry services (adjacency, ray collider).
#pragma once

#include <cstddef>

// One uninitialised block of memory for a flat structure. Blocks of 2 MB or more are aligned to
// 2 MB and asked for on huge pages where the system has them, and the last two freed are kept for
// the next structures of about their size: the Edge pipeline builds an adjacency several times per
// object, and fresh pages (faults and zeroing) otherwise cost more than building it. Small blocks
// come from malloc.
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
    std::size_t _size = 0; // the usable size of a big block; 0 for a small one
};
