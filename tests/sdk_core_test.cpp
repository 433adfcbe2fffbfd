/*
 * Tests core SDK pieces outside the scene: matrix inversion, filename joining, float formatting,
 * array growth and bounds, the linear congruential Random, platform and timer queries, and console
 * capture. It also tests the sdktest hooks that inject allocation failures and count them. The
 * allocation tests depend on sdktest::BigBlocksAreKept, which tells whether the SDK's own
 * allocator is serving requests. When it is not, as under the sanitizer, those tests skip or
 * expect a different sequence of calls.
 */
#include "test_support.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

TEST(SdkMatrix, InverseUndoesTheTransform)
{
    // m moves, rotates about y and scales unevenly. Applying ~m to m*p must give back p to within
    // 1e-12.
    const Matrix m = MatrixMove(Vector(3, -2, 5)) * MatrixRotY(0.7) * MatrixScale(Vector(2, 3, 0.5));
    const Vector p(1.5, -4, 2);
    const Vector back = ~m * (m * p);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    EXPECT_NEAR(back.z, p.z, 1e-12);
}

TEST(SdkMatrix, SingularInverseIsIdentity)
{
    // A zero y scale makes the matrix singular. ~ then returns the identity instead of dividing by
    // a zero determinant.
    const Matrix flat = MatrixMove(Vector(1, 2, 3)) * MatrixScale(Vector(1, 0, 1));
    EXPECT_EQ(~flat, Matrix());
}

TEST(SdkString, FilenameJoinsWithOneSeparator)
{
    EXPECT_EQ((Filename("/a/b") + "res" + "Icons" + "x.png").GetString(), String("/a/b/res/Icons/x.png"));
    // A trailing separator is not doubled, and an empty Filename adds no leading one.
    EXPECT_EQ((Filename("/a/b/") + "res").GetString(), String("/a/b/res"));
    EXPECT_EQ((Filename() + "res").GetString(), String("res"));
}

