// The pool of big blocks: memory one phase frees serves the next request of any size without fresh
// pages, for array storage and for the global operator new alike.
#include "sdk/basearray.h"
#include "sdk/system.h"
#include "sdk/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{

constexpr std::size_t MB = std::size_t(1) << 20;

// The bytes of [data, data + bytes) that are in memory now (whole pages; data page aligned).
std::size_t ResidentBytes(void* data, std::size_t bytes)
{
#if defined(__linux__)
    const std::size_t page = std::size_t(sysconf(_SC_PAGE_SIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (mincore(data, bytes, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char p : pages)
        resident += (p & 1) ? page : 0;
    return resident;
#else
    (void)data;
    (void)bytes;
    return 0;
#endif
}

// A block of array memory with every byte written; null when memory runs out.
void* Written(std::size_t bytes)
{
    void* data = AllocateArrayMemory(bytes);
    if (data)
        std::memset(data, 0x5a, bytes);
    return data;
}

class BigBlockPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sdktest::BigBlocksAreKept())
            GTEST_SKIP() << "freed blocks are not kept in this build";
        sdktest::ReleaseKeptBigBlocks();
    }
    void TearDown() override { sdktest::ReleaseKeptBigBlocks(); }
};

TEST_F(BigBlockPoolTest, FreedBlocksOfAnySizeMakeUpTheNextOne)
{
    // A first phase writes and frees three blocks (sizes round up to whole 2 MB pages).
    void* a = Written(6 * MB);
    void* b = Written(10 * MB);
    void* c = Written(3 * MB + 1000);
    ASSERT_TRUE(a && b && c);
    FreeArrayMemory(a, 6 * MB);
    FreeArrayMemory(b, 10 * MB);
    FreeArrayMemory(c, 3 * MB + 1000);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(20 * MB));

    // The next, bigger block is made of them: in memory before it is written.
    void* d = AllocateArrayMemory(20 * MB);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ResidentBytes(d, 20 * MB), 20 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), 0);
    std::memset(d, 1, 20 * MB);
    FreeArrayMemory(d, 20 * MB);

    // Bigger than all that is kept: the kept pages first, only the rest is fresh.
    void* e = AllocateArrayMemory(30 * MB);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ResidentBytes(e, 20 * MB), 20 * MB);
    EXPECT_EQ(ResidentBytes(static_cast<char*>(e) + 20 * MB, 10 * MB), 0u);
    std::memset(e, 2, 30 * MB);
    FreeArrayMemory(e, 30 * MB);

    // Smaller: the start of a kept block serves, its rest stays kept.
    void* f = AllocateArrayMemory(8 * MB);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ResidentBytes(f, 8 * MB), 8 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(22 * MB));
    FreeArrayMemory(f, 8 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(30 * MB));
}

TEST_F(BigBlockPoolTest, TheGlobalOperatorNewKeepsBigBlocksToo)
{
    char* big = new char[12 * MB];
    std::memset(big, 3, 12 * MB);
    delete[] big;
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(12 * MB));
    // Containers of the host reuse what arrays freed, and the other way round.
    std::vector<double> values(12 * MB / sizeof(double));
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), 0);
    values = std::vector<double>();
    void* array = AllocateArrayMemory(12 * MB);
    EXPECT_EQ(ResidentBytes(array, 12 * MB), 12 * MB);
    FreeArrayMemory(array, 12 * MB);

    // A delete without a size, nothrow forms, and small blocks, which stay with malloc.
    void* unsized = ::operator new(5 * MB);
    ::operator delete(unsized);
    char* nothrow = new (std::nothrow) char[4 * MB];
    ASSERT_NE(nothrow, nullptr);
    ::operator delete[](nothrow, std::nothrow);
    const Int64 kept = sdktest::KeptBigBlockBytes();
    delete[] new char[1000];
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), kept);
}

