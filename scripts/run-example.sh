#!/usr/bin/env bash
# Sets up, builds what it runs (the SDK, the R25 plug-in and the stand-in host), and runs the host
# on one example scene: scripts/run-example.sh [SCENE] writes the splines (out/result.json,
# out/result.obj) and the picture (out/picture.svg, out/picture.png) below the repository.
# scripts/test.sh builds the rest (tests and benchmarks) into the same build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
scene=${1:-$root/examples/cube.json}
WIRELOOM_TARGETS="wireloom-host wireloom_r25" "$root/scripts/build.sh" "$build"
"$build/bin/wireloom-host" run "$scene" --plugin "$build/plugins/wireloom_r25/wireloom_r25.so" --out "$root/out"
