# Configures the project with flags that give another double arithmetic, and checks that
# each configuration stops with the message that names what is wrong.
#   cmake -DSOURCE=dir -DWORK=dir -DCXX=path -DGENERATOR=name -DMAKE_PROGRAM=path
#         -P floating_point.cmake
# SPDX-License-Identifier: MIT

# FLAGS|the start of the message (x86-64 g++).
set(cases
  "-mfpmath=387|xyz2geo needs every double operation rounded to double"
  "-ffast-math|xyz2geo needs IEEE binary64 arithmetic on double")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 flags)
  list(GET case 1 want)
  file(REMOVE_RECURSE "${WORK}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
                          "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}"
                          "-DCMAKE_CXX_FLAGS=${flags}" -DXYZ2GEO_TESTS=OFF
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  # The message as CMake wraps it, on one line.
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  string(FIND "${errors}" "${want}" found)
  if(status EQUAL 0 OR found EQUAL -1)
    message(SEND_ERROR "configured with ${flags}: status ${status}, and no '${want}' in\n"
                       "${errors}")
  endif()
endforeach()