TEST_F(BigBlockPoolTest, ManyLiveBlocksAndTheBudget)
{
    sdktest::ReleaseKeptBigBlocks(Int64(16 * MB));
    // Hundreds of live blocks (one byte written in each), freed in a mixed order.
    std::vector<char*> blocks;
    for (Int32 i = 0; i < 300; ++i)
    {
        blocks.push_back(new char[2 * MB]);
        blocks.back()[MB] = 1;
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        delete[] blocks[i];
    for (std::size_t i = blocks.size() - 1; i < blocks.size(); i -= 2)
        delete[] blocks[i];
    // Only the newest freed blocks within the budget are kept; one beyond it is not kept at all.
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(16 * MB));
    void* beyond = Written(40 * MB);
    ASSERT_NE(beyond, nullptr);
    FreeArrayMemory(beyond, 40 * MB);
    EXPECT_LE(sdktest::KeptBigBlockBytes(), Int64(16 * MB));
}

// Room a block reserved but never wrote is not kept: it would serve the next request with fresh
// pages while seeming to hold them. The written pages are kept, in the runs they form.
TEST_F(BigBlockPoolTest, OnlyWrittenPagesAreKept)
{
    char* block = static_cast<char*>(AllocateArrayMemory(40 * MB));
    ASSERT_NE(block, nullptr);
    // Written: the first 6 MB, one byte at 20 MB (its 2 MB page), 30 to 32 MB; the rest never.
    std::memset(block, 1, 6 * MB);
    block[20 * MB + 100] = 1;
    std::memset(block + 30 * MB, 1, 2 * MB);
    FreeArrayMemory(block, 40 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(10 * MB));

    // A request of all that is kept is in memory before it is written.
    void* next = AllocateArrayMemory(10 * MB);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ResidentBytes(next, 10 * MB), 10 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), 0);
    FreeArrayMemory(next, 10 * MB);

    // Nothing written: nothing kept.
    FreeArrayMemory(AllocateArrayMemory(16 * MB), 16 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(10 * MB));
}

#if defined(__linux__)

// The end of the mapping that holds at, from /proc/self/maps; 0 when none does.
std::uintptr_t MappingEnd(const void* at)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(at);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        std::uintptr_t start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2 && start <= address &&
            address < end)
            return end;
    }
    return 0;
}

// Whether every page of [data, data + bytes) is mapped (mincore fails on a hole).
bool Mapped(void* data, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGE_SIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    return mincore(data, bytes, pages.data()) == 0;
}

struct Block
{
    void* data;
    std::size_t bytes;
};

// Every block is mapped throughout, and every byte of each holds its own value once all are
// written (so blocks neither have holes nor overlap).
void ExpectWholeBlocks(const std::vector<Block>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        ASSERT_TRUE(Mapped(blocks[i].data, blocks[i].bytes)) << "block " << i << " has a hole";
        std::memset(blocks[i].data, int(i + 1), blocks[i].bytes);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        const char* begin = static_cast<const char*>(blocks[i].data);
        const char* wrong =
            std::find_if(begin, begin + blocks[i].bytes, [i](char c) { return c != char(i + 1); });
        EXPECT_EQ(wrong - begin, std::ptrdiff_t(blocks[i].bytes)) << "block " << i;
    }
}

// Leaves the pool holding an 8 MB run that spans two mappings (two blocks moved side by side into
// a third, written, freed) and a 2 MB run, 10 MB in all; the pool must be empty before.
void KeepRunOverTwoMappings()
{
    void* a = Written(4 * MB);
    void* b = Written(4 * MB);
    ASSERT_TRUE(a && b);
    FreeArrayMemory(a, 4 * MB);
    FreeArrayMemory(b, 4 * MB);
    char* both = static_cast<char*>(Written(8 * MB));
    ASSERT_NE(both, nullptr);
    ASSERT_LT(MappingEnd(both), reinterpret_cast<std::uintptr_t>(both + 8 * MB)) << "one mapping";
    void* small = Written(2 * MB);
    ASSERT_NE(small, nullptr);
    FreeArrayMemory(both, 8 * MB);
    FreeArrayMemory(small, 2 * MB);
    ASSERT_EQ(sdktest::KeptBigBlockBytes(), Int64(10 * MB));
}

