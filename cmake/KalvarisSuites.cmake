# Run after a test program is built (cmake -P): lists its GoogleTest tests and writes CTEST_FILE,
# one CTest test per suite that runs exactly the suite's listed tests in one process.
#   TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_PREFIX (name prefix), TEST_FILTER (a GoogleTest filter
#   the listing starts from), TEST_LABEL (the program's name: ctest -L selects a program's suites),
#   SEPARATE_SUITES (comma-separated suites whose tests each run in a process of their own),
#   CTEST_FILE, TIMEOUT_FIRST and TIMEOUT_EACH (seconds for a suite's first test and each further
#   one).
cmake_minimum_required(VERSION 3.25)

set(filter)
if(TEST_FILTER)
    set(filter "--gtest_filter=${TEST_FILTER}")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests ${filter}
                WORKING_DIRECTORY "${TEST_WORKING_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
endif()

# The listing: "Suite." (maybe followed by "  # TypeParam = ...") then "  Test" lines (maybe
# followed by "  # GetParam() = ...").
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites)
set(suite)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "^DISABLED_")
            set(suite)
        else()
            list(APPEND suites "${suite}")
        endif()
    elseif(suite AND line MATCHES "^  ([^ #]+)")
        set(test "${CMAKE_MATCH_1}")
        if(NOT test MATCHES "^DISABLED_")
            string(MAKE_C_IDENTIFIER "${suite}" key)
            list(APPEND tests_${key} "${suite}.${test}")
        endif()
    endif()
endforeach()

set(script "")
function(add_one name filter count)
    math(EXPR timeout "${TIMEOUT_FIRST} + ${TIMEOUT_EACH} * (${count} - 1)")
    set(alone "")
    if(suite IN_LIST serial)
        set(alone " RUN_SERIAL TRUE")
    endif()
    string(APPEND script
           "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
           " TIMEOUT ${timeout} COST ${count} LABELS [==[${TEST_LABEL}]==]${alone})\n")
    set(script "${script}" PARENT_SCOPE)
endfunction()
string(REPLACE "," ";" separate "${SEPARATE_SUITES}")
string(REPLACE "," ";" serial "${SERIAL_SUITES}")
foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(LENGTH tests_${key} count)
    if(count EQUAL 0)
        continue()
    endif()
    if(suite IN_LIST separate)
        # A suite whose tests need a process each: one CTest test per test.
        foreach(test IN LISTS tests_${key})
            add_one("${TEST_PREFIX}${test}" "${test}" 1)
        endforeach()
    else()
        # The exact names, not "Suite.*": a filter the listing started from then still holds.
        list(JOIN tests_${key} ":" names)
        add_one("${TEST_PREFIX}${suite}" "${names}" ${count})
    endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
