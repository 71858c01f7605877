# Checks that every modal question of the product goes through the window's TUserDialogs, so that
# a test can answer whatever a command asks: no direct exec() of a dialog (`.exec()`, `->exec()`,
# a dialog's own `exec()`, `QDialog::exec()`), no direct ZelMessageBox(, no static Qt dialog
# (QFileDialog::get..., QMessageBox::question and its kind, QColorDialog::getColor, ...) and no
# QFileDialog of its own, in every folder but tests/, bench/, tools/ and testkit/ (and build
# trees).
# Left out: the dialogs' Qt implementation itself (the message box it shows and the colour
# picker it runs), the event loops, and the windows that run before or beside every window's
# dialogs (the start-up copy window, the report of an escaped exception, the online windows'
# runner).
# Run as: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<count>] -P DirectDialogs.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0009 NEW)
cmake_policy(SET CMP0057 NEW)

set(allowed
    dialogs/QtUserDialogs.cpp
    widgets/ZelMessageDialog.h
    widgets/ZelMessageDialog.cpp
    widgets/ZelColorDialog.cpp
    editor/program/main.cpp
    editor/EditorStartup.cpp
    editor/FormCopyToAppData.cpp
    editor/online/OnlineEnvironment.cpp
    videomaker/app/QlvProgram.cpp
    videomaker/app/QlvApplication.cpp)
set(not_product tests bench tools testkit)

file(GLOB folders RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(files "")
foreach(folder ${folders})
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}" OR folder IN_LIST not_product
       OR folder MATCHES "^\\." OR EXISTS "${SOURCE_DIR}/${folder}/CMakeCache.txt")
        continue()
    endif()
    file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    list(APPEND files ${found})
endforeach()

set(direct_forms
    "(\\.|->)exec\\(\\)" # a dialog run by its caller
    "(^|[^A-Za-z0-9_:.>])exec\\(\\)" # a dialog running itself
    "QDialog::exec\\("
    "ZelMessageBox\\("
    "Q(FileDialog|ColorDialog|InputDialog|FontDialog)::get[A-Za-z]*\\("
    "QMessageBox::(information|warning|critical|question|about|aboutQt)\\("
    "(new |<)QFileDialog|QFileDialog[ \t]+[A-Za-z_]")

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
        if(shown MATCHES "^//")
            continue()
        endif()
        foreach(form ${direct_forms})
            if(shown MATCHES "${form}")
                list(APPEND faults "${file}: ${shown}")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ReportFaults.cmake)
report_faults("direct dialogs in the product"
              "ask through the window's TUserDialogs (Message, a file or colour choice, or Ask)"
              ${faults})
