// Plug-in data made in the host core's memory, for the tests and the benchmarks (no test
// framework here).
#pragma once

#include "sdk/sdk.h"

#include <cstring>
#include <new>

namespace testsupport
{

// Plug-in data of type T made as the real generator's allocator makes it: core memory, zero-filled,
// freed by the host with CoreFree. Null when memory runs out.
template <typename T> NodeData* AllocInCoreMemory()
{
    void* memory = CoreAlloc(sizeof(T), SDK_SOURCE_LOCATION);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

} // namespace testsupport
