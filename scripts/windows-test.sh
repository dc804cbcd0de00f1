#!/usr/bin/env bash
# The Windows leg of the tests. Cross-builds for 64-bit Windows the map library as
# gelvane.dll, gelvane-render, the native viewer gelvane.exe, the sample-world maker, the
# library's test suites and the registry scheme store with its tests, and runs them under
# Wine in a throw-away prefix, with the viewer's windows on a virtual screen (Xvfb):
# a map drawn through gelvane.dll must match, byte for byte, the same map drawn by a
# build of the library for this machine, also through a \\?\ path; gelvane-render draws a
# world whose path is not ASCII; processes adding colour schemes at once keep them all;
# the DLL and the programs carry the version resource, and gelvane.lib links as Visual
# Studio links; the viewer's window, driven with messages, shows the library's pixels for
# its view, in its back buffer and on a screenshot of the screen (xwd). Then it makes the
# zip of the installation with cpack and checks it. All of it again for 32-bit Windows
# where Wine can run 32-bit programs; where it cannot, the 32-bit build has to compile and
# link with the same plain exports, and the leg says why it skipped the rest.
#
# Usage: scripts/windows-test.sh [BUILD_DIR [BUILD_DIR_32]]
#   BUILD_DIR     the 64-bit build (default build-windows); the build for this machine
#                 goes to BUILD_DIR/host and the Wine prefix to BUILD_DIR/wine-prefix
#   BUILD_DIR_32  the 32-bit build (default BUILD_DIR-i686)
#        scripts/windows-test.sh --available
#   says what is missing and fails when the leg cannot run here
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

# The first of the given commands or paths that can be run.
first_of() {
    for tool in "$@"; do
        if command -v "$tool" >/dev/null 2>&1; then
            command -v "$tool"
            return
        fi
    done
}
# The Wine loaders that run 64-bit and 32-bit programs (Debian keeps them apart), and the
# server.
wine=$(first_of wine64 /usr/lib/wine/wine64 wine)
wine32=$(first_of /usr/lib/wine/wine wine)
wineserver=$(first_of wineserver /usr/lib/wine/wineserver64)

