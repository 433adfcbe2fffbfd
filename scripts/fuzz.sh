#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan in build-fuzz/ (or FUZZ_BUILD) and
# runs each for SECONDS (default 45) from its seed corpus in tests/data/fuzz/:
#   scripts/fuzz.sh [SECONDS] [TARGET ...]
#   (targets: scene mesh_obj mesh_off mesh_ply mesh_stl mesh_blocks)
# New inputs go to build-fuzz/corpus/TARGET, a crashing input to build-fuzz/crashes/TARGET/. Fails
# when a target crashes, leaks, hangs (10 s an input) or takes too much memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-45}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene mesh_obj mesh_off mesh_ply mesh_stl mesh_blocks)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DWIRELOOM_FUZZ=ON -DWIRELOOM_BUILD_TESTS=OFF \
    -DWIRELOOM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_targets

failed=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/crashes/$target"
    log="$build/fuzz-$target.log"
    # A few kilobytes of input must never need hundreds of megabytes: the memory limits catch a
    # reader that trusts a count. Reading in blocks of a few bytes takes a call each: shorter
    # inputs keep that target's pace.
    max_len=16384
    [ "$target" = mesh_blocks ] && max_len=4096
    if "$build/bin/fuzz_$target" "$build/corpus/$target" "$root/tests/data/fuzz/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -max_len="$max_len" \
        -artifact_prefix="$build/crashes/$target/" -print_final_stats=1 >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        echo "fuzz_$target: $runs inputs, no failure"
    else
        echo "fuzz_$target: FAILED (log: $log)"
        tail -n 40 "$log"
        failed+=("$target")
    fi
done
[ ${#failed[@]} -eq 0 ]
