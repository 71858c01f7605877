# Checks that no product header opens a seam through which tests or callers swap what a window or
# a unit does behind its back:
# - a test seam: a name with "TestHook", a comment calling a member a test hook, or a class flag
#   defined in the header (`static inline` and not const) that anyone may flip;
# - a free setter backed by a static: `Set<Name>(...)` declared outside any class whose
#   definition stores into a static of its file (a static variable, or a function-local static
#   behind an accessor). platform/ is left out: its layers stand for what the system holds once
#   per process (the settings store for the registry);
# - a public std::function field (or a field of a std::function alias of the same header) of a
#   class of the programs (editor, slideeditor, videomaker) or of an action object (TActions...),
#   which others set from outside.
# What such a member carried comes through the constructor, a method or a signal.
# Run as: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<count>] -P Seams.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0009 NEW)

set(folders platform core kinetra engine layers project sound widgets dialogs timeline
    sounddialogs editor slideeditor videomaker)
set(programs "^(editor|slideeditor|videomaker)/")
set(name "[A-Za-z_][A-Za-z0-9_]*")

# The lines of a file, without the semicolons and brackets that would split or join them.
function(read_lines file out)
    file(READ "${file}" text)
    string(REPLACE ";" "" text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(headerGlobs)
set(sourceGlobs)
foreach(folder ${folders})
    list(APPEND headerGlobs "${SOURCE_DIR}/${folder}/*.h")
    list(APPEND sourceGlobs "${SOURCE_DIR}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" ${headerGlobs})
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" ${sourceGlobs})

set(faults "")
set(setters "")
foreach(header ${headers})
    read_lines("${SOURCE_DIR}/${header}" lines)
    # Aliases of std::function declared in this header count as std::function.
    set(functionTypes "std::function[ \t]*<.*>")
    foreach(line ${lines})
        if(line MATCHES "using[ \t]+(${name})[ \t]*=[ \t]*std::function[ \t]*<")
            string(APPEND functionTypes "|${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(inClass FALSE)
    set(inStruct FALSE)
    set(isPublic FALSE)
    set(className "")
    foreach(line ${lines})
        if(line MATCHES "^class ${name}[^A-Za-z0-9_]")
            set(inClass TRUE)
            string(REGEX REPLACE "^class (${name}).*" "\\1" className "${line}")
            set(isPublic FALSE)
        elseif(line MATCHES "^struct " AND NOT line MATCHES "^struct ${name}$")
            set(inStruct TRUE)
        elseif(line MATCHES "^}")
            set(inClass FALSE)
            set(inStruct FALSE)
        elseif(line MATCHES "^public:")
            set(isPublic TRUE)
        elseif(line MATCHES "^(private|protected|signals|public slots|private slots):")
            set(isPublic FALSE)
        endif()
        string(STRIP "${line}" shown)
        if(line MATCHES "TestHook" OR line MATCHES "//.*[Tt]est hook")
            list(APPEND faults "${header}: test seam: ${shown}")
        elseif(line MATCHES "^[ \t]+static[ \t]+inline[ \t]" AND
               NOT line MATCHES "const|\\(")
            list(APPEND faults "${header}: class flag anyone may flip: ${shown}")
        elseif(inClass AND isPublic AND
               (header MATCHES "${programs}" OR className MATCHES "^TActions") AND
               line MATCHES "^    (${functionTypes})[ \t]+${name}[ \t]*(=.*|{.*})?(//.*)?$")
            list(APPEND faults "${header}: public std::function field: ${shown}")
        elseif(NOT inClass AND NOT inStruct AND NOT header MATCHES "^platform/" AND
               line MATCHES "^[A-Za-z].*[^A-Za-z0-9_:](Set[A-Z][A-Za-z0-9_]*)[ \t]*\\(")
            list(APPEND setters "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endforeach()

# A free setter is refused when its definition reaches a static of its file.
if(setters)
    list(REMOVE_DUPLICATES setters)
    list(JOIN setters "|" setterNames)
    foreach(source ${sources})
        file(STRINGS "${SOURCE_DIR}/${source}" defined REGEX "^[A-Za-z].*[^A-Za-z0-9_:](${setterNames})[ \t]*\\(")
        if(NOT defined)
            continue()
        endif()
        read_lines("${SOURCE_DIR}/${source}" lines)
        # The statics: file-scope static variables, and accessors returning a local static.
        set(statics "")
        set(accessor "")
        foreach(line ${lines})
            if(accessor AND line MATCHES "^[ \t]+static[ \t]" AND NOT line MATCHES "static[ \t]+const")
                list(APPEND statics "${accessor}[ \t]*\\(\\)")
            endif()
            set(accessor "")
            if(line MATCHES "&[ \t]*(${name})[ \t]*\\(\\)[ \t]*{$")
                set(accessor "${CMAKE_MATCH_1}")
            elseif(NOT line MATCHES "^static[ \t]+(const|constexpr)" AND
                   line MATCHES "^static[ \t]+[^(={]*[ \t*&](${name})[ \t]*(=.*|{.*})?$")
                list(APPEND statics "[^A-Za-z0-9_]${CMAKE_MATCH_1}[^A-Za-z0-9_(]")
            endif()
        endforeach()
        if(NOT statics)
            continue()
        endif()
        list(JOIN statics "|" staticUses)
        # Each definition's lines, up to the closing brace at the start of a line.
        set(body "")
        set(setter "")
        foreach(line ${lines})
            if(setter STREQUAL "" AND line MATCHES "^[A-Za-z].*[^A-Za-z0-9_:](${setterNames})[ \t]*\\(")
                set(setter "${CMAKE_MATCH_1}")
                set(body "")
            endif()
            if(NOT setter STREQUAL "")
                string(APPEND body " ${line} ")
                if(line MATCHES "^}" OR line MATCHES "^[A-Za-z].*}[ \t]*$")
                    if(body MATCHES "{.*(${staticUses})")
                        list(APPEND faults "${source}: ${setter} stores into a static of its file")
                    endif()
                    set(setter "")
                endif()
            endif()
        endforeach()
    endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ReportFaults.cmake)
report_faults("seams in product headers (test hooks, static-backed setters, public std::function fields)"
              "pass what they carry through the constructor, a method or a signal" ${faults})
