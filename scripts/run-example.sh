#!/usr/bin/env bash
# Sets up, builds, and runs the stand-in host on one example scene with the R25 plug-in:
# scripts/run-example.sh [SCENE] writes the splines (out/result.json, out/result.obj) and the
# picture (out/picture.svg, out/picture.png) below the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
scene=${1:-$root/examples/cube.json}
"$root/scripts/build.sh" "$build"
"$build/bin/wireloom-host" run "$scene" --plugin "$build/plugins/wireloom_r25/wireloom_r25.so" --out "$root/out"
