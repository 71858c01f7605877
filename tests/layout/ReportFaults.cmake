# report_faults(<what> <fix> <fault>...): lists the faults a check found. With EXPECT (a check run
# over its own sample) it fails unless exactly that many were found; without, it fails on any,
# saying what was found and how to mend it.
function(report_faults what fix)
    set(faults ${ARGN})
    list(LENGTH faults count)
    foreach(fault ${faults})
        message(STATUS "${fault}")
    endforeach()
    if(DEFINED EXPECT AND NOT count EQUAL EXPECT)
        message(FATAL_ERROR "found ${count} ${what}, expected ${EXPECT}")
    elseif(NOT DEFINED EXPECT AND count GREATER 0)
        message(FATAL_ERROR "${count} ${what}; ${fix}")
    endif()
endfunction()
