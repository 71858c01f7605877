# Checks that the programs' windows put every question to the user through their TUserDialogs:
# no direct exec() of a dialog (`.exec()`, `->exec()`) and no direct ZelMessageBox( in editor/,
# slideeditor/ or videomaker/app/, so that a test can answer whatever a command asks.
# Left out: the event loops, and the windows that run before or beside every window's dialogs
# (the start-up copy window, the report of an escaped exception, the online windows' runner).
# Run as: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<count>] -P DirectDialogs.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0009 NEW)
cmake_policy(SET CMP0057 NEW)

set(allowed
    editor/program/main.cpp
    editor/EditorStartup.cpp
    editor/FormCopyToAppData.cpp
    editor/online/OnlineEnvironment.cpp
    videomaker/app/QlvProgram.cpp
    videomaker/app/QlvApplication.cpp)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/editor/*.cpp" "${SOURCE_DIR}/editor/*.h"
     "${SOURCE_DIR}/slideeditor/*.cpp" "${SOURCE_DIR}/slideeditor/*.h"
     "${SOURCE_DIR}/videomaker/app/*.cpp" "${SOURCE_DIR}/videomaker/app/*.h")

set(faults "")
foreach(file ${files})
    if(file IN_LIST allowed)
        continue()
    endif()
    # The lines without the semicolons and brackets that would split or join them.
    file(READ "${SOURCE_DIR}/${file}" text)
    string(REGEX REPLACE "[][;]" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line ${lines})
        string(STRIP "${line}" shown)
        if(shown MATCHES "(\\.|->)exec\\(\\)|ZelMessageBox\\(" AND NOT shown MATCHES "^//")
            list(APPEND faults "${file}: ${shown}")
        endif()
    endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ReportFaults.cmake)
report_faults("direct dialogs in the programs' windows"
              "ask through the window's TUserDialogs (Message, or Ask for a window)" ${faults})
