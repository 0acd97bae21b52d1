# Turns the Plug and Play manufacturer list ("ABC<tab>Company") into the rows of a C++ table.
# cmake -DLIST=pnp.ids -DTABLE=pnp_ids.inc -P pnp_ids.cmake
file(STRINGS ${LIST} lines ENCODING UTF-8)
set(rows "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z@]+)\t(.+)$")
        string(REPLACE "\\" "\\\\" name "${CMAKE_MATCH_2}")
        string(REPLACE "\"" "\\\"" name "${name}")
        string(APPEND rows "{\"${CMAKE_MATCH_1}\", \"${name}\"},\n")
    endif()
endforeach()
file(WRITE ${TABLE}.new "${rows}")
file(COPY_FILE ${TABLE}.new ${TABLE} ONLY_IF_DIFFERENT)
file(REMOVE ${TABLE}.new)
