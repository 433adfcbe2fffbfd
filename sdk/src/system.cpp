/*
 * Provides core services: allocation through CoreAlloc with a failure counter and test-driven
 * failure injection, an in-memory console that ApplicationOutput appends to, a millisecond clock
 * that tests can freeze, and a small random generator. The sdktest hooks write the same file-level
 * state these functions read.
 */
#include "sdk/system.h"
#include "large_block.h"
#include "sdk/testing.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace
{

struct AllocFailure
{
    Int32 skip = 0;
    Int32 count = 0;
};

AllocFailure g_allocFailure;
std::atomic<Int64> g_allocationFailures{0};
Float g_timerOverride = -1.0;
std::vector<ConsoleLine> g_console;
const auto g_start = std::chrono::steady_clock::now();

} // namespace

void* CoreAlloc(std::size_t size, const SourceLocation&)
{
    if (AllocationShallFail(true, size))
        return nullptr;
    // Injection lets skip allocations pass, then fails the next count; e.g. FailAllocations(2, 1)
    // lets one succeed and fails the following two.
    if (g_allocFailure.count > 0)
    {
        if (g_allocFailure.skip > 0)
            --g_allocFailure.skip;
        else
        {
            --g_allocFailure.count;
            RecordAllocationFailure();
            return nullptr;
        }
    }
    // A zero-size request still gets a real block, so null always means failure.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory)
        RecordAllocationFailure();
    return memory;
}

void RecordAllocationFailure()
{
    g_allocationFailures.fetch_add(1, std::memory_order_relaxed);
}

Int64 GetAllocationFailureCount()
{
    return g_allocationFailures.load(std::memory_order_relaxed);
}

void CoreFree(void* memory)
{
    std::free(memory);
}

void ApplicationOutput(TARGETAUDIENCE audience, WRITEMETA meta, const String& text,
                       const SourceLocation& where)
{
    ConsoleLine line;
    line.text = text;
    line.file = String(where.file ? where.file : "");
    line.line = where.line;
    line.audience = audience;
    line.meta = meta;
    g_console.push_back(std::move(line));
}

const std::vector<ConsoleLine>& GetConsoleLines()
{
    return g_console;
}

void ClearConsoleLines()
{
    g_console.clear();
}

OPERATINGSYSTEM GeGetCurrentOS()
{
    return OPERATINGSYSTEM::LINUX;
}

Float GeGetMilliSeconds()
{
    if (g_timerOverride >= 0.0)
        return g_timerOverride;
    // Measured from g_start, set when this file's statics are initialized.
    const auto elapsed = std::chrono::steady_clock::now() - g_start;
    return std::chrono::duration<Float, std::milli>(elapsed).count();
}

// Wraps at 2^31 milliseconds so the result stays within Int32's non-negative range.
Int32 GeGetTimer()
{
    // fmod keeps the conversion defined however large the value is.
    return Int32(std::fmod(std::floor(GeGetMilliSeconds()), 2147483648.0));
}

Float Random::Get01()
{
    // Unsigned arithmetic: the state wraps instead of overflowing, and the mask is the mod 2^31.
    _state = ((_state + 1u) * 69069u) & 0x7fffffffu;
    // Scales the 31-bit state into the unit interval.
    return Float(_state) * 4.656612870908988e-10;
}

namespace sdktest
{

void FailAllocations(Int32 count, Int32 skip)
{
    g_allocFailure.count = count < 0 ? 0 : count;
    g_allocFailure.skip = skip < 0 ? 0 : skip;
}

void SetTimerOverride(Float milliseconds)
{
    // NaN and infinity cannot be a timer value: they turn the override off.
    g_timerOverride = std::isfinite(milliseconds) ? milliseconds : -1.0;
}

} // namespace sdktest
