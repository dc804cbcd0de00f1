# Checks gelvane.lib, the import library for Visual Studio: it names each function of the
# public headers as that linker looks them up (a leading underscore on 32-bit x86), and, where
# clang and lld-link are at hand, a program compiled for the Visual Studio ABI and linked
# against it alone, as Visual Studio's linker links, runs and reaches the DLL.
# Usage: cmake -DNM=<nm> -DLIBRARY=<gelvane.lib> -DBITS=<32|64> -DINCLUDE=<include dir>
#              -DSOURCE=<msvc_link_entry.c> -DOUT=<folder beside gelvane.dll>
#              -DEMULATOR=<command that runs a Windows program> -P check_import_library.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${NM}" "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
# A 32-bit program links with /SAFESEH, as Visual Studio's projects do.
if(BITS EQUAL 32)
    set(prefix _)
    set(target i686-pc-windows-msvc)
    set(machine /machine:x86 /safeseh)
else()
    set(prefix "")
    set(target x86_64-pc-windows-msvc)
    set(machine /machine:x64)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../support/declared_exports.cmake)
foreach(name IN LISTS expected)
    if(NOT symbols MATCHES " I __imp_${prefix}${name}\n" OR NOT symbols MATCHES " T ${prefix}${name}\n")
        message(FATAL_ERROR "${LIBRARY} lacks the import of ${name} as __imp_${prefix}${name}")
    endif()
endforeach()
message("the import library names ${expected}")

find_program(CLANG clang)
find_program(LLD_LINK lld-link)
if(NOT CLANG OR NOT LLD_LINK)
    message("SKIP: no clang and lld-link to link as Visual Studio does")
    return()
endif()
set(object "${OUT}/msvc_link_entry.obj")
set(program "${OUT}/msvc_linked.exe")
execute_process(COMMAND "${CLANG}" --target=${target} -ffreestanding -O1 -I "${INCLUDE}"
    -c "${SOURCE}" -o "${object}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "clang could not compile ${SOURCE} for ${target}")
endif()
execute_process(COMMAND "${LLD_LINK}" /nologo ${machine} /subsystem:console
    /entry:Start /nodefaultlib "/out:${program}" "${object}" "${LIBRARY}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "lld-link could not link against ${LIBRARY}")
endif()
execute_process(COMMAND ${EMULATOR} "${program}" RESULT_VARIABLE status)
if(NOT status EQUAL 40)
    message(FATAL_ERROR "the program linked against ${LIBRARY} ended with ${status}, not 40")
endif()
message("a program linked by lld-link against ${LIBRARY} ran and called the DLL")
