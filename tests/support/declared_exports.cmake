# Sets `expected` to the sorted names of the functions that include/gelvane.h and
# include/gelvane_ext.h declare: the eight of the map library and the Gv extensions, the only
# names the library may export.
set(expected "")
foreach(header gelvane.h gelvane_ext.h)
    file(READ "${CMAKE_CURRENT_LIST_DIR}/../../include/${header}" text)
    string(REGEX MATCHALL "GELVANE_API[^;(]*GELVANE_CALL [A-Za-z0-9_]+\\(" declarations "${text}")
    foreach(declaration IN LISTS declarations)
        string(REGEX REPLACE ".* ([A-Za-z0-9_]+)\\($" "\\1" name "${declaration}")
        list(APPEND expected "${name}")
    endforeach()
endforeach()
list(SORT expected)
