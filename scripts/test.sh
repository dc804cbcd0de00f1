#!/usr/bin/env bash
# Builds Gelvane and runs every test: once in an ordinary build, once more with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the map library's suites, which
# load chunks on worker threads, with ThreadSanitizer; the render suites once more for a
# processor with fused multiply-add, the fuzz targets briefly and the Windows leg.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGELVANE_BUILD_TESTS=ON -DGELVANE_BUILD_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGELVANE_SANITIZE=ON -DGELVANE_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DGELVANE_SANITIZE_THREAD=ON \
    -DGELVANE_BUILD_VIEWER=OFF -DGELVANE_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target world_test gelvane_render_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/world/world_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/render/gelvane_render_tests
# The render suites built for a processor that fuses a multiply and an add into one
# instruction, as every ARM64 one does: the pixels must come out the same.
if [ "$(uname -m)" = x86_64 ] && grep -qw fma /proc/cpuinfo 2>/dev/null; then
    CC=clang CXX=clang++ cmake -S . -B build-fma -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS=-mfma -DGELVANE_BUILD_VIEWER=OFF -DGELVANE_BUILD_BENCH=OFF
    cmake --build build-fma -j "$jobs" --target gelvane_render_tests gelvane_renderer_equivalence_test
    build-fma/tests/render/gelvane_render_tests
    build-fma/tests/render/gelvane_renderer_equivalence_test
fi
# Every fuzz target for 30 seconds over its seed corpus; fails on any finding.
fuzz/run.sh 30
# The Windows leg: gelvane.dll and the registry scheme store cross-built and run under Wine.
if missing=$(scripts/windows-test.sh --available 2>&1); then
    scripts/windows-test.sh
else
    echo "Skipping the Windows leg: $missing"
fi
echo "All tests passed."
