# Shared part of the mingw-w64 toolchain files: Debian's cross compilers for the target
# named by GELVANE_MINGW_TRIPLET, static runtime libraries and zlib so that the programs
# and gelvane.dll need nothing but system DLLs, and Wine to run what is built.
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model gives std::thread, which the sample-world maker uses.
set(CMAKE_C_COMPILER ${GELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GELVANE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GELVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config sees the target's packages only, never the build host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${GELVANE_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Tests run under the Wine loader given as GELVANE_WINE, or the first one found, in a
# throw-away prefix, so that they never touch a user's registry: GELVANE_WINE_PREFIX, by
# default inside the build tree (the 64-bit and 32-bit builds may share one).
if(NOT GELVANE_WINE)
    find_program(GELVANE_WINE NAMES ${GELVANE_WINE_NAMES} PATHS /usr/lib/wine)
endif()
if(NOT GELVANE_WINE_PREFIX)
    set(GELVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
if(GELVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${GELVANE_WINE_PREFIX}
        WINEDEBUG=fixme-all ${GELVANE_WINE})
endif()
