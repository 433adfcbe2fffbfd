#!/usr/bin/env bash
# The allocation sweep: every allocation of the host's commands on the examples (info and params
# too) fails in turn, each in a child process forked at it. Builds the sweep's tests into the build
# folder and runs them: scripts/sweep.sh [BUILD_DIR] [CMAKE_ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
WIRELOOM_TARGETS=wireloom_sweep_tests "$root/scripts/build.sh" "$build" -DWIRELOOM_BUILD_SWEEP=ON "$@"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --label-regex allocation-sweep
