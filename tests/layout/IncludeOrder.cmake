# Checks the layout of the tree: every include runs down the folder order, no two headers share a
# file name nor two product headers define a class of the same name, and every test folder names
# the folder it tests (what bench/ may include is CheckIncludes.cmake's). Run as: cmake -DSOURCE_DIR=<tree> -P IncludeOrder.cmake
cmake_policy(SET CMP0009 NEW)

# The folders in their order: a file may include from its own rank or below. Folders of one rank
# that are different programs (editor, videomaker) may not include each other.
set(ranks
    "platform 0" "core 1" "kinetra 2" "engine 3" "layers 4" "project 5" "sound 6" "widgets 7"
    "dialogs 8" "timeline 9" "sounddialogs 10" "slideeditor 11" "editor 12" "videomaker 12")
set(product_folders platform core kinetra engine layers project sound widgets dialogs timeline
    sounddialogs editor slideeditor videomaker)

# The ranked folder a path belongs to (the longest matching prefix), or "" when none.
function(folder_of path out)
    set(best "")
    foreach(entry ${ranks})
        separate_arguments(pair UNIX_COMMAND "${entry}")
        list(GET pair 0 folder)
        string(LENGTH "${folder}" len)
        string(LENGTH "${best}" bestlen)
        string(FIND "${path}" "${folder}/" at)
        if(at EQUAL 0 AND len GREATER bestlen)
            set(best "${folder}")
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(rank_of folder out)
    foreach(entry ${ranks})
        separate_arguments(pair UNIX_COMMAND "${entry}")
        list(GET pair 0 name)
        if(name STREQUAL folder)
            list(GET pair 1 rank)
            set(${out} ${rank} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} -1 PARENT_SCOPE)
endfunction()

# The program a folder belongs to, for folders of one rank.
function(program_of folder out)
    string(REGEX REPLACE "/.*" "" top "${folder}")
    set(${out} "${top}" PARENT_SCOPE)
endfunction()

set(faults "")
set(globs)
foreach(folder ${product_folders} bench tools)
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${globs})

foreach(file ${files})
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    folder_of("${file}" from)
    rank_of("${from}" from_rank)
    program_of("${from}" from_program)
    foreach(line ${includes})
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" target "${line}")
        if(from STREQUAL "")
            continue()
        endif()
        folder_of("${target}" to)
        if(to STREQUAL "" OR to STREQUAL from)
            continue()
        endif()
        rank_of("${to}" to_rank)
        program_of("${to}" to_program)
        if(to_rank GREATER from_rank)
            list(APPEND faults "${file}: ${from} includes ${target}, which stands above it")
        elseif(to_rank EQUAL from_rank AND NOT to_program STREQUAL from_program)
            list(APPEND faults "${file}: ${from} includes ${target}, another program")
        endif()
    endforeach()
endforeach()

# Header names are unique in the whole tree (tests and tools included).
file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h")
list(FILTER headers EXCLUDE REGEX "^((build|\\.git)[^/]*|tests/layout/sample)/")
set(seen_names "")
foreach(header ${headers})
    get_filename_component(name "${header}" NAME)
    string(TOLOWER "${name}" key)
    list(FIND seen_names "${key}" at)
    if(at GREATER -1)
        list(GET seen_paths ${at} other)
        list(APPEND faults "two headers named ${name}: ${other} and ${header}")
    else()
        list(APPEND seen_names "${key}")
        list(APPEND seen_paths "${header}")
    endif()
endforeach()

# Class names defined at the top level of product headers are unique.
set(seen_classes "")
foreach(file ${files})
    if(NOT file MATCHES "\\.h$" OR file MATCHES "^(bench|tools)/")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" definitions
         REGEX "^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(final[ \t]*)?[:{]")
    foreach(line ${definitions})
        string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\2" class "${line}")
        list(FIND seen_classes "${class}" at)
        if(at GREATER -1)
            list(GET seen_class_files ${at} other)
            list(APPEND faults "class ${class} is defined twice: ${other} and ${file}")
        else()
            list(APPEND seen_classes "${class}")
            list(APPEND seen_class_files "${file}")
        endif()
    endforeach()
endforeach()

# Every folder under tests/ names a folder of the tree, so that tests move with what they test.
# The shared folders hold no suite of one folder; the others listed are suites that need a
# process of their own beside the suite of the folder they test.
set(shared_test_folders support data layout fuzz generated sanitizers)
set(test_folders_of_their_own
    "editor/music/disk"     # SDL's disk audio driver, chosen before the first sound plays
    "sounddialogs/recorder" # the same driver, recording from a file
    "videomaker/app/window" # the window needs a QApplication of its own
    "kinetra/stub"          # a library the binding tests load, no suite
    "sweeps")               # one table over every window of both programs
file(GLOB_RECURSE test_files RELATIVE "${SOURCE_DIR}/tests" "${SOURCE_DIR}/tests/*")
set(test_folders "")
foreach(test_file ${test_files})
    get_filename_component(test_folder "${test_file}" DIRECTORY)
    if(test_folder STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE "/.*" "" top "${test_folder}")
    list(FIND shared_test_folders "${top}" shared)
    list(FIND test_folders_of_their_own "${test_folder}" own)
    if(shared GREATER -1 OR own GREATER -1)
        continue()
    endif()
    list(FIND product_folders "${top}" product)
    if((product EQUAL -1 AND NOT top STREQUAL "tools")
       OR NOT IS_DIRECTORY "${SOURCE_DIR}/${test_folder}")
        list(APPEND test_folders "tests/${test_folder}")
    endif()
endforeach()
list(REMOVE_DUPLICATES test_folders)
foreach(test_folder ${test_folders})
    list(APPEND faults "${test_folder} names no folder of the tree")
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "Layout faults:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "Layout holds for ${count} files")
