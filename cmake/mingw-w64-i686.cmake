# Cross-builds for 32-bit Windows with Debian's mingw-w64 compilers (g++-mingw-w64-i686,
# libz-mingw-w64-dev); tests run under Wine only where its 32-bit loader is installed.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GELVANE_MINGW_TRIPLET i686-w64-mingw32)
set(GELVANE_WINE_NAMES wine)
# The x87 unit keeps intermediate results in 80 bits and rounds them when they are
# stored, so colours would come out one step off those of every 64-bit build; SSE2
# rounds each operation to its type, as those builds do.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
