// Core services: allocator, console, operating system, timer and the classic random generator.
#pragma once

#include "sdk/string.h"
#include "sdk/types.h"

#include <vector>

// Source location a console line or an allocation is tagged with.
struct SourceLocation
{
    const char* file = "";
    Int32 line = 0;
};

#define SDK_SOURCE_LOCATION (SourceLocation{__FILE__, __LINE__})

// Host core allocator. Returns null when memory runs out (or when a test made it fail); never throws.
SDK_API void* CoreAlloc(std::size_t size, const SourceLocation& where);
// Releases memory of CoreAlloc; null is ignored.
SDK_API void CoreFree(void* memory);

// The host core's record of allocations that found no memory, as many as failed since the process
// started (never reset): CoreAlloc, array storage, the big-block pool and operator new each count
// theirs. A caller that gives up on a failed allocation and goes on with less leaves its result
// incomplete without a word; the host compares the count around an evaluation to tell.
SDK_API Int64 GetAllocationFailureCount();

// One line written to the host console.
struct ConsoleLine
{
    String text;
    String file;
    Int32 line = 0;
    TARGETAUDIENCE audience = TARGETAUDIENCE::ALL;
    WRITEMETA meta = WRITEMETA::DEFAULT;
};

// Writes one line to the host console, tagged with where it was written.
SDK_API void ApplicationOutput(TARGETAUDIENCE audience, WRITEMETA meta, const String& text,
                               const SourceLocation& where);

#define APPLICATION_OUTPUT(text)                                                                             \
    ApplicationOutput(TARGETAUDIENCE::ALL, WRITEMETA::DEFAULT, (text), SDK_SOURCE_LOCATION)

// Every console line written since start (or since the last clear), oldest first.
SDK_API const std::vector<ConsoleLine>& GetConsoleLines();
SDK_API void ClearConsoleLines();

// The operating system the host runs on; this stand-in reports LINUX.
SDK_API OPERATINGSYSTEM GeGetCurrentOS();

// Milliseconds since the host started, wrapping at 2^31; tests can fix it with SetTimerOverride.
SDK_API Int32 GeGetTimer();
// The same running timer as a Float, with fractions and without wrapping.
SDK_API Float GeGetMilliSeconds();

// The SDK's classic random generator: state' = ((state + 1) * 69069) mod 2^31, value = state' / 2^31.
class Random
{
public:
    void Init(Int32 seed) { _state = UInt32(seed); }
    // Next value in [0, 1).
    SDK_API Float Get01();

private:
    UInt32 _state = 0;
};
