# Formats the manual page with man, groff and mandoc, each at its strictest, and fails
# on any warning.
#   cmake -DPAGE=file -DMAN=path -DGROFF=path -DMANDOC=path -P manual.cmake
# SPDX-License-Identifier: MIT

foreach(tool MAN GROFF MANDOC)
  if(NOT ${tool})
    string(TOLOWER ${tool} name)
    message(FATAL_ERROR "${name} is missing: it comes with the Debian package man-db, "
                        "groff or mandoc")
  endif()
endforeach()

function(check name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(SEND_ERROR "${name}: status ${status}\n${errors}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

check(groff ${GROFF} -ww -z -man "${PAGE}")
check(mandoc ${MANDOC} -T lint -W style "${PAGE}")
if(NOT output STREQUAL "")
  message(SEND_ERROR "mandoc -T lint:\n${output}")
endif()
check(man ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l "${PAGE}")
if(NOT output MATCHES "XYZ2GEO\\(1\\)")
  message(SEND_ERROR "man -l wrote no page:\n${output}")
endif()