// The pool's move call as kernels before 6.17 make it: the target is unmapped first, then a source
// that spans more than one mapping is refused (EFAULT). Call refuseCall is refused as asked.
enum class Refusal
{
    None,
    UnmapThenFault, // as the multi-mapping refusal
    Untouched,      // refused before anything is done (ENOMEM)
};
struct FakeKernel
{
    Int32 calls = 0;
    Int32 spanning = 0; // moves asked for whose source spans more than one mapping
    Int32 refuseCall = -1;
    Refusal refusal = Refusal::None;
};
FakeKernel g_kernel;

void* OldKernelMove(void* from, std::size_t bytes, void* to)
{
    const Int32 call = g_kernel.calls++;
    const bool refused = call == g_kernel.refuseCall;
    if (refused && g_kernel.refusal == Refusal::Untouched)
    {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    munmap(to, bytes);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(from), end = MappingEnd(from);
    const bool spans = end == 0 || end - start < bytes;
    g_kernel.spanning += spans ? 1 : 0;
    if (spans || refused)
    {
        errno = EFAULT;
        return MAP_FAILED;
    }
    return mremap(from, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, to);
}

class OldKernelPoolTest : public BigBlockPoolTest
{
protected:
    void SetUp() override
    {
        BigBlockPoolTest::SetUp();
        if (IsSkipped())
            return;
        g_kernel = FakeKernel();
        sdktest::SetBigBlockMoveCall(OldKernelMove);
    }
    void TearDown() override
    {
        sdktest::SetBigBlockMoveCall(nullptr);
        sdktest::FailBigBlockRefills(0);
        BigBlockPoolTest::TearDown();
    }
};

// A block made of kept runs over several mappings is whole on old kernels: no move spans two.
TEST_F(OldKernelPoolTest, NoMoveSpansTwoMappings)
{
    KeepRunOverTwoMappings();
    g_kernel = FakeKernel();
    void* block = AllocateArrayMemory(14 * MB);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_kernel.spanning, 0);
    EXPECT_EQ(g_kernel.calls, 5) << "one call per 2 MB page moved";
    // The kernel joins the pages moved from one mapping (the first 4 MB) into one mapping again.
    EXPECT_EQ(MappingEnd(block), reinterpret_cast<std::uintptr_t>(block) + 4 * MB);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), 0);
    EXPECT_EQ(ResidentBytes(block, 10 * MB), 10 * MB) << "the kept pages are in it";
    ExpectWholeBlocks({{block, 14 * MB}});
    FreeArrayMemory(block, 14 * MB);
}

