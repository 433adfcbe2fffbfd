// The benchmarks' entry: freed memory stays in the process between iterations, as a host core's
// allocator keeps it, so that every size measures the work and not the first touch of fresh pages
// (which some virtual machines make cost 10 us and more per 4 KiB page).
#include <benchmark/benchmark.h>

#include <climits>
#include <malloc.h>

int main(int argc, char** argv)
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
