#!/usr/bin/env bash
# Times whole `wireloom-host run` processes on the benchmarks' terraced grid at 250k, 1M and 4M
# quads and on the 1M grid cut into 2M triangles, in every mode, and prints one table: the phases
# of --stats, the peak resident memory and its ratio to the mesh in memory (points 24 B, polygons
# 16 B). Each run is a fresh process; the best of RUNS runs is shown.
#
#   scripts/bench-host.sh [HOST_BUILD_DIR]
#
# HOST_BUILD_DIR (default build/) holds the wireloom-host and the R25 plug-in to time, e.g. another
# checkout's build for a before/after table; the grid files are made with this checkout's
# wireloom-terraced-grid (built into build/). Environment: RUNS (default 3), SIDES (default
# "500 1000 2000"), MODES (a subset of the mode names below, space-separated).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
own_build=$root/build
host_build=$(cd "${1:-$own_build}" && pwd)
runs=${RUNS:-3}
sides=${SIDES:-500 1000 2000}
jobs=$(($(nproc) < 3 ? $(nproc) : 3))

cmake -S "$root" -B "$own_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(--target wireloom-terraced-grid)
[ "$host_build" = "$own_build" ] && targets+=(--target wireloom-host --target wireloom_r25)
cmake --build "$own_build" --parallel "$jobs" "${targets[@]}" >/dev/null
host=$host_build/bin/wireloom-host
plugin=$host_build/plugins/wireloom_r25/wireloom_r25.so

work=$(mktemp -d -t wireloom-bench-host.XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# name: the --set arguments of a mode (angles in the JSON form every host version reads).
declare -A sets=(
    [edge-chained]='WIRELOOM_MODE=MODE_EDGE|WIRELOOM_ANGLE_THRESHOLD={"degrees": 30}|WIRELOOM_CONNECT=CONNECT_EDGE_TO_SPLINE'
    [edge-exploded]='WIRELOOM_MODE=MODE_EDGE|WIRELOOM_ANGLE_THRESHOLD={"degrees": 30}|WIRELOOM_CONNECT=CONNECT_EXPLODED'
    [polygon-single]='WIRELOOM_MODE=MODE_POLYGON'
    [polygon-joined]='WIRELOOM_MODE=MODE_POLYGON|WIRELOOM_ANGLE_THRESHOLD={"degrees": 10}'
    [outline-region]='WIRELOOM_MODE=MODE_OUTLINE'
    [outline-holes]='WIRELOOM_MODE=MODE_OUTLINE'
    [center-visibility]='WIRELOOM_MODE=MODE_POLYGON|WIRELOOM_VISIBLE_ONLY=true|WIRELOOM_VISIBILITY_SAMPLE=SAMPLE_CENTER'
)
all_modes="edge-chained edge-exploded polygon-single polygon-joined outline-region outline-holes center-visibility"
modes=${MODES:-$all_modes}

# A scene holding the grid file under a generator, seen from above (the same view for every host
# version): scene_for FILE SIDE.
scene_for() {
    local file=$1 side=$2
    cat >"${file%.off}.json" <<JSON
{"objects": [{"type": "wireloom", "name": "Bench", "children": [{"type": "mesh", "file": "$(basename "$file")"}]}],
 "view": {"matrix": {"offset": [$((side / 2)), $((side / 2)), $((side * 2))], "v1": [-1, 0, 0], "v3": [0, 0, -1]}}}
JSON
}

# Prints "evaluate read picture total rss_kb" of the best of $runs runs: one_config SCENE SETS.
one_config() {
    local scene=$1 set_list=$2 args=() best="" best_total=""
    IFS='|' read -r -a parts <<<"$set_list"
    for part in "${parts[@]}"; do args+=(--set "$part"); done
    args+=(--set WIRELOOM_POINT_CAP=2000000000)
    for ((r = 0; r < runs; ++r)); do
        rm -rf "$work/out"
        # The peak memory as the system counts it (a host before --stats printed its own), else the
        # host's own line.
        : >"$work/time.txt"
        timer=()
        [ -x /usr/bin/time ] && timer=(/usr/bin/time -f 'maxrss %M' -o "$work/time.txt")
        "${timer[@]}" "$host" run "$scene" --plugin "$plugin" --out "$work/out" --stats "${args[@]}" \
            >/dev/null 2>"$work/stats.txt" || { echo "failed: $scene ${args[*]}" >&2; cat "$work/stats.txt" >&2; return 1; }
        local row
        row=$(awk '
            /^stats: read:/ {read=$3} /^stats: evaluate:/ {ev=$3} /^stats: picture:/ {pic=$3}
            /^stats: total:/ {tot=$3}
            END {printf "%s %s %s %s", ev, read, pic, tot}' "$work/stats.txt")
        local rss
        rss=$(awk '/^maxrss/ {print $2}' "$work/time.txt")
        [ -n "$rss" ] || rss=$(awk '/^stats: peak memory:/ {printf "%d", $4 * 1024}' "$work/stats.txt")
        local total=${row##* }
        if [ -z "$best" ] || awk -v a="$total" -v b="$best_total" 'BEGIN {exit !(a < b)}'; then
            best="$row $rss"
            best_total=$total
        fi
    done
    echo "$best"
}

printf '%-18s %-10s %9s %9s %9s %9s %10s %7s\n' mode mesh evaluate read picture total "peak MB" "x mesh"
for side in $sides; do
    for shape in quads triangles holes; do
        [ "$shape" = triangles ] && [ "$side" != 1000 ] && continue
        file=$work/grid-$side-$shape.off
        "$own_build/bin/wireloom-terraced-grid" "$side" "$file" $([ "$shape" = quads ] || echo "$shape")
        scene_for "$file" "$side"
        points=$(((side + 1) * (side + 1)))
        case $shape in
        quads) polygons=$((side * side)) label="$((side * side / 1000))k" ;;
        triangles) polygons=$((2 * side * side)) label="$((2 * side * side / 1000))k tri" ;;
        holes) polygons=$((side * side - (side / 10) * (side / 10))) label="$((side * side / 1000))k holes" ;;
        esac
        mesh_bytes=$((points * 24 + polygons * 16))
        for mode in $modes; do
            # The hole grid serves only its own mode, which runs on nothing else.
            if [ "$shape" = holes ] && [ "$mode" != outline-holes ]; then continue; fi
            if [ "$shape" != holes ] && [ "$mode" = outline-holes ]; then continue; fi
            read -r evaluate read_s picture total rss < <(one_config "${file%.off}.json" "${sets[$mode]}")
            printf '%-18s %-10s %8.3fs %8.3fs %8.3fs %8.3fs %10.0f %6.1fx\n' "$mode" "$label" "$evaluate" \
                "$read_s" "$picture" "$total" "$((rss / 1024))" "$(awk -v r="$rss" -v m="$mesh_bytes" \
                'BEGIN {print r * 1024 / m}')"
        done
        rm -f "$file"
    done
done
