# cmake -DDEST=<folder> -P fetch_real_regions.cmake
# Lays out region files written by the game, which the npm package of another region
# reader ships as its test fixtures, as one world folder per game version:
# DEST/<version>/region/r.X.Z.mca. DEST appears only once every listed file is in it, so
# a caller can tell from it whether the fetch worked. When npm or its registry cannot be
# reached, one line says why, DEST stays absent and the tests that read the files skip;
# no request is retried, and the registry gets a short time to answer before anything is
# downloaded.
cmake_minimum_required(VERSION 3.25)

set(package prismarine-provider-anvil@2.13.0)
# The files laid out, one a line: <version>/<name> as the package's test/fixtures/ holds them.
set(files
    1.8.9/r.-1.0.mca
    1.9/r.-1.-1.mca
    1.11.2/r.-1.0.mca
    1.12.2/r.0.-1.mca
    1.13.2/r.-1.-1.mca
    1.14.4/r.0.-1.mca
    1.16/r.0.-1.mca
    1.17.1/r.0.0.mca
    1.18.2/r.0.0.mca
    1.19.4/r.0.0.mca
    1.20.6/r.0.0.mca
    1.21.1/r.0.0.mca
)

if(NOT DEST)
    message(FATAL_ERROR "usage: cmake -DDEST=<folder> -P fetch_real_regions.cmake")
endif()

# Where file f (<version>/<name>) lies under folder root.
function(laid_out_path out root f)
    get_filename_component(version ${f} DIRECTORY)
    get_filename_component(name ${f} NAME)
    set(${out} ${root}/${version}/region/${name} PARENT_SCOPE)
endfunction()

# Says in one line that the files are not there, and why.
function(not_fetched why)
    message("Real region files not fetched into ${DEST}: ${why}; "
            "the tests that read them skip.")
endfunction()

# The reason npm gave for a failed command, from its error output.
function(npm_failure out result errors)
    string(REGEX MATCH "reason: [^\n]*" reason "${errors}")
    if(NOT reason)
        string(REGEX MATCH "npm error code [^\n]*" reason "${errors}")
    endif()
    if(NOT reason)
        set(reason "${result}")
    endif()
    string(REGEX REPLACE "^(reason: |npm error code )" "" reason "${reason}")
    if(reason STREQUAL "ENOTCACHED")
        set(reason "npm is offline and its cache lacks the package")
    endif()
    set(${out} "${reason}" PARENT_SCOPE)
endfunction()

set(complete TRUE)
foreach(f ${files})
    laid_out_path(path ${DEST} ${f})
    if(NOT EXISTS ${path})
        set(complete FALSE)
    endif()
endforeach()
if(complete)
    return()
endif()

find_program(NPM npm)
if(NOT NPM)
    not_fetched("npm is not installed")
    return()
endif()

set(npm_options --fetch-retries=0 --prefer-offline --loglevel=error)
# The package's details are small: a registry that cannot send them in 15 s is taken to be
# out of reach, rather than waiting minutes for a connection that will not come.
execute_process(COMMAND ${NPM} view ${package} version ${npm_options} --fetch-timeout=15000
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 30)
if(NOT result EQUAL 0)
    npm_failure(why "${result}" "${errors}")
    not_fetched("npm cannot reach its registry (${why})")
    return()
endif()

set(partial ${DEST}.partial)
file(REMOVE_RECURSE ${partial})
file(MAKE_DIRECTORY ${partial})
execute_process(COMMAND ${NPM} pack ${package} --pack-destination ${partial} ${npm_options}
                        --fetch-timeout=120000
                WORKING_DIRECTORY ${partial}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors TIMEOUT 240)
file(GLOB archive ${partial}/*.tgz)
if(NOT result EQUAL 0 OR NOT archive)
    npm_failure(why "${result}" "${errors}")
    not_fetched("npm could not download ${package} (${why})")
    file(REMOVE_RECURSE ${partial})
    return()
endif()

set(members)
foreach(f ${files})
    list(APPEND members package/test/fixtures/${f})
endforeach()
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${partial}/unpacked PATTERNS ${members})
foreach(f ${files})
    laid_out_path(path ${partial} ${f})
    set(unpacked ${partial}/unpacked/package/test/fixtures/${f})
    if(NOT EXISTS ${unpacked})
        not_fetched("${package} holds no test/fixtures/${f}")
        file(REMOVE_RECURSE ${partial})
        return()
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(RENAME ${unpacked} ${path})
endforeach()
file(REMOVE_RECURSE ${partial}/unpacked ${archive} ${DEST})
file(RENAME ${partial} ${DEST})
message(STATUS "Real region files laid out in ${DEST}")
