# Runs gelvane-render under Windows on a world and on a link to it whose name is neither
# ASCII nor of any one ANSI code page, which reaches the program only through its UTF-16
# command line, and checks that both give the same --info text and the same picture.
# Usage: cmake -DEMULATOR=<command that runs a Windows program> -DRENDER=<gelvane-render.exe>
#              -DROOT=<drive prefix the program sees> -DWORLD=<world folder> -DOUT=<folder>
#              -P render_unicode_path.cmake
cmake_minimum_required(VERSION 3.25)
set(name "Café Мир 世界")
file(MAKE_DIRECTORY "${OUT}")
file(REMOVE "${OUT}/${name}")
file(CREATE_LINK "${WORLD}" "${OUT}/${name}" SYMBOLIC)

# Runs gelvane-render on world (as the program sees it) with the given options, writing
# the picture to picture; sets info to what it printed.
function(render world picture info)
    execute_process(COMMAND ${EMULATOR} "${RENDER}" --info "${world}"
        OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gelvane-render --info \"${world}\" failed (${failed}): ${errors}")
    endif()
    set(${info} "${text}" PARENT_SCOPE)
    execute_process(COMMAND ${EMULATOR} "${RENDER}" "${world}" -o "${ROOT}${picture}"
        --center 0,0 --size 256x192 --lighting
        ERROR_VARIABLE errors RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS "${picture}")
        message(FATAL_ERROR "gelvane-render \"${world}\" failed (${failed}): ${errors}")
    endif()
endfunction()

render("${ROOT}${WORLD}" "${OUT}/ascii.png" ascii)
render("${ROOT}${OUT}/${name}" "${OUT}/${name}.png" unicode)
if(NOT ascii MATCHES "spawn")
    message(FATAL_ERROR "gelvane-render --info printed no spawn: ${ascii}")
endif()
if(NOT unicode STREQUAL ascii)
    message(FATAL_ERROR "--info of \"${name}\" printed\n${unicode}\nnot\n${ascii}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/ascii.png" "${OUT}/${name}.png"
    RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "the picture of \"${name}\" differs from that of ${WORLD}")
endif()
file(SIZE "${OUT}/ascii.png" bytes)
message("gelvane-render drew \"${name}\" as ${WORLD}: ${bytes} bytes of PNG, the same --info")
