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

// The one big block kept after it was freed; any thread may build a structure.
std::mutex g_spareMutex;
void* g_spare = nullptr;
std::size_t g_spareSize = 0;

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
        // Reuse the spare when it fits without holding on to much more than is needed.
        std::lock_guard<std::mutex> lock(g_spareMutex);
        if (g_spare && g_spareSize >= rounded && g_spareSize / 2 <= rounded)
        {
            _data = g_spare;
            _size = g_spareSize;
            g_spare = nullptr;
            g_spareSize = 0;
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
        std::lock_guard<std::mutex> lock(g_spareMutex);
        std::swap(_data, g_spare);
        std::swap(_size, g_spareSize);
    }
    std::free(_data);
    _data = nullptr;
    _size = 0;
}
