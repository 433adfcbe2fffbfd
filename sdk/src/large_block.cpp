// Big blocks of memory for arrays, the geometry services and every large allocation of the
// process, kept for reuse after they are freed.
#include "large_block.h"

#include "sdk/basearray.h"
#include "sdk/testing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WL_ADDRESS_SANITIZER 1
#endif
// Under the address sanitizer every block goes back at once, so that the sanitizer sees each use.
#if defined(__linux__) && !defined(WL_ADDRESS_SANITIZER)
#define WL_KEEP_BIG_BLOCKS 1
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

// The test switch of FailAllocationAt: the allocation that fails (0: none), those counted, and
// whether operator new is left out.
std::atomic<Int64> g_failAt{0};
std::atomic<Int64> g_allocationsCounted{0};
std::atomic<bool> g_failOnlyNullAnswers{false};
std::atomic<std::size_t> g_failMinimumBytes{0};
// The hook of SetAllocationHook and its context, and whether it runs now (its own allocations are
// not counted).
std::atomic<sdktest::AllocationHook> g_allocationHook{nullptr};
void* g_allocationHookContext = nullptr;
std::atomic<bool> g_inAllocationHook{false};

// A test's stand-in for malloc and free of small array storage (sdktest::SetArrayMemoryCalls).
std::atomic<sdktest::ArrayAllocateCall> g_arrayAllocate{nullptr};
std::atomic<sdktest::ArrayReleaseCall> g_arrayRelease{nullptr};

#if defined(WL_KEEP_BIG_BLOCKS)

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
}

// What the pool keeps at most (an eighth of the memory, at least 1 GB); beyond it the longest kept
// blocks go back to the system.
std::size_t g_budgetOverride = 0;
std::size_t PoolBudget()
{
    static const std::size_t budget = []
    {
        std::size_t bytes = std::size_t(1) << 30;
        const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && pageSize > 0 && std::size_t(pages) / 8 > bytes / std::size_t(pageSize))
            bytes = std::size_t(pages) / 8 * std::size_t(pageSize);
        return bytes;
    }();
    return g_budgetOverride ? g_budgetOverride : budget;
}

