# Checks that the main window's action objects (classes TActions... in headers named Actions*.h
# under editor/ and widgets/) get their collaborators through their constructors: no file assigns a public pointer field of one from
# outside (`sb.TimeLine = ...`, `ActionsProject->Window = ...`). A field a class fills itself
# (a page's controls) is assigned without an object in front of it and is not counted.
# Run as: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<count>] -P ActionFields.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0009 NEW)

set(folders platform core kinetra engine layers project sound widgets dialogs timeline editor
    slideeditor videomaker tools tests bench testkit)
set(name "[A-Za-z_][A-Za-z0-9_]*")

# The public pointer fields (not `*const`) of the action classes in the tree.
set(fields "")
set(globs)
foreach(folder editor widgets)
    list(APPEND globs "${SOURCE_DIR}/${folder}/Actions*.h")
endforeach()
file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" ${globs})
# The check's own sample tree is not part of the product.
list(FILTER headers EXCLUDE REGEX "^tests/layout/")
foreach(header ${headers})
    # Semicolons would split the lines (they end declarations only) and brackets would join them.
    file(READ "${SOURCE_DIR}/${header}" text)
    string(REPLACE ";" "" text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(inAction FALSE)
    set(isPublic FALSE)
    foreach(line ${lines})
        if(line MATCHES "^class (TActions${name})")
            set(inAction TRUE)
            set(isPublic FALSE)
        elseif(line MATCHES "^class " OR line MATCHES "^struct " OR line MATCHES "^}")
            set(inAction FALSE)
        elseif(line MATCHES "^public:")
            set(isPublic TRUE)
        elseif(line MATCHES "^(private|protected):")
            set(isPublic FALSE)
        elseif(inAction AND isPublic AND line MATCHES "^    [A-Za-z_][A-Za-z0-9_:<>]* \\*")
            # "Type *A = nullptr, *B" : every name after a star that is not const.
            string(REGEX MATCHALL "\\*[ \t]*${name}[ \t]*(=|,|$)" declared "${line}")
            foreach(one ${declared})
                string(REGEX REPLACE "^\\*[ \t]*(${name}).*" "\\1" field "${one}")
                if(NOT field STREQUAL "const")
                    list(APPEND fields "${field}")
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES fields)
list(JOIN fields "|" alternatives)

# Every assignment `<object>.<field> =` or `<object>-><field> =` whose object is an action
# object: named Actions..., or declared in the same file with an action class as its type.
set(faults "")
set(globs)
foreach(folder ${folders})
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${globs})
list(FILTER files EXCLUDE REGEX "^tests/layout/")
if(alternatives)
    set(assignment "(${name})(\\.|->)(${alternatives})[ \t]*=[^=]")
    foreach(file ${files})
        file(STRINGS "${SOURCE_DIR}/${file}" hits REGEX "${assignment}")
        if(NOT hits)
            continue()
        endif()
        file(READ "${SOURCE_DIR}/${file}" text)
        foreach(hit ${hits})
            string(REGEX MATCH "${assignment}" found "${hit}")
            string(REGEX REPLACE "${assignment}" "\\1" object "${found}")
            if(object MATCHES "^Actions[A-Z]" OR
               text MATCHES "TActions${name}[ \t&*>]+${object}[^A-Za-z0-9_]")
                string(STRIP "${hit}" hit)
                string(REPLACE ";" "" hit "${hit}")
                list(APPEND faults "${file}: ${hit}")
            endif()
        endforeach()
    endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ReportFaults.cmake)
report_faults("public pointer fields of action objects set from outside their constructors"
              "pass them to the constructor" ${faults})
