# Formats the manual page with man, groff and mandoc, each at its strictest, and fails
# on any warning.
#   cmake -DPAGE=file -DTOOLS=man=man-db,... -P manual.cmake
# TOOLS names the tools it needs with their Debian packages; without them it is skipped.
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
string(REPLACE "," ";" TOOLS "${TOOLS}")
skip_without(${TOOLS})

function(check name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(SEND_ERROR "${name}: status ${status}\n${errors}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

check(groff groff -ww -z -man "${PAGE}")
check(mandoc mandoc -T lint -W style "${PAGE}")
if(NOT output STREQUAL "")
  message(SEND_ERROR "mandoc -T lint:\n${output}")
endif()
check(man ${CMAKE_COMMAND} -E env MANWIDTH=80 man --warnings -l "${PAGE}")
if(NOT output MATCHES "XYZ2GEO\\(1\\)")
  message(SEND_ERROR "man -l wrote no page:\n${output}")
endif()
