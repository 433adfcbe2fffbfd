#!/usr/bin/env bash
# Sets up, builds, and runs the stand-in host on the R25 plug-in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/scripts/build.sh" "$build"
"$build/bin/wireloom-host" info --plugin "$build/plugins/wireloom_r25/wireloom_r25.so"
