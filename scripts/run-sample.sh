#!/usr/bin/env bash
# Builds Gelvane, makes the built-in sample world on first use, prints what its level.dat
# says and renders its map to a PNG file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --sample

jobs=$(nproc 2>/dev/null || echo 2)
# The tests and benchmarks need what --sample leaves out; scripts/test.sh turns them on.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGELVANE_BUILD_TESTS=OFF \
    -DGELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build -j "$jobs" --target gelvane-make-sample gelvane-render gelvane-viewer \
    >/dev/null

world=build/sample-world
picture=build/sample-world.png
[ -f "$world/level.dat" ] || build/tools/gelvane-make-sample "$world"
build/tools/gelvane-render --info "$world"
build/tools/gelvane-render "$world" -o "$picture" --zoom 1.5
echo "map written to $picture"
