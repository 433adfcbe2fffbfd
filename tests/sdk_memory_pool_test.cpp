// The pool of big blocks: memory one phase frees serves the next request of any size without fresh
// pages, for array storage and for the global operator new alike.
#include "sdk/basearray.h"
#include "sdk/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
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

    static void* Written(std::size_t bytes)
    {
        void* data = AllocateArrayMemory(bytes);
        if (data)
            std::memset(data, 0x5a, bytes);
        return data;
    }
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

} // namespace
