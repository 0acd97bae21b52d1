# cmake -DOUTPUT=file -P join.cmake: joins the fragments of this folder, in the order of their names.
file(GLOB fragments ${CMAKE_CURRENT_LIST_DIR}/*.def)
file(WRITE ${OUTPUT} "")
foreach(fragment IN LISTS fragments)
    file(READ ${fragment} text)
    file(APPEND ${OUTPUT} "${text}\n")
endforeach()