// A refused move of any kind leaves a whole block (the rest fresh) and the unmoved pages kept, or,
// where the rest cannot be mapped again, no block at all (a recorded failure). The next request
// moves what is left.
TEST_F(OldKernelPoolTest, EveryRefusedMoveLeavesWholeBlocks)
{
    struct Case
    {
        const char* what;
        Int32 refuseCall; // the moves: the 8 MB run's four pages (calls 0-3), then the 2 MB run (4)
        Refusal refusal;
        bool refillFails;
    };
    const Case cases[] = {
        {"first page of a run, the request's first move", 0, Refusal::UnmapThenFault, false},
        {"a middle page", 1, Refusal::UnmapThenFault, false},
        {"the last page of a run", 3, Refusal::UnmapThenFault, false},
        {"a whole run of one page, after another run moved", 4, Refusal::UnmapThenFault, false},
        {"first page, target untouched", 0, Refusal::Untouched, false},
        {"the last page of a run, target untouched", 3, Refusal::Untouched, false},
        {"a whole run, target untouched", 4, Refusal::Untouched, false},
        {"a middle page, and the rest cannot be mapped again", 2, Refusal::UnmapThenFault, true},
        {"first page, target untouched, and the rest cannot be mapped again", 0, Refusal::Untouched, true},
        {"a whole run, and the rest cannot be mapped again", 4, Refusal::UnmapThenFault, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sdktest::ReleaseKeptBigBlocks();
        KeepRunOverTwoMappings();
        g_kernel = FakeKernel();
        g_kernel.refuseCall = c.refuseCall;
        g_kernel.refusal = c.refusal;
        sdktest::FailBigBlockRefills(c.refillFails ? 1 : 0);
        const Int64 failures = GetAllocationFailureCount();

        void* first = AllocateArrayMemory(14 * MB);
        EXPECT_EQ(g_kernel.calls, c.refuseCall + 1);
        // The pages moved before the refusal left the pool; a failed block gave them back.
        EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(10 * MB - c.refuseCall * 2 * MB));
        EXPECT_EQ(first == nullptr, c.refillFails);
        EXPECT_EQ(GetAllocationFailureCount(), failures + (c.refillFails ? 1 : 0));

        void* next = AllocateArrayMemory(12 * MB);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(sdktest::KeptBigBlockBytes(), 0);
        EXPECT_EQ(g_kernel.spanning, 0);
        std::vector<Block> blocks = {{next, 12 * MB}};
        if (first)
            blocks.push_back({first, 14 * MB});
        ASSERT_NO_FATAL_FAILURE(ExpectWholeBlocks(blocks));
        FreeArrayMemory(first, 14 * MB);
        FreeArrayMemory(next, 12 * MB);
        EXPECT_EQ(sdktest::KeptBigBlockBytes(), Int64(first ? 26 * MB : 12 * MB));
    }
}

// The same moves with the real mremap in a process where a preloaded library makes it behave as on
// kernels before 6.17. Runs only as the child of the test below.
TEST_F(BigBlockPoolTest, MovesUnderPreloadedOldKernelMremap)
{
    if (!std::getenv("WIRELOOM_OLD_KERNEL_CHILD"))
        GTEST_SKIP() << "runs in a child process under the preloaded mremap";
    const long* calls = static_cast<const long*>(dlsym(RTLD_DEFAULT, "wireloom_old_kernel_mremap_calls"));
    const long* refusals =
        static_cast<const long*>(dlsym(RTLD_DEFAULT, "wireloom_old_kernel_mremap_refusals"));
    ASSERT_TRUE(calls && refusals) << "the old-kernel mremap is not preloaded";
    KeepRunOverTwoMappings();
    const long before = *calls;
    void* block = AllocateArrayMemory(14 * MB);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(*calls - before, 5);
    EXPECT_EQ(*refusals, 0);
    EXPECT_EQ(sdktest::KeptBigBlockBytes(), 0);
    ExpectWholeBlocks({{block, 14 * MB}});
    FreeArrayMemory(block, 14 * MB);
}

// Re-runs the test above in a child process with the old-kernel mremap preloaded: it must exit
// cleanly and pass, not end by a signal on a hole.
TEST_F(BigBlockPoolTest, OldKernelMremapPreloadedRunsClean)
{
#if !defined(WIRELOOM_OLD_KERNEL_MREMAP)
    GTEST_SKIP() << "the preloaded mremap is built only without sanitizers";
#else
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "LD_PRELOAD=", 11) != 0)
            environment.push_back(*entry);
    environment.push_back(std::string("LD_PRELOAD=") + WIRELOOM_OLD_KERNEL_MREMAP);
    environment.push_back("WIRELOOM_OLD_KERNEL_CHILD=1");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=BigBlockPoolTest.MovesUnderPreloadedOldKernelMremap";
    char* argv[] = {program, filter, nullptr};

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        execve(program, argv, envp.data());
        _exit(127);
    }
    ASSERT_GT(child, 0);
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(got));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "\n"
                                   << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
#endif
}

#endif

} // namespace
