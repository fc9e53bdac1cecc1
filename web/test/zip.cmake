# The page's ZIP as unzip reads it: the staged files, byte for byte and in their order,
# under one folder, each with mode rw-r--r-- and the time of the sources, and nothing
# else. Made by makeZip.cmake as the target web_zip makes it, from a tree without git
# (an unpacked source archive), whose time is its changelog's newest day; a checkout that
# git cannot read stops it with the reason and leaves no ZIP.
#   cmake -DSOURCE=dir -DNODE=node -DPREFIX=folder -DSTAGE=dir -DFILES=name;...
#         -DWORK=dir -P zip.cmake
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/cmake/tools.cmake)
skip_without(unzip=unzip zipinfo=unzip)
unset(ENV{SOURCE_DATE_EPOCH})

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/archive ${WORK}/broken)
file(COPY ${SOURCE}/CHANGELOG.md DESTINATION ${WORK}/archive)
file(COPY ${SOURCE}/CHANGELOG.md DESTINATION ${WORK}/broken)
file(WRITE ${WORK}/broken/.git "")

# make_zip(TREE ZIP RESULT ERRORS): packs the staged page as ZIP with the time of TREE.
function(make_zip tree zip result errors)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${tree} -DNODE=${NODE} -DZIP=${zip}
                          -DPREFIX=${PREFIX} -DSTAGE=${STAGE} "-DFILES=${FILES}"
                          -P ${CMAKE_CURRENT_LIST_DIR}/../makeZip.cmake
                  RESULT_VARIABLE status ERROR_VARIABLE text)
  set(${result} ${status} PARENT_SCOPE)
  set(${errors} "${text}" PARENT_SCOPE)
endfunction()

set(ZIP ${WORK}/${PREFIX}.zip)
make_zip(${WORK}/archive ${ZIP} status errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "making ${ZIP} failed: ${status}\n${errors}")
endif()

execute_process(COMMAND unzip -tq ${ZIP} RESULT_VARIABLE status OUTPUT_VARIABLE checked
                ERROR_VARIABLE checked)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "unzip -t ${ZIP}: ${checked}")
endif()

# The newest release's day, at midnight.
file(STRINGS ${SOURCE}/CHANGELOG.md heading LIMIT_COUNT 1
     REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9-]+$")
string(REGEX REPLACE ".* ([0-9]+)-([0-9]+)-([0-9]+)$" "\\1\\2\\3.000000" time "${heading}")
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

set(refused ${WORK}/refused.zip)
make_zip(${WORK}/broken ${refused} status errors)
string(REGEX REPLACE "[ \n]+" " " flat "${errors}")
string(FIND "${flat}" "which git log cannot tell" at)
if(status EQUAL 0 OR at EQUAL -1 OR EXISTS ${refused})
  message(FATAL_ERROR "a checkout that git cannot read: status ${status}, expected a failure "
                      "that says why and no ZIP; standard error:\n${errors}")
endif()