missing=()
for tool in x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -r /usr/x86_64-w64-mingw32/include/zlib.h ] || missing+=("mingw-w64 zlib")
[ -r /usr/src/googletest/CMakeLists.txt ] || missing+=("GoogleTest sources in /usr/src/googletest")
[ -n "$wine" ] && [ -n "$wineserver" ] || missing+=("Wine")
if [ ${#missing[@]} -gt 0 ]; then
    list=$(printf '%s, ' "${missing[@]}")
    echo "missing ${list%, } (scripts/install-deps.sh installs them on Debian)" >&2
    exit 1
fi
if [ "${1:-}" = --available ]; then
    exit 0
fi

# Makes the zip of a Windows build with cpack, from what cmake --install puts in place,
# checks what it holds and, where Wine runs the build's programs (loader given), runs the
# gelvane-render it holds on the sample world of the build's tests.
package() {
    local dir=$1 objdump=$2 loader=${3:-}
    rm -rf "$dir/package"
    cpack --config "$dir/CPackConfig.cmake" -B "$dir/package" >/dev/null
    local zip
    zip=$(echo "$dir"/package/gelvane-*.zip)
    cmake -DZIP="$zip" -DOBJDUMP="$objdump" -DOUT="$dir/package/unpacked" \
        "-DPROGRAMS=gelvane-render.exe;gelvane.exe" -P tests/windows/check_package.cmake
    if [ -n "$loader" ]; then
        local render
        render=$(echo "$dir"/package/unpacked/*/bin/gelvane-render.exe)
        "$loader" "$render" --info "Z:$dir/tests/windows/sample-world" >/dev/null
        echo "the zip's gelvane-render.exe runs beside its gelvane.dll alone"
    fi
}

# Starts Wine's desktop process through a program of the build that holds it until the
# leg ends, so that no window test starts it and waits for it to leave.
holder_pid=
hold_desktop() {
    if [ -n "${DISPLAY:-}" ] && [ -z "$holder_pid" ]; then
        "$wine" "$1/tests/windows/hold_desktop.exe" >/dev/null 2>&1 &
        holder_pid=$!
    fi
}

# Starts the native viewer of a Windows build on the sample world of its tests, works its
# window from outside (zoom, depth, lighting), takes a screenshot of the virtual screen and
# compares the map on it with what the library draws for the same view.
screenshot() {
    local dir=$1
    if [ -z "${DISPLAY:-}" ] || ! command -v xwd >/dev/null 2>&1; then
        echo "Skipping the screenshot of the Win32 viewer: it needs Xvfb and xwd" \
            "(scripts/install-deps.sh installs xvfb and x11-apps on Debian)"
        return
    fi
    local world="Z:$dir/tests/windows/sample-world" out=$dir/screenshot
    mkdir -p "$out"
    "$wine" "$dir/src/gelvane.exe" "$world" >"$out/viewer.log" 2>&1 &
    local viewer=$! rect
    rect=$("$wine" "$dir/tests/windows/screenshot_view.exe" "$world" "Z:$out/expected.rgba")
    # Wine hands the last frame to the X server on its own time.
    sleep 1
    xwd -root -silent >"$out/screen.xwd"
    "$wine" "$dir/tests/windows/screenshot_view.exe" close
    wait "$viewer"
    # shellcheck disable=SC2086 # the rectangle is four numbers
    "$build/host/compare_screenshot" "$out/screen.xwd" "$out/expected.rgba" $rect
}

build=$(realpath -m "${1:-build-windows}")
build32=$(realpath -m "${2:-$build-i686}")
jobs=$(nproc 2>/dev/null || echo 2)

echo "== The map library for this machine, to compare with"
cmake -S . -B "$build/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGELVANE_BUILD_VIEWER=OFF \
    -DGELVANE_BUILD_TESTS=OFF -DGELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build/host" -j "$jobs" --target gelvane
c++ -std=c++20 -O2 -Wall -Wextra -I include tests/windows/draw_through_library.cpp -ldl \
    -o "$build/host/draw_through_library"
c++ -std=c++20 -O2 -Wall -Wextra tests/windows/compare_screenshot.cpp \
    -o "$build/host/compare_screenshot"

# A fresh prefix, with its server kept running for every program of the build and the
# tests; the server is stopped however the script ends.
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=fixme-all
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# The native viewer's windows go to a virtual screen of their own, never to the user's;
# without Xvfb its window tests skip and its screenshot is not taken.
xvfb_pid=
stop_servers() {
    if [ -n "$holder_pid" ]; then
        kill "$holder_pid" 2>/dev/null || true
    fi
    "$wineserver" -k >/dev/null 2>&1 || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
}
trap stop_servers EXIT
unset DISPLAY
if command -v Xvfb >/dev/null 2>&1; then
    rm -f "$build/xvfb-display"
    mkdir -p "$build"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$build/xvfb-display" \
        >"$build/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$build/xvfb-display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(cat "$build/xvfb-display")"
    echo "== Virtual screen $DISPLAY for the viewer's windows"
else
    echo "Skipping the Win32 viewer's window tests and screenshot: Xvfb is missing" \
        "(scripts/install-deps.sh installs xvfb on Debian)"
fi
"$wineserver" -p >/dev/null 2>&1 </dev/null
echo "== Wine prefix $WINEPREFIX"
"$wine" wineboot -i >"$build/wineboot.log" 2>&1

echo "== 64-bit Windows build in $build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGELVANE_WINE="$wine" \
    -DGELVANE_BUILD_VIEWER=OFF -DGELVANE_BUILD_BENCH=OFF \
    -DGELVANE_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DGELVANE_HOST_DRAW_PROGRAM="$build/host/draw_through_library" \
    -DGELVANE_HOST_LIBRARY="$build/host/src/libgelvane.so.1"
cmake --build "$build" -j "$jobs"
hold_desktop "$build"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
screenshot "$build"
package "$build" x86_64-w64-mingw32-objdump "$wine"

echo "== 32-bit Windows build in $build32"
cmake -S . -B "$build32" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGELVANE_WINE="$wine32" -DGELVANE_WINE_PREFIX="$WINEPREFIX" \
    -DGELVANE_BUILD_VIEWER=OFF -DGELVANE_BUILD_BENCH=OFF \
    -DGELVANE_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DGELVANE_HOST_DRAW_PROGRAM="$build/host/draw_through_library" \
    -DGELVANE_HOST_LIBRARY="$build/host/src/libgelvane.so.1"
cmake --build "$build32" -j "$jobs"
# A 64-bit system runs 32-bit Windows programs only with Wine's 32-bit half installed;
# the drawing program, run without arguments, answers with its usage and status 2.
status=0
"$wine32" "$build32/tests/windows/draw_through_library.exe" >/dev/null 2>&1 || status=$?
if [ "$status" -eq 2 ]; then
    ctest --test-dir "$build32" --output-on-failure -j "$jobs" --timeout 300
    package "$build32" i686-w64-mingw32-objdump "$wine32"
else
    echo "Skipping the 32-bit tests under Wine: $wine32 cannot run 32-bit programs here" \
        "(status $status; scripts/install-deps.sh installs wine32:i386 on Debian)"
    ctest --test-dir "$build32" --output-on-failure -R '^windows_dll_exports$'
    package "$build32" i686-w64-mingw32-objdump
fi

echo "The Windows leg passed."
