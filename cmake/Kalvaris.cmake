# kalvaris_library(<target> [SHARED] [SUBDIRS dir...] [LIBS lib...] [ALONE unit...])
# One library per folder: every *.cpp of the calling folder (and of the named sub-folders). Its
# units are batched as a test program's are (kalvaris_batch_units): the test build compiles the
# libraries once per CI run, and a batch parses the Qt headers once for eight units.
function(kalvaris_library target)
    cmake_parse_arguments(ARG "SHARED" "" "SUBDIRS;LIBS;ALONE" ${ARGN})
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(sub ${ARG_SUBDIRS})
        list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    if(ARG_SHARED)
        add_library(${target} SHARED ${sources})
    elseif(sources)
        add_library(${target} STATIC ${sources})
    else()
        add_library(${target} INTERFACE)
    endif()
    if(sources)
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
        kalvaris_batch_units(${target} ALONE ${ARG_ALONE})
    else()
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    endif()
endfunction()

# kalvaris_batch_units(<target>): with KALVARIS_UNITY_BUILD, the target's units are compiled in
# batches of a few. Every test and benchmark unit brings the same Qt, GoogleTest and standard
# headers, and most of a sanitised unit's processor time goes to compiling, instrumenting and
# describing their inline code: in a batch that is done once. A fixture of a file's anonymous
# namespace then sits in an included file, which GCC warns about for no fault. Two units of a
# batch that define the same name in their anonymous namespaces (or as static functions) fail to
# compile ("redefinition of", naming both files): share one helper, rename one, or list the unit
# ALONE to keep it out of the batches.
function(kalvaris_batch_units target)
    cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
    if(KALVARIS_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
        set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# kalvaris_test_units(<target> [ALONE unit...]): a test or benchmark program's units, batched. In
# the test build they are not optimised either (half their processor time again); the libraries
# they test keep -O1, and so does the test support library (its pixel comparisons).
function(kalvaris_test_units target)
    kalvaris_batch_units(${target} ${ARGN})
    if(KALVARIS_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# kalvaris_plain_rows(<library> unit...): the units of <library> that hold x86 vector rows. Without
# KALVARIS_VECTOR_CODE the library holds the plain rows only. With it, the units are compiled once
# more with the plain rows only, as the object library <library>_plain_rows: test programs linked
# with these objects run the rows of a processor without those instructions in the same build (the
# library's own units of the same names are then never pulled from its archive).
function(kalvaris_plain_rows library)
    if(NOT KALVARIS_VECTOR_CODE)
        target_compile_definitions(${library} PRIVATE KALVARIS_NO_VECTOR_CODE)
        return()
    endif()
    # The library's own objects of these units must keep their names: a batch holding one of them
    # would bring the batch's other units in twice beside the plain rows' objects.
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    add_library(${library}_plain_rows OBJECT ${ARGN})
    target_link_libraries(${library}_plain_rows PRIVATE ${library})
    target_compile_definitions(${library}_plain_rows PRIVATE KALVARIS_NO_VECTOR_CODE)
endfunction()

# kalvaris_discover_suites(<target> [PREFIX name-prefix] [FILTER gtest-filter] [SEPARATE suite...]):
# once <target> is built, each of its GoogleTest suites becomes one CTest test that runs the
# suite's tests in one process (cmake/KalvarisSuites.cmake). A process per test cost about ten
# times the processor time of the tests themselves under the sanitisers; a suite is the unit that
# shares a fixture anyway. A failing test is named in the suite's output. A suite may take 300 s
# for its first test and 60 s for each further one. The SEPARATE suites' tests need a process each
# (they check what a program remembers for its run): each is a CTest test of its own. The SERIAL
# suites run while no other test runs (they move the X server's focus between their windows).
set(KALVARIS_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KalvarisSuites.cmake)
function(kalvaris_discover_suites target)
    cmake_parse_arguments(ARG "" "PREFIX;FILTER" "SEPARATE;SERIAL" ${ARGN})
    if(NOT KALVARIS_SUITE_PROCESSES)
        gtest_discover_tests(${target} TEST_PREFIX "${ARG_PREFIX}" TEST_FILTER "${ARG_FILTER}"
                             WORKING_DIRECTORY ${KALVARIS_BIN_DIR} DISCOVERY_TIMEOUT 60
                             PROPERTIES TIMEOUT 300)
        return()
    endif()
    list(JOIN ARG_SEPARATE "," separate)
    list(JOIN ARG_SERIAL "," serial)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
    add_custom_command(TARGET ${target} POST_BUILD
                       BYPRODUCTS ${base}_suites.cmake
                       COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}>
                               -DTEST_WORKING_DIR=${KALVARIS_BIN_DIR} -DTEST_PREFIX=${ARG_PREFIX}
                               -DTEST_FILTER=${ARG_FILTER} -DTEST_LABEL=${target}
                               -DSEPARATE_SUITES=${separate} -DSERIAL_SUITES=${serial}
                               -DCTEST_FILE=${base}_suites.cmake
                               -DTIMEOUT_FIRST=300 -DTIMEOUT_EACH=60 -P ${KALVARIS_SUITES_SCRIPT}
                       VERBATIM)
    file(WRITE ${base}_include.cmake
         "if(EXISTS \"${base}_suites.cmake\")\n"
         "  include(\"${base}_suites.cmake\")\n"
         "else()\n"
         "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# The suites that run once more against the plain rows (a GoogleTest filter).
set(KALVARIS_PLAIN_ROW_SUITES "*BgraToYuv*:*ExportComposer*:*Composition*")

# kalvaris_test(<target> [SUBDIRS dir...] [LIBS lib...] [PLAIN_ROWS library...] [ALONE unit...]
#               [SEPARATE suite...] [SERIAL suite...]):
# every *.cpp of the calling folder (and of the named sub-folders) as one GoogleTest program. The
# ALONE units stay out of the batches (see kalvaris_batch_units); the SEPARATE suites run a
# process per test (see kalvaris_discover_suites). With PLAIN_ROWS, the
# same objects are linked once more as <target>_plain_rows with the plain rows of the named
# libraries (see kalvaris_plain_rows), and the plain-row suites of it run as "PlainRows.*".
function(kalvaris_test target)
    cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS;PLAIN_ROWS;ALONE;SEPARATE;SERIAL" ${ARGN})
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(sub ${ARG_SUBDIRS})
        list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    kalvaris_test_units(${target} ALONE ${ARG_ALONE})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kalvaris_testsupport GTest::gmock GTest::gtest GTest::gtest_main)
    kalvaris_discover_suites(${target} SEPARATE ${ARG_SEPARATE} SERIAL ${ARG_SERIAL})
    if(ARG_PLAIN_ROWS AND KALVARIS_VECTOR_CODE)
        set(plain ${target}_plain_rows)
        set(objects $<TARGET_OBJECTS:${target}>)
        foreach(library ${ARG_PLAIN_ROWS})
            list(APPEND objects $<TARGET_OBJECTS:${library}_plain_rows>)
        endforeach()
        add_executable(${plain} ${objects})
        set_target_properties(${plain} PROPERTIES LINKER_LANGUAGE CXX)
        target_link_libraries(${plain} PRIVATE ${ARG_LIBS} kalvaris_testsupport GTest::gmock GTest::gtest GTest::gtest_main)
        kalvaris_discover_suites(${plain} PREFIX "PlainRows." FILTER ${KALVARIS_PLAIN_ROW_SUITES}
                                 SEPARATE ${ARG_SEPARATE} SERIAL ${ARG_SERIAL})
    endif()
endfunction()

# kalvaris_bench(<target> [LIBS lib...] [ALONE unit...]): every *.cpp of the calling folder as one
# benchmark program (ALONE as for kalvaris_test).
function(kalvaris_bench target)
    cmake_parse_arguments(ARG "" "" "LIBS;ALONE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    kalvaris_test_units(${target} ALONE ${ARG_ALONE})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