// Freed memory, oldest first: 2 MB aligned runs of whole 2 MB pages. A fresh page costs a fault and
// zeroing (and far more under some virtual machines), more than building a million-polygon
// adjacency; a host core keeps its memory the same way. Kept pages serve any later request, of
// any size: a kept run that holds the request serves it from its start, and otherwise the kept
// runs are moved (their pages remapped, not copied) into the new block until it is covered, so
// only the rest of it is fresh. Plain arrays that are never destroyed, so that the kept memory
// stays reachable until the process ends. Any thread may allocate.
struct Spare
{
    char* data;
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

// Takes the first size bytes of entry i; what is left of it stays kept.
char* TakeFromSpare(std::size_t i, std::size_t size)
{
    char* data = g_pool[i].data;
    if (g_pool[i].size == size)
    {
        RemoveSpare(i);
        return data;
    }
    g_pool[i].data += size;
    g_pool[i].size -= size;
    g_pooled -= size;
    return data;
}

// size bytes of new address space, 2 MB aligned, asked for on huge pages when hugePages is set;
// its pages cost nothing until they are touched.
char* MapFresh(std::size_t size, Bool hugePages)
{
    void* raw = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~std::uintptr_t(HUGE_PAGE - 1);
    const std::uintptr_t end = start + size + HUGE_PAGE;
    if (aligned > start)
        munmap(raw, aligned - start);
    if (end > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    if (hugePages)
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE); // only advice
    return reinterpret_cast<char*>(aligned);
}

// The call that moves kept pages: mremap, or a test's stand-in (sdktest::SetBigBlockMoveCall).
sdktest::BigBlockMoveCall g_moveCall = nullptr;
Int32 g_failRefills = 0;

// Moves the size bytes at from to to (both 2 MB aligned), replacing what is mapped there; false
// when the kernel refuses, after which to may be unmapped (kernels before 6.17 unmap it first).
Bool MovePages(char* from, std::size_t size, char* to)
{
    if (g_moveCall)
        return g_moveCall(from, size, to) != MAP_FAILED;
    return mremap(from, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
}

// Maps [at, at + size) afresh over whatever is there, as MapFresh would; false when that fails, and
// then the range may be unmapped.
Bool MapFreshAt(char* at, std::size_t size, Bool hugePages)
{
    if (g_failRefills > 0)
    {
        --g_failRefills;
        munmap(at, size);
        return false;
    }
    if (mmap(at, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
        return false;
    if (hugePages)
        madvise(at, size, MADV_HUGEPAGE); // only advice
    return true;
}

// The blocks handed out by the global operator new, sorted by address, so that a delete without a
// size finds its block: an array in pages of its own (never through operator new). Big blocks are
// few, so inserting and removing by moving the later entries costs nothing next to the block.
struct LiveBlock
{
    std::uintptr_t address;
    std::size_t size;
};
std::mutex g_liveMutex;
LiveBlock* g_live = nullptr;
std::size_t g_liveCapacity = 0;
std::size_t g_liveCount = 0;

// The index of the first entry at or above address.
std::size_t LivePosition(std::uintptr_t address)
{
    return std::size_t(std::lower_bound(g_live, g_live + g_liveCount, address,
                                        [](const LiveBlock& b, std::uintptr_t a) { return b.address < a; }) -
                       g_live);
}

Bool RegisterLive(void* data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    if (g_liveCount == g_liveCapacity)
    {
        const std::size_t capacity = g_liveCapacity ? 2 * g_liveCapacity : 256;
        void* table = mmap(nullptr, capacity * sizeof(LiveBlock), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (table == MAP_FAILED)
            return false;
        if (g_live)
        {
            std::memcpy(table, g_live, g_liveCount * sizeof(LiveBlock));
            munmap(g_live, g_liveCapacity * sizeof(LiveBlock));
        }
        g_live = static_cast<LiveBlock*>(table);
        g_liveCapacity = capacity;
    }
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t at = LivePosition(address);
    std::memmove(g_live + at + 1, g_live + at, (g_liveCount - at) * sizeof(LiveBlock));
    g_live[at] = LiveBlock{address, size};
    ++g_liveCount;
    return true;
}

// Removes data from the table; false when operator new did not hand it out as a big block.
Bool UnregisterLive(void* data, std::size_t* size)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(data);
    std::lock_guard<std::mutex> lock(g_liveMutex);
    const std::size_t at = LivePosition(address);
    if (at == g_liveCount || g_live[at].address != address)
        return false;
    *size = g_live[at].size;
    std::memmove(g_live + at, g_live + at + 1, (g_liveCount - at - 1) * sizeof(LiveBlock));
    --g_liveCount;
    return true;
}

// Whether any page of the 2 MB page at data is in memory (true when the system cannot tell).
Bool HugePageWritten(char* data)
{
    static const std::size_t pageSize = std::size_t(sysconf(_SC_PAGE_SIZE));
    unsigned char pages[HUGE_PAGE / 4096];
    if (pageSize < 4096 || HUGE_PAGE % pageSize != 0 || mincore(data, HUGE_PAGE, pages) != 0)
        return true;
    for (std::size_t i = 0; i < HUGE_PAGE / pageSize; ++i)
        if (pages[i] & 1)
            return true;
    return false;
}

// Keeps the run [data, data + size) (whole 2 MB pages; nothing for size 0). At most the slots and
// the budget are kept; the oldest runs go first. g_poolMutex must be held.
void Keep(char* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::size_t budget = PoolBudget();
    if (size > budget)
    {
        munmap(data, size);
        return;
    }
    while (g_poolCount > 0 && (g_poolCount == POOL_SLOTS || g_pooled + size > budget))
    {
        munmap(g_pool[0].data, g_pool[0].size);
        RemoveSpare(0);
    }
    g_pool[g_poolCount++] = Spare{data, size};
    g_pooled += size;
}

#endif

} // namespace

#if defined(WL_KEEP_BIG_BLOCKS)

void* AcquireBigBlock(std::size_t bytes, Bool hugePages)
{
    if (bytes > std::size_t(-1) / 2)
    {
        RecordAllocationFailure();
        return nullptr;
    }
    const std::size_t size = Rounded(bytes > 0 ? bytes : 1);
    std::lock_guard<std::mutex> lock(g_poolMutex);
    // The smallest kept run that holds the whole request.
    std::size_t best = g_poolCount;
    for (std::size_t i = 0; i < g_poolCount; ++i)
        if (g_pool[i].size >= size && (best == g_poolCount || g_pool[i].size < g_pool[best].size))
            best = i;
    if (best < g_poolCount)
        return TakeFromSpare(best, size);
    // New address space, into which the kept runs move, largest first, until it is covered.
    char* data = MapFresh(size, hugePages);
    if (!data)
    {
        RecordAllocationFailure();
        return nullptr;
    }
    std::size_t filled = 0;
    while (filled < size && g_poolCount > 0)
    {
        std::size_t largest = 0;
        for (std::size_t i = 1; i < g_poolCount; ++i)
            if (g_pool[i].size > g_pool[largest].size)
                largest = i;
        const std::size_t move = std::min(g_pool[largest].size, size - filled);
        // One 2 MB page per call, in address order. A kept run may span several mappings (pages
        // of earlier moves, huge-page advice or not), and a call whose source does so fails on
        // kernels before 6.17 after unmapping its target, and may stop half-way on later ones.
        // Every mapping boundary the pool makes is 2 MB aligned, so a 2 MB page lies within one
        // mapping; the kernel joins the pages moved in turn from one mapping into one again.
        std::size_t moved = 0;
        while (moved < move && MovePages(g_pool[largest].data + moved, HUGE_PAGE, data + filled + moved))
            moved += HUGE_PAGE;
        if (moved > 0)
            TakeFromSpare(largest, moved);
        filled += moved;
        if (moved < move)
        {
            // The refused move may have unmapped its target: the rest is mapped again, fresh, and
            // the run stays kept. Where even that fails, the block never goes out with a hole.
            if (!MapFreshAt(data + filled, size - filled, hugePages))
            {
                munmap(data, size);
                RecordAllocationFailure();
                return nullptr;
            }
            break;
        }
    }
    return data;
}

void ReleaseBigBlock(void* data, std::size_t bytes)
{
    if (!data)
        return;
    const std::size_t size = Rounded(bytes > 0 ? bytes : 1);
    std::lock_guard<std::mutex> lock(g_poolMutex);
    // Only pages that were written are worth keeping: a block's untouched rest (room reserved
    // for the most it could need) would serve the next request with fresh pages all the same,
    // while seeming to hold them. It goes back at once, and the written runs are kept.
    char* const begin = static_cast<char*>(data);
    std::size_t runStart = 0;
    Bool runWritten = true;
    for (std::size_t at = 0; at <= size; at += HUGE_PAGE)
    {
        const Bool written = at < size && HugePageWritten(begin + at);
        if (at < size && written == runWritten)
            continue;
        if (runWritten)
            Keep(begin + runStart, at - runStart);
        else
            munmap(begin + runStart, at - runStart);
        runStart = at;
        runWritten = written;
    }
}

namespace
{

// The global operator new: big requests from the pool, the rest from malloc. Null when memory runs
// out (recorded).
void* NewMemory(std::size_t bytes)
{
    if (AllocationShallFail(false, bytes))
        return nullptr;
    if (bytes < HUGE_PAGE)
    {
        void* data = std::malloc(bytes > 0 ? bytes : 1);
        if (!data)
            RecordAllocationFailure();
        return data;
    }
    // Not on huge pages: texts and containers are written once in order, where a fresh huge page
    // only costs more (the kernel may have to compact memory for it), while the arrays of the
    // geometry are read all over.
    void* data = AcquireBigBlock(bytes, false);
    if (data && !RegisterLive(data, bytes))
    {
        ReleaseBigBlock(data, bytes);
        RecordAllocationFailure();
        return nullptr;
    }
    return data;
}

void* NewOrThrow(std::size_t bytes)
{
    for (;;)
    {
        if (void* data = NewMemory(bytes))
            return data;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void DeleteMemory(void* data) noexcept
{
    if (!data)
        return;
    // Big blocks are 2 MB aligned; a malloc block rarely is, and then the table tells.
    std::size_t size = 0;
    if ((reinterpret_cast<std::uintptr_t>(data) & (HUGE_PAGE - 1)) == 0 && UnregisterLive(data, &size))
        ReleaseBigBlock(data, size);
    else
        std::free(data);
}

} // namespace

// Every large allocation of the process goes through the pool, so that memory one phase frees
// (reading a mesh, the adjacency of an extraction) serves the next without fresh pages.
SDK_API void* operator new(std::size_t bytes)
{
    return NewOrThrow(bytes);
}
SDK_API void* operator new[](std::size_t bytes)
{
    return NewOrThrow(bytes);
}
// The nothrow forms try as the throwing ones do, the new-handler included, and answer null where
// those would throw.
SDK_API void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    try
    {
        return NewOrThrow(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
SDK_API void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept
{
    try
    {
        return NewOrThrow(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
SDK_API void operator delete(void* data) noexcept
{
    DeleteMemory(data);
}
SDK_API void operator delete[](void* data) noexcept
{
    DeleteMemory(data);
}
SDK_API void operator delete(void* data, std::size_t) noexcept
{
    DeleteMemory(data);
}
SDK_API void operator delete[](void* data, std::size_t) noexcept
{
    DeleteMemory(data);
}
SDK_API void operator delete(void* data, const std::nothrow_t&) noexcept
{
    DeleteMemory(data);
}
SDK_API void operator delete[](void* data, const std::nothrow_t&) noexcept
{
    DeleteMemory(data);
}

#else

void* AcquireBigBlock(std::size_t bytes, Bool)
{
    void* data = std::malloc(bytes > 0 ? bytes : 1);
    if (!data)
        RecordAllocationFailure();
    return data;
}

void ReleaseBigBlock(void* data, std::size_t)
{
    std::free(data);
}

#endif

bool AllocationShallFail(bool answersNull, std::size_t bytes)
{
    const Int64 failAt = g_failAt.load(std::memory_order_relaxed);
    if (failAt == 0 || (!answersNull && g_failOnlyNullAnswers.load(std::memory_order_relaxed)) ||
        bytes < g_failMinimumBytes.load(std::memory_order_relaxed) ||
        g_inAllocationHook.load(std::memory_order_relaxed))
        return false;
    const Int64 n = g_allocationsCounted.fetch_add(1, std::memory_order_relaxed) + 1;
    bool fail = n == failAt;
    if (const sdktest::AllocationHook hook = g_allocationHook.load(std::memory_order_relaxed); hook && !fail)
    {
        g_inAllocationHook.store(true, std::memory_order_relaxed);
        fail = hook(n, bytes, g_allocationHookContext);
        g_inAllocationHook.store(false, std::memory_order_relaxed);
    }
    if (fail)
        RecordAllocationFailure();
    return fail;
}

void* AllocateArrayMemory(std::size_t bytes)
{
    if (AllocationShallFail(true, bytes))
        return nullptr;
    if (bytes >= HUGE_PAGE)
        return AcquireBigBlock(bytes, true);
    const sdktest::ArrayAllocateCall allocate = g_arrayAllocate.load(std::memory_order_acquire);
    void* data = allocate ? allocate(bytes > 0 ? bytes : 1) : std::malloc(bytes > 0 ? bytes : 1);
    if (!data)
        RecordAllocationFailure();
    return data;
}

void FreeArrayMemory(void* memory, std::size_t bytes)
{
    if (bytes >= HUGE_PAGE)
        ReleaseBigBlock(memory, bytes);
    else if (const sdktest::ArrayReleaseCall release = g_arrayRelease.load(std::memory_order_acquire))
        release(memory, bytes);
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

namespace sdktest
{

void FailAllocationAt(Int64 n, Bool onlyNullAnswers, Int64 minimumBytes)
{
    g_failAt.store(0, std::memory_order_relaxed);
    g_allocationsCounted.store(0, std::memory_order_relaxed);
    g_failOnlyNullAnswers.store(onlyNullAnswers, std::memory_order_relaxed);
    g_failMinimumBytes.store(minimumBytes > 0 ? std::size_t(minimumBytes) : 0, std::memory_order_relaxed);
    g_failAt.store(n > 0 ? n : 0, std::memory_order_relaxed);
}

void SetAllocationHook(AllocationHook hook, void* context, Bool onlyNullAnswers)
{
    g_allocationHook.store(nullptr, std::memory_order_relaxed);
    g_allocationHookContext = context;
    FailAllocationAt(hook ? INT64_MAX : 0, onlyNullAnswers);
    g_allocationHook.store(hook, std::memory_order_relaxed);
}

Int64 CountedAllocations()
{
    return g_allocationsCounted.load(std::memory_order_relaxed);
}

Bool BigBlocksAreKept()
{
#if defined(WL_KEEP_BIG_BLOCKS)
    return true;
#else
    return false;
#endif
}

Int64 KeptBigBlockBytes()
{
#if defined(WL_KEEP_BIG_BLOCKS)
    std::lock_guard<std::mutex> lock(g_poolMutex);
    return Int64(g_pooled);
#else
    return 0;
#endif
}

void SetArrayMemoryCalls(ArrayAllocateCall allocate, ArrayReleaseCall release)
{
    g_arrayAllocate.store(allocate, std::memory_order_release);
    g_arrayRelease.store(release, std::memory_order_release);
}

void SetBigBlockMoveCall(BigBlockMoveCall call)
{
#if defined(WL_KEEP_BIG_BLOCKS)
    std::lock_guard<std::mutex> lock(g_poolMutex);
    g_moveCall = call;
#else
    (void)call;
#endif
}

void FailBigBlockRefills(Int32 count)
{
#if defined(WL_KEEP_BIG_BLOCKS)
    std::lock_guard<std::mutex> lock(g_poolMutex);
    g_failRefills = count > 0 ? count : 0;
#else
    (void)count;
#endif
}

void ReleaseKeptBigBlocks(Int64 budget)
{
#if defined(WL_KEEP_BIG_BLOCKS)
    std::lock_guard<std::mutex> lock(g_poolMutex);
    while (g_poolCount > 0)
    {
        munmap(g_pool[0].data, g_pool[0].size);
        RemoveSpare(0);
    }
    g_budgetOverride = budget > 0 ? std::size_t(budget) : 0;
#else
    (void)budget;
#endif
}

} // namespace sdktest
