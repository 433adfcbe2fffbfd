// Shared helpers of the benchmarks.
#pragma once

#include "sdk/types.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace benchsupport
{

// Reports the time per element as counter name (shown with an SI prefix: 45n is 45 ns per
// element) and sets the complexity's N to count.
inline void ReportPerElement(benchmark::State& state, Int64 count, const char* name)
{
    state.SetComplexityN(count);
    state.counters[name] = benchmark::Counter(Float(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

// The side of the square grid closest to state.range(0) quadrangles.
inline Int32 GridSide(const benchmark::State& state)
{
    return Int32(std::lround(std::sqrt(Float(state.range(0)))));
}

} // namespace benchsupport
