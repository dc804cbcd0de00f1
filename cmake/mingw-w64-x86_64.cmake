# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers (g++-mingw-w64-x86-64,
# libz-mingw-w64-dev); tests run under the 64-bit Wine loader.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GELVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(GELVANE_WINE_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
