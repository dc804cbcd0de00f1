# Runs draw_through_library built for the build host on the world that the Windows build
# drew, and compares the two outputs byte for byte.
# Usage: cmake -DHOST_PROGRAM=<program> -DHOST_LIBRARY=<library> -DWORLD=<folder>
#              -DEXPECTED=<host output> -DDRAWN=<output of the Windows build>
#              -P compare_with_host.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT HOST_PROGRAM OR NOT EXISTS "${HOST_PROGRAM}" OR NOT EXISTS "${HOST_LIBRARY}")
    message("SKIP: no host build to compare with (GELVANE_HOST_DRAW_PROGRAM, GELVANE_HOST_LIBRARY)")
    return()
endif()
execute_process(COMMAND "${HOST_PROGRAM}" "${WORLD}" "${EXPECTED}" "${HOST_LIBRARY}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${HOST_PROGRAM} failed: ${failed}")
endif()

file(READ "${EXPECTED}" want HEX)
file(READ "${DRAWN}" got HEX)
if(want STREQUAL got)
    string(LENGTH "${want}" digits)
    math(EXPR bytes "${digits} / 2")
    message("the outputs match: ${bytes} bytes")
    return()
endif()
# The first byte at which they differ, by halving the length of the common prefix.
string(LENGTH "${want}" wantLength)
string(LENGTH "${got}" gotLength)
set(low 0)
if(wantLength LESS gotLength)
    set(high ${wantLength})
else()
    set(high ${gotLength})
endif()
while(low LESS high)
    math(EXPR middle "(${low} + ${high} + 1) / 2")
    string(SUBSTRING "${want}" 0 ${middle} a)
    string(SUBSTRING "${got}" 0 ${middle} b)
    if(a STREQUAL b)
        set(low ${middle})
    else()
        math(EXPR high "${middle} - 1")
    endif()
endwhile()
math(EXPR offset "${low} / 2")
math(EXPR wantBytes "${wantLength} / 2")
math(EXPR gotBytes "${gotLength} / 2")
message(FATAL_ERROR "the output drawn through gelvane.dll (${gotBytes} bytes) differs from "
    "the host's (${wantBytes} bytes) from byte ${offset} on")
