# Runs Node's test runner on test files, its report shown as it comes, and tells ctest
# what the run was: a run that fails fails, whatever it skipped; a run that passes with
# tests skipped ends as skipped, naming them and why; a clean run passes. (ctest counts
# a skip pattern whatever the status, so the pattern must never be in a failing run.)
#   cmake -DNODE=... -P node_test.cmake -- FILE...
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)

set(files "")
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(after_dashes)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes ON)
  endif()
endforeach()
if(NOT files)
  message(FATAL_ERROR "node_test.cmake: no test files after --")
endif()

# The TAP reporter, whatever Node's default, for the counts at its end: "# fail N",
# "# skipped N", and a skipped test's line "ok N - NAME # SKIP REASON".
execute_process(COMMAND "${NODE}" --test --test-reporter=tap ${files}
  RESULT_VARIABLE status OUTPUT_VARIABLE report ECHO_OUTPUT_VARIABLE)
if(NOT status STREQUAL "0" OR report MATCHES "\n# (fail|cancelled) [1-9]")
  message(FATAL_ERROR "node --test failed (status ${status})")
endif()
if(report MATCHES "\n# skipped ([1-9][0-9]*)")
  set(count ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "[^\n]* # SKIP[^\n]*" skipped "${report}")
  list(TRANSFORM skipped STRIP)
  list(JOIN skipped "\n  " skipped)
  skip("Node skipped ${count} of its tests:\n  ${skipped}")
endif()
