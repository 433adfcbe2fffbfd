#!/usr/bin/env bash
# Builds everything but the allocation sweep (the tests and benchmarks too) and runs every test
# but the sweep's, which scripts/sweep.sh runs: scripts/test.sh [BUILD_DIR] [CMAKE_ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
WIRELOOM_TARGETS= "$root/scripts/build.sh" "$build" "$@"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --label-exclude allocation-sweep
