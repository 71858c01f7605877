# Checks that no product header declares a hook for tests to swap: a static or extern
# std::function, a function handing out a std::function to assign, or a seam whose comment says
# tests replace it. A window gets what it calls through its constructor or its user dialogs.
# Run as: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<count>] -P FunctionHooks.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0009 NEW)

set(folders platform core kinetra engine layers project sound widgets dialogs timeline
    sounddialogs editor slideeditor videomaker)
set(globs)
foreach(folder ${folders})
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.h")
endforeach()
file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" ${globs})

set(hook "(static|extern)[ \t]+std::function[ \t]*<")
set(handedOut "std::function[ \t]*<.*>[ \t]*&[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\\([ \t]*\\)")
set(seam "[Tt]ests? replaces?")
set(faults "")
foreach(header ${headers})
    file(STRINGS "${SOURCE_DIR}/${header}" hits REGEX "${hook}|${handedOut}|${seam}")
    foreach(hit ${hits})
        string(STRIP "${hit}" hit)
        string(REPLACE ";" "" hit "${hit}")
        list(APPEND faults "${header}: ${hit}")
    endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ReportFaults.cmake)
report_faults("hooks for tests to replace in product headers"
              "pass the collaborator to the constructor or ask through the user dialogs" ${faults})
