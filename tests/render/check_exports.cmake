# Checks that the shared library exports exactly the map library's eight functions, beside
# the extension functions of gelvane_ext.h, whose names start with Gv.
# Usage: cmake -DNM=<nm> -DLIBRARY=<libgelvane.so> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT EXISTS "${NM}")
    message("SKIP: nm is not available")
    return()
endif()
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(expected CloseAll DrawMap GetPlayer GetPlayerSpawn GetRandomSeed GetSpawn IDBlock
    SetMapPalette)
set(toolchain _init _fini)
set(found "")
set(extensions "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # "<address> <type> <name>"; text symbols have type T (or W when weak).
    if(line MATCHES "^[0-9a-fA-F]+ ([TW]) ([^ ]+)$")
        set(name "${CMAKE_MATCH_2}")
        if(name MATCHES "^Gv[A-Z]")
            list(APPEND extensions "${name}")
        elseif(NOT name IN_LIST toolchain)
            list(APPEND found "${name}")
        endif()
    endif()
endforeach()
list(SORT found)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported functions: ${found}\nexpected: ${expected}")
endif()
message("exports: ${found}; extensions: ${extensions}")
