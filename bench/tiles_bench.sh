#!/usr/bin/env bash
# Times gelvane-render on a benchmark world: the whole world as one PNG, the same world as
# tiles, and a second run of the tiles with nothing changed, each run REPEAT times, with
# wall time and peak resident memory (from /usr/bin/time) of every run; min and median
# follow. The world is written by make_bench_world on first use.
#
# Usage: bench/tiles_bench.sh BUILD_DIR WORK_DIR SIDE [REPEAT]
#   BUILD_DIR  a build with the benchmarks (gelvane-render, bench/make_bench_world)
#   WORK_DIR   where the world, the picture and the tiles go
#   SIDE       chunks a side: 256 is the benchmarks' sample world, larger sides the grid
set -euo pipefail
build=$1 work=$2 side=$3 repeat=${4:-3}
render=$build/tools/gelvane-render
world=$work/world-$side
mkdir -p "$work"
[ -f "$world/level.dat" ] || "$build/bench/make_bench_world" "$world" "$side"
# The region files are read once so that every run finds them in the page cache.
cat "$world"/region/*.mca > /dev/null

# Runs the command, printing "seconds peak-KiB".
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null
    cat "$work/time.txt"
}

# Prints the min and median of the numbers in column $2 of file $1.
summary() {
    sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { printf "min %s median %s", v[1], v[int((NR + 1) / 2)] }'
}

for kind in picture tiles second; do
    : > "$work/$kind.txt"
done
for _ in $(seq "$repeat"); do
    rm -rf "$work/tiles" "$work/picture.png"
    measure "$render" "$world" -o "$work/picture.png" --quiet >> "$work/picture.txt"
    measure "$render" "$world" --tiles "$work/tiles" --quiet >> "$work/tiles.txt"
    measure "$render" "$world" --tiles "$work/tiles" --quiet >> "$work/second.txt"
done
for kind in picture tiles second; do
    echo "$kind: seconds $(summary "$work/$kind.txt" 1); peak KiB $(summary "$work/$kind.txt" 2)"
done
echo "picture: $(stat -c %s "$work/picture.png") bytes; tiles: $(find "$work/tiles" -name '*.png' | wc -l) files, $(du -sk "$work/tiles" | cut -f1) KiB"
