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
#   which others set from outside;
# - a free accessor handing out a static to change: `T &Name()` declared outside any class whose
#   definition returns a static of its file (a function-local one, or one behind another accessor),
#   except the registries below. platform/ is left out as for the setters.
# What such a member carried comes through the constructor, a method or a signal.
# Run as: cmake -DSOURCE_DIR=<tree> [-DEXPECT=<count>] -P Seams.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0009 NEW)
cmake_policy(SET CMP0057 NEW)

set(folders platform core kinetra engine layers project sound widgets dialogs timeline
    sounddialogs editor slideeditor videomaker)
set(programs "^(editor|slideeditor|videomaker)/")
set(name "[A-Za-z_][A-Za-z0-9_]*")
# The accessors that stand for what a run holds once, filled when it starts; none is a window's.
set(registries
    AppLog           # the run's one log, written from every thread
    TempManager      # the run's temporary folder, removed when it ends
    FormatManager    # the output formats, built once from the codec tables
    LayerKindHooks   # how the engine reaches the layer kinds it cannot know, filled by layers/
    LayerEngineHooks # how layers reach the texture cache's size limits
    MediaFolders     # the program and application-data folders, fixed for the run
)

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
set(accessors "")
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
               NOT line MATCHES "^const[ \t]" AND
               line MATCHES "^${name}(::${name})*(<.*>)?[ \t]*&[ \t]*(${name})[ \t]*\\(\\)[ \t]*(//.*)?$")
            if(NOT CMAKE_MATCH_3 IN_LIST registries)
                list(APPEND accessors "${CMAKE_MATCH_3}")
            endif()
        elseif(NOT inClass AND NOT inStruct AND NOT header MATCHES "^platform/" AND
               line MATCHES "^[A-Za-z].*[^A-Za-z0-9_:](Set[A-Z][A-Za-z0-9_]*)[ \t]*\\(")
            list(APPEND setters "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endforeach()

# The statics of a file's lines, as patterns of their uses: file-scope static variables, and
# accessors returning a local static.
function(file_statics lines out)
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
    set(${out} "${statics}" PARENT_SCOPE)
endfunction()

# Appends "<source>: <name> <what>" to faults for each definition of one of names (a regex of
# alternatives, matched by start) whose body reaches a static of its file: its own local static
# or a use of another.
function(refuse_definitions_reaching_statics start names what)
    foreach(source ${sources})
        file(STRINGS "${SOURCE_DIR}/${source}" defined REGEX "^[A-Za-z].*${start}(${names})[ \t]*\\(")
        if(NOT defined)
            continue()
        endif()
        read_lines("${SOURCE_DIR}/${source}" lines)
        file_statics("${lines}" statics)
        if(NOT statics)
            continue()
        endif()
        list(JOIN statics "|" staticUses)
        # Each definition's lines, up to the closing brace at the start of a line.
        set(body "")
        set(defined "")
        foreach(line ${lines})
            if(defined STREQUAL "" AND line MATCHES "^[A-Za-z].*${start}(${names})[ \t]*\\(")
                set(defined "${CMAKE_MATCH_1}")
                set(body "")
            endif()
            if(NOT defined STREQUAL "")
                string(APPEND body " ${line} ")
                if(line MATCHES "^}" OR line MATCHES "^[A-Za-z].*}[ \t]*$")
                    if(body MATCHES "{.*(${staticUses})" OR
                       "${defined}[ \t]*\\(\\)" IN_LIST statics)
                        list(APPEND faults "${source}: ${defined} ${what}")
                    endif()
                    set(defined "")
                endif()
            endif()
        endforeach()
    endforeach()
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

# A free setter is refused when its definition reaches a static of its file.
if(setters)
    list(REMOVE_DUPLICATES setters)
    list(JOIN setters "|" setterNames)
    refuse_definitions_reaching_statics("[^A-Za-z0-9_:]" "${setterNames}"
                                        "stores into a static of its file")
endif()
# So is an accessor whose definition hands out one.
if(accessors)
    list(REMOVE_DUPLICATES accessors)
    list(JOIN accessors "|" accessorNames)
    refuse_definitions_reaching_statics("&[ \t]*" "${accessorNames}"
                                        "hands out a static of its file to change")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ReportFaults.cmake)
report_faults("seams in product headers (test hooks, static-backed setters and accessors, public std::function fields)"
              "pass what they carry through the constructor, a method or a signal" ${faults})
