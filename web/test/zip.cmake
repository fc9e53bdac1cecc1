# The page's ZIP as unzip reads it: the staged files, byte for byte and in their order,
# under one folder, each with the ZIP's time (to the two seconds a ZIP holds) and mode
# rw-r--r--, and nothing else. MAKE_ZIP is the command that makes it (node make-zip.js).
#   cmake -DMAKE_ZIP=command -DPREFIX=folder -DSTAGE=dir -DFILES=name;... -DTIME=seconds
#         -DWORK=dir -P zip.cmake
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/cmake/tools.cmake)
skip_without(unzip=unzip zipinfo=unzip)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ZIP ${WORK}/${PREFIX}.zip)
execute_process(COMMAND ${MAKE_ZIP} ${ZIP} ${TIME} ${PREFIX} ${STAGE} ${FILES}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "making ${ZIP} failed: ${status}")
endif()

execute_process(COMMAND unzip -tq ${ZIP} RESULT_VARIABLE status OUTPUT_VARIABLE checked
                ERROR_VARIABLE checked)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "unzip -t ${ZIP}: ${checked}")
endif()

math(EXPR even "${TIME} - ${TIME} % 2")
set(ENV{SOURCE_DATE_EPOCH} ${even})
string(TIMESTAMP time "%Y%m%d.%H%M%S" UTC)
set(expected "")
foreach(name IN LISTS FILES)
  file(SIZE ${STAGE}/${name} size)
  string(APPEND expected "-rw-r--r-- ${size} ${time} ${PREFIX}/${name}\n")
endforeach()
execute_process(COMMAND zipinfo -T -s ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
# Each entry's line without the header and the summary, in the fields mode, size, time
# and name.
string(REGEX MATCHALL "[^\n]*\n" lines "${listing}")
set(got "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([-a-z]+) +[0-9.]+ +[a-z]+ +([0-9]+) +[a-zA-Z-]+ +[a-zA-Z]+ +([0-9.]+) +(.*)\n$")
    string(APPEND got "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4}\n")
  endif()
endforeach()
if(NOT status EQUAL 0 OR NOT got STREQUAL expected)
  message(FATAL_ERROR "zipinfo ${ZIP} (status ${status}):\n${listing}\nexpected:\n${expected}")
endif()

execute_process(COMMAND unzip -q ${ZIP} -d ${WORK}/unzipped RESULT_VARIABLE status)
foreach(name IN LISTS FILES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${STAGE}/${name}
                          ${WORK}/unzipped/${PREFIX}/${name} RESULT_VARIABLE differ)
  if(NOT status EQUAL 0 OR differ)
    message(FATAL_ERROR "${PREFIX}/${name} from ${ZIP} differs from ${STAGE}/${name}")
  endif()
endforeach()
