# Checks the Windows zip made by cpack: it unpacks into one folder named after it, which
# holds the DLL, the headers, both import libraries, the module-definition file and the
# programs named in PROGRAMS, and every DLL and program in it carries no symbols.
# Usage: cmake -DZIP=<zip> -DOBJDUMP=<objdump> -DOUT=<folder to unpack into>
#              [-DPROGRAMS=<file names in bin>] -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${OUT}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
get_filename_component(folder "${ZIP}" NAME_WLE)
set(root "${OUT}/${folder}")
file(GLOB top RELATIVE "${OUT}" "${OUT}/*")
if(NOT top STREQUAL folder)
    message(FATAL_ERROR "${ZIP} should unpack into ${folder} alone, not: ${top}")
endif()

set(expected bin/gelvane.dll include/gelvane.h include/gelvane_ext.h lib/gelvane.lib
    lib/gelvane.def lib/libgelvane.dll.a)
foreach(program IN LISTS PROGRAMS)
    list(APPEND expected bin/${program})
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${root}/${file}")
        message(FATAL_ERROR "${ZIP} lacks ${file}")
    endif()
endforeach()

file(GLOB binaries "${root}/bin/*.dll" "${root}/bin/*.exe")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND "${OBJDUMP}" -h -t "${binary}" OUTPUT_VARIABLE listing
        RESULT_VARIABLE failed)
    if(failed OR listing MATCHES "\\.debug_" OR NOT listing MATCHES "SYMBOL TABLE:\nno symbols")
        message(FATAL_ERROR "${binary} is not stripped")
    endif()
endforeach()
file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*")
list(SORT files)
string(REPLACE ";" ", " files "${files}")
message("${folder}.zip: ${files}; every DLL and program stripped")
