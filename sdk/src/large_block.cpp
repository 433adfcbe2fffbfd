// Flat storage of the geometry services.
#include "large_block.h"

#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

// Big blocks kept after they were freed (an adjacency and a ray collider may alternate); any
// thread may build a structure.
struct Spare
{
    void* data = nullptr;
    std::size_t size = 0;
};
constexpr int SPARES = 2;
std::mutex g_spareMutex;
Spare g_spares[SPARES];

} // namespace

bool LargeBlock::Allocate(std::size_t bytes)
{
    Free();
    if (bytes < HUGE_PAGE)
    {
        _data = std::malloc(bytes > 0 ? bytes : 1);
        return _data != nullptr;
    }
    const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    {
        // The smallest spare that fits without holding on to much more than is needed.
        std::lock_guard<std::mutex> lock(g_spareMutex);
        Spare* best = nullptr;
        for (Spare& spare : g_spares)
            if (spare.data && spare.size >= rounded && spare.size / 2 <= rounded &&
                (!best || spare.size < best->size))
                best = &spare;
        if (best)
        {
            _data = best->data;
            _size = best->size;
            *best = Spare();
            return true;
        }
    }
    _data = std::aligned_alloc(HUGE_PAGE, rounded);
    if (!_data)
        return false;
    _size = rounded;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(_data, rounded, MADV_HUGEPAGE); // only advice: without huge pages nothing changes
#endif
    return true;
}

void LargeBlock::Free()
{
    if (_data && _size > 0)
    {
        // Keep it in place of an empty or the smallest spare; what is displaced is freed.
        std::lock_guard<std::mutex> lock(g_spareMutex);
        Spare* slot = &g_spares[0];
        for (Spare& spare : g_spares)
            if (!spare.data || (slot->data && spare.size < slot->size))
                slot = &spare;
        if (!slot->data || slot->size < _size)
        {
            std::swap(_data, slot->data);
            std::swap(_size, slot->size);
        }
    }
    std::free(_data);
    _data = nullptr;
    _size = 0;
}
