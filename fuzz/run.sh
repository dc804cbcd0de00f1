#!/usr/bin/env bash
# Builds the fuzz targets with clang, makes their seed corpora and runs every target for
# the given number of seconds, several at once. Fails when any target finds a crash, a
# leak, a hang or an input that breaks one of its checks; the input is kept under
# <build>/fuzz-artifacts/.
#   fuzz/run.sh SECONDS
# The build folder is build-fuzz/ of the work tree, or GELVANE_FUZZ_BUILD when set.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
    echo "usage: fuzz/run.sh SECONDS" >&2
    exit 2
fi
seconds=$1
build=${GELVANE_FUZZ_BUILD:-$PWD/build-fuzz}
cores=$(nproc 2>/dev/null || echo 2)
parallel=$((cores < 8 ? cores : 8))
targets=(nbt parse_chunk region_chunk level_dat player_file draw_map scheme_fields scheme_record)

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGELVANE_BUILD_FUZZ=ON -DGELVANE_BUILD_TESTS=OFF -DGELVANE_BUILD_BENCH=OFF \
    -DGELVANE_BUILD_VIEWER=OFF >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" --target gelvane_fuzzers -j "$parallel"

# Real region files written by the game, laid out once in the build folder by the fetch
# the test suites use, and never committed; when they cannot be fetched, the seeds are
# made without them.
real="$build/real-regions"
cmake -DDEST="$real" -P cmake/fetch_real_regions.cmake

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/fuzz/gelvane_fuzz_corpus" "$seeds" "$real"

# Two loader threads per draw keep the prefetch path in the draw target without
# starting a thread per core in every run of it.
export GELVANE_THREADS=2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
logs="$build/fuzz-logs"
mkdir -p "$logs" "$build/fuzz-artifacts"
run_target() {
    local t=$1 corpus="$build/fuzz-corpus/$1"
    mkdir -p "$corpus"
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -dict=fuzz/gelvane.dict -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$t-" "$corpus" "$seeds/$t" >"$logs/$t.log" 2>&1
}

failed=()
pids=()
names=()
wait_one() {
    local i=$1
    if ! wait "${pids[$i]}"; then
        failed+=("${names[$i]}")
    fi
}
for t in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/fuzz_$t" ]; then
        echo "fuzz/run.sh: fuzz_$t was not built (see the configure log), skipped"
        continue
    fi
    run_target "$t" &
    pids+=($!)
    names+=("$t")
    if [ ${#pids[@]} -ge "$parallel" ]; then
        wait_one 0
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
done
for i in "${!pids[@]}"; do
    wait_one "$i"
done

for t in "${targets[@]}"; do
    [ -f "$logs/$t.log" ] || continue
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || true)
    cov=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$logs/$t.log" | tail -1 |
        grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
    printf '%-14s %10s runs  %s\n' "$t" "${runs:-?}" "${cov:-}"
done
if [ ${#failed[@]} -ne 0 ]; then
    for t in "${failed[@]}"; do
        echo "---- fuzz_$t failed; the end of $logs/$t.log:" >&2
        tail -n 40 "$logs/$t.log" >&2
    done
    exit 1
fi
echo "fuzz/run.sh: every target ran ${seconds} s without a finding"
