# What a Windows build ships beside the programs and the DLL: a version resource in each,
# an import library and a module-definition file for programs built with Visual Studio,
# and a zip of the installation made by cpack. Included after every target is defined.

# Gives target a version resource of the project's version, described as description.
function(gelvane_version_resource target description)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL SHARED_LIBRARY)
        set(GELVANE_RC_FILE_TYPE VFT_DLL)
    else()
        set(GELVANE_RC_FILE_TYPE VFT_APP)
    endif()
    set(GELVANE_RC_TARGET ${target})
    set(GELVANE_RC_DESCRIPTION "${description}")
    set(rc ${PROJECT_BINARY_DIR}/version-resources/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
    file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
    target_sources(${target} PRIVATE ${rc})
endfunction()

foreach(described IN ITEMS
        "gelvane|Gelvane map library"
        "gelvane-viewer|Gelvane map viewer"
        "gelvane-render|Gelvane map renderer"
        "gelvane-make-sample|Gelvane sample-world maker")
    string(REPLACE "|" ";" described "${described}")
    list(GET described 0 target)
    list(GET described 1 description)
    if(TARGET ${target})
        gelvane_version_resource(${target} "${description}")
    endif()
endforeach()

# Visual Studio links against gelvane.lib, made from the exports that the linker writes to
# gelvane.def; MinGW programs use libgelvane.dll.a. llvm-dlltool writes the short import
# format of Visual Studio's own tools, which a 32-bit program linked with /SAFESEH (as
# Visual Studio's projects are) accepts; the objects of the toolchain's dlltool, taken
# where it is missing, it refuses. Either runs in the DLL's folder, since dlltool names
# its symbols after the path it is given.
if(MINGW)
    find_program(GELVANE_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15
        llvm-dlltool-16 DOC "The tool that writes gelvane.lib")
    if(NOT GELVANE_DLLTOOL)
        set(GELVANE_DLLTOOL ${CMAKE_DLLTOOL})
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(machine i386:x86-64)
    else()
        set(machine i386)
    endif()
    set(def ${PROJECT_BINARY_DIR}/src/gelvane.def)
    set(implib ${PROJECT_BINARY_DIR}/src/gelvane.lib)
    target_link_options(gelvane PRIVATE -Wl,--output-def,${def})
    add_custom_command(OUTPUT ${implib}
        COMMAND ${GELVANE_DLLTOOL} -m ${machine} -d gelvane.def -D $<TARGET_FILE_NAME:gelvane>
            -l gelvane.lib
        DEPENDS gelvane $<TARGET_FILE:gelvane>
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/src
        VERBATIM)
    add_custom_target(gelvane_import_library ALL DEPENDS ${implib})
    install(FILES ${def} ${implib} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# The zip: cmake --install's layout under a folder named after the version and the
# system, with every program and library stripped.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
else()
    set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME gelvane)
set(CPACK_PACKAGE_VENDOR Brontwell)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
include(CPack)
