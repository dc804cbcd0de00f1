# Checks that gelvane.dll exports exactly the map library's eight functions, beside the
# Gv functions of gelvane_ext.h, under their plain names (no stdcall @N decoration,
# nothing from the static runtime or zlib), and that it needs no DLL of the compiler's
# runtime or of zlib beside it.
# Usage: cmake -DOBJDUMP=<objdump> -DLIBRARY=<gelvane.dll> -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p failed on ${LIBRARY}")
endif()

set(expected CloseAll DrawMap GetPlayer GetPlayerSpawn GetRandomSeed GetSpawn IDBlock
    SetMapPalette)
set(found "")
set(extensions "")
set(imports "")
set(inNames FALSE)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(inNames TRUE)
    elseif(inNames AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (Gv[A-Z][A-Za-z]*)$")
        list(APPEND extensions "${CMAKE_MATCH_1}")
    elseif(inNames AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
        list(APPEND found "${CMAKE_MATCH_1}")
    elseif(inNames)
        set(inNames FALSE)
    endif()
    if(line MATCHES "DLL Name: (.+)$")
        list(APPEND imports "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT found)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "exported names: ${found}\nexpected: ${expected}")
endif()
foreach(dll IN LISTS imports)
    if(dll MATCHES "^(lib|zlib)")
        message(FATAL_ERROR "gelvane.dll needs ${dll}, which Windows does not provide")
    endif()
endforeach()
message("exports: ${found}\nextensions: ${extensions}\nimports: ${imports}")