TEST(SdkString, FloatToText)
{
    struct Case
    {
        Float value;
        Int32 before, after;
        bool exponent;
        const char* text;
    };
    // Together these cases show the formatting rules. A negative after allows up to that many
    // decimals with trailing zeros dropped but keeps one (1.0, 1.25, 0.667). A positive after
    // fixes the count (1.00). Zero rounds -3.5 away from zero to -4. before 3 pads 7.0 to three
    // places before the point with the fill character. exponent gives 1.25e+01.
    const Case cases[] = {
        {1.0, -1, -3, false, "1.0"},     {1.25, -1, -3, false, "1.25"}, {2.0 / 3.0, -1, -3, false, "0.667"},
        {1.0, -1, 2, false, "1.00"},     {-3.5, -1, 0, false, "-4"},    {7.0, 3, 1, false, "  7.0"},
        {12.5, -1, 2, true, "1.25e+01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String::FloatToString(c.value, c.before, c.after, c.exponent, ' ').GetStdString(), c.text)
            << c.value;
    EXPECT_EQ(String::FloatToString(std::nan(""), -1, -3).GetStdString(), "nan");
}

TEST(SdkArray, GrowsGeometrically)
{
    BaseArray<Int32> values;
    Int reallocations = 0;
    Int capacity = values.GetCapacityCount();
    for (Int32 i = 0; i < 100000; ++i)
    {
        // Append returns null when it cannot grow, so every step is checked.
        ASSERT_NE(values.Append(i), nullptr);
        if (values.GetCapacityCount() != capacity)
        {
            ++reallocations;
            capacity = values.GetCapacityCount();
        }
    }
    // Growing 100000 elements by doubling would need about 17 reallocations, so a limit of 40
    // rules out linear growth.
    EXPECT_LT(reallocations, 40);
    EXPECT_EQ(values[99999], 99999);
    EXPECT_TRUE(values.Erase(0, 10));
    EXPECT_EQ(values[0], 10);
    // Erase starting at the count is out of range, and Insert at count+1, one beyond the end,
    // returns null.
    EXPECT_FALSE(values.Erase(values.GetCount(), 1));
    EXPECT_EQ(values.Insert(values.GetCount() + 1, 5), nullptr);
}

TEST(SdkRandom, ClassicSequence)
{
    Random random;
    random.Init(12345);
    // state' = ((state + 1) * 69069) mod 2^31
    Int64 state = 12345;
    for (int i = 0; i < 5; ++i)
    {
        // Starting from 12345: (12346*69069) mod 2^31 = 852725874, and scaling by 1/2^31 gives
        // about 0.397 as the first Get01.
        state = ((state + 1) * 69069) % 2147483648LL;
        EXPECT_DOUBLE_EQ(random.Get01(), Float(state) * 4.656612870908988e-10);
    }
    // Seeds near the top of the range wrap instead of overflowing.
    random.Init(0x7fffffff);
    const Float value = random.Get01();
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);
}

TEST(SdkSystem, ReportsNeitherWindowsNorMac)
{
    EXPECT_NE(GeGetCurrentOS(), OPERATINGSYSTEM::WIN);
    EXPECT_NE(GeGetCurrentOS(), OPERATINGSYSTEM::OSX);
}

TEST(SdkSystem, TimerCanBeFixed)
{
    // The override fixes GeGetTimer to the given value, and -1 returns it to the real clock.
    sdktest::SetTimerOverride(123456);
    EXPECT_EQ(GeGetTimer(), 123456);
    sdktest::SetTimerOverride(-1);
    EXPECT_GE(GeGetTimer(), 0);
}

TEST(SdkSystem, ConsoleLinesKeepTheirSource)
{
    ClearConsoleLines();
    APPLICATION_OUTPUT(String("hello"));
    ASSERT_EQ(GetConsoleLines().size(), 1u);
    EXPECT_EQ(GetConsoleLines()[0].text, String("hello"));
    // The macro records its call site, so the captured file name ends in this test's file.
    EXPECT_NE(GetConsoleLines()[0].file.GetStdString().find("sdk_core_test.cpp"), std::string::npos);
    ClearConsoleLines();
}

TEST(SdkSystem, AllocationFailuresCanBeInjected)
{
    const Int64 failuresBefore = GetAllocationFailureCount();
    // With these arguments the first call passes, the second answers null and the third passes
    // again, as the expectations below require.
    sdktest::FailAllocations(1, 1);
    void* first = CoreAlloc(16, SDK_SOURCE_LOCATION);
    void* second = CoreAlloc(16, SDK_SOURCE_LOCATION);
    void* third = CoreAlloc(16, SDK_SOURCE_LOCATION);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    // The core records the failure, as it would one of the system's.
    EXPECT_EQ(GetAllocationFailureCount(), failuresBefore + 1);
    CoreFree(first);
    CoreFree(third);
    // FailAllocations(0) switches injection off so later tests allocate normally.
    sdktest::FailAllocations(0);
}

// An allocation hook sees each counted allocation in turn with its size and fails those it answers
// true for, recorded as any failure; what the hook allocates itself is neither counted nor failed.
// Operator new is seen where the host core serves it (not under the address sanitizer), and not
// when only the allocations that answer null are asked for.
TEST(SdkSystem, AnAllocationHookSeesEachAllocationAndFailsThoseItChooses)
{
    using Calls = std::vector<std::pair<Int64, std::size_t>>;
    // The hook records each counted allocation's number and size and fails only the second. The
    // captureless lambda converts to the hook's function pointer, and the calls vector arrives
    // through context.
    const sdktest::AllocationHook hook = [](Int64 n, std::size_t bytes, void* context) -> Bool
    {
        static_cast<Calls*>(context)->emplace_back(n, bytes); // grows by allocating
        return n == 2;
    };
    for (const bool onlyNullAnswers : {false, true})
    {
        SCOPED_TRACE(onlyNullAnswers ? "only null answers" : "every allocation");
        // new char[24] is counted only when the SDK serves operator new and every allocation is
        // reported. Otherwise the 32-byte CoreAlloc becomes the second counted call and is the one
        // that fails.
        const bool newIsSeen = sdktest::BigBlocksAreKept() && !onlyNullAnswers;
        Calls calls;
        const Int64 failuresBefore = GetAllocationFailureCount();
        sdktest::SetAllocationHook(hook, &calls, onlyNullAnswers);
        void* first = CoreAlloc(16, SDK_SOURCE_LOCATION);
        std::unique_ptr<char[]> made;
        bool threw = false;
        try
        {
            made.reset(new char[24]);
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }
        void* third = CoreAlloc(32, SDK_SOURCE_LOCATION);
        // The count is read before the hook is removed, because removing it also ends the counting
        // the test wants to compare with calls.size().
        const Int64 counted = sdktest::CountedAllocations();
        sdktest::SetAllocationHook(nullptr, nullptr);
        // Once the hook is cleared, allocations are neither recorded nor failed.
        void* unseen = CoreAlloc(8, SDK_SOURCE_LOCATION);

        EXPECT_NE(first, nullptr);
        EXPECT_NE(unseen, nullptr);
        if (newIsSeen)
        {
            EXPECT_TRUE(threw);
            EXPECT_NE(third, nullptr);
            EXPECT_EQ(calls, (Calls{{1, 16}, {2, 24}, {3, 32}}));
        }
        else
        {
            EXPECT_FALSE(threw);
            EXPECT_EQ(third, nullptr);
            EXPECT_EQ(calls, (Calls{{1, 16}, {2, 32}}));
        }
        EXPECT_EQ(counted, Int64(calls.size()));
        // Exactly one allocation fails in either mode, whether it was new throwing bad_alloc or
        // CoreAlloc answering null.
        EXPECT_EQ(GetAllocationFailureCount(), failuresBefore + 1);
        CoreFree(first);
        CoreFree(third);
        CoreFree(unseen);
    }
}

namespace
{
// The handler below must be captureless to convert to std::new_handler, so it counts its calls in
// this namespace-scope variable.
Int32 g_newHandlerCalls = 0;
} // namespace

// Address space no machine has: every allocator must give up on it.
constexpr std::size_t kImpossibleBytes = std::size_t(1) << 60;

TEST(SdkSystem, FailedArrayAndBigBlockAllocationsAreRecorded)
{
    // The sanitizer's allocator reports such a request instead of answering null.
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "the SDK's own allocator is not in use";
    const Int64 before = GetAllocationFailureCount();
    EXPECT_EQ(AllocateArrayMemory(kImpossibleBytes), nullptr);
    EXPECT_EQ(GetAllocationFailureCount(), before + 1);
    BaseArray<Int64> array;
    // 2^60/8 = 2^57 Int64 elements. EnsureCapacity reports the failure as false and adds a second
    // recorded failure.
    EXPECT_FALSE(array.EnsureCapacity(Int(kImpossibleBytes / sizeof(Int64))));
    EXPECT_EQ(GetAllocationFailureCount(), before + 2);
}

TEST(SdkSystem, NothrowNewAsksTheNewHandlerBeforeGivingUp)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "the SDK's own operator new is not in use";
    g_newHandlerCalls = 0;
    // A handler that cannot free anything removes itself, so that the next attempt gives up.
    const std::new_handler previous = std::set_new_handler(
        []
        {
            ++g_newHandlerCalls;
            // Clearing the handler makes the next retry inside nothrow new give up and answer
            // null, so the handler runs exactly once instead of looping.
            std::set_new_handler(nullptr);
        });
    void* data = ::operator new(kImpossibleBytes, std::nothrow);
    // The previous handler is restored before any expectation, so a failed check cannot leave this
    // handler installed for later tests.
    std::set_new_handler(previous);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(g_newHandlerCalls, 1);
}
