// Big blocks of memory for arrays and the geometry services, kept for reuse after they are freed.
#include "large_block.h"

#include "sdk/basearray.h"

#include <cstdlib>
#include <mutex>
#include <vector>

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
// memory the same way. Any thread may allocate.
struct Spare
{
    void* data;
    std::size_t size;
};
std::mutex g_poolMutex;
std::vector<Spare> g_pool;
std::size_t g_pooled = 0;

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
        std::size_t best = g_pool.size();
        for (std::size_t i = 0; i < g_pool.size(); ++i)
            if (g_pool[i].size >= size && g_pool[i].size / 2 <= size &&
                (best == g_pool.size() || g_pool[i].size < g_pool[best].size))
                best = i;
        if (best < g_pool.size())
        {
            void* data = g_pool[best].data;
            g_pooled -= g_pool[best].size;
            g_pool.erase(g_pool.begin() + std::ptrdiff_t(best));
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
    std::vector<void*> freed;
    {
        std::lock_guard<std::mutex> lock(g_poolMutex);
        try
        {
            g_pool.push_back({data, size});
            g_pooled += size;
        }
        catch (const std::bad_alloc&)
        {
            freed.push_back(data);
        }
        std::size_t drop = 0;
        while (g_pooled > PoolBudget() && drop < g_pool.size())
            g_pooled -= g_pool[drop++].size;
        for (std::size_t i = 0; i < drop; ++i)
            freed.push_back(g_pool[i].data);
        g_pool.erase(g_pool.begin(), g_pool.begin() + std::ptrdiff_t(drop));
    }
    for (void* block : freed)
        std::free(block);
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
