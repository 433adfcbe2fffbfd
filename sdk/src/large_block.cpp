// Big blocks of memory for arrays and the geometry services, kept for reuse after they are freed.
#include "large_block.h"

#include "sdk/basearray.h"

#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
// What the pool keeps at most (an eighth of the memory, at least 1 GB); beyond it the longest kept
// blocks go back to the system.
std::size_t PoolBudget()
{
    static const std::size_t budget = []
    {
        std::size_t bytes = std::size_t(1) << 30;
#if defined(__linux__)
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && pageSize > 0 && std::size_t(pages) / 8 > bytes / std::size_t(pageSize))
            bytes = std::size_t(pages) / 8 * std::size_t(pageSize);
#endif
        return bytes;
    }();
    return budget;
}

// Freed big blocks, oldest first. Fresh pages cost a fault and zeroing each (and far more under
// some virtual machines), more than building a million-polygon adjacency; a host core keeps its
// memory the same way. Any thread may allocate. A plain array, never destroyed, so that the kept
// blocks stay reachable until the process ends.
struct Spare
{
    void* data;
    std::size_t size;
};
constexpr std::size_t POOL_SLOTS = 64;
std::mutex g_poolMutex;
Spare g_pool[POOL_SLOTS];
std::size_t g_poolCount = 0;
std::size_t g_pooled = 0;

// Removes entry i of the pool, keeping the order of the others.
void RemoveSpare(std::size_t i)
{
    g_pooled -= g_pool[i].size;
    for (std::size_t k = i + 1; k < g_poolCount; ++k)
        g_pool[k - 1] = g_pool[k];
    --g_poolCount;
}

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

} // namespace

void* AcquireBigBlock(std::size_t bytes)
{
    const std::size_t size = Rounded(bytes);
    {
        // The smallest kept block that fits without holding on to much more than is needed.
        std::lock_guard<std::mutex> lock(g_poolMutex);
        std::size_t best = g_poolCount;
        for (std::size_t i = 0; i < g_poolCount; ++i)
            if (g_pool[i].size >= size && g_pool[i].size / 2 <= size &&
                (best == g_poolCount || g_pool[i].size < g_pool[best].size))
                best = i;
        if (best < g_poolCount)
        {
            void* data = g_pool[best].data;
            RemoveSpare(best);
            return data;
        }
    }
    void* data = std::aligned_alloc(HUGE_PAGE, size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (data)
        madvise(data, size, MADV_HUGEPAGE); // only advice: without huge pages nothing changes
#endif
    return data;
}

void ReleaseBigBlock(void* data, std::size_t bytes)
{
    if (!data)
        return;
    const std::size_t size = Rounded(bytes);
    // At most the slots and the budget are kept; the oldest blocks go first.
    void* freed[POOL_SLOTS + 1];
    std::size_t freedCount = 0;
    {
        std::lock_guard<std::mutex> lock(g_poolMutex);
        if (size > PoolBudget())
            freed[freedCount++] = data;
        else
        {
            while (g_poolCount > 0 && (g_poolCount == POOL_SLOTS || g_pooled + size > PoolBudget()))
            {
                freed[freedCount++] = g_pool[0].data;
                RemoveSpare(0);
            }
            g_pool[g_poolCount++] = Spare{data, size};
            g_pooled += size;
        }
    }
    for (std::size_t i = 0; i < freedCount; ++i)
        std::free(freed[i]);
}

void* AllocateArrayMemory(std::size_t bytes)
{
    if (bytes >= HUGE_PAGE)
        return AcquireBigBlock(bytes);
    return std::malloc(bytes > 0 ? bytes : 1);
}

void FreeArrayMemory(void* memory, std::size_t bytes)
{
    if (bytes >= HUGE_PAGE)
        ReleaseBigBlock(memory, bytes);
    else
        std::free(memory);
}

bool LargeBlock::Allocate(std::size_t bytes)
{
    Free();
    _data = AllocateArrayMemory(bytes);
    _size = bytes;
    return _data != nullptr;
}

void LargeBlock::Free()
{
    FreeArrayMemory(_data, _size);
    _data = nullptr;
    _size = 0;
}
