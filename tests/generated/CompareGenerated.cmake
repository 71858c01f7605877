# Runs GENERATOR into the scratch folder OUT and compares each of FILES ("|"-separated paths
# under the resources folder) with the committed copy under COMMITTED.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed: ${result}")
endif()
string(REPLACE "|" ";" files "${FILES}")
set(stale "")
foreach(file ${files})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${file} ${COMMITTED}/${file}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale ${file})
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "Committed files differ from what the generator writes now (run it on "
                        "resources/ and commit): ${stale}")
endif()
