# The knife-edge listing through the program, against a reference or another run of it.
#   cmake -DMODE=corpus -DGENERATOR=... -DRECORDS=n -DWORK=dir -P knife.cmake
#     writes WORK/knife-edges.in
#   cmake -DMODE=reference -DPROGRAM=... -DREFERENCE=... -DWORK=dir -P knife.cmake
#     the program's bytes and status equal those of the reference program
#   cmake -DMODE=tunables -DPROGRAM=... -DTUNABLES=... -DWORK=dir -P knife.cmake
#     the program's bytes and status equal those of the program under GLIBC_TUNABLES
#   cmake -DMODE=expected -DPROGRAM=... [-DEMULATOR=...] -DLISTING=file -DEXPECTED=file
#         -DWORK=dir -P knife.cmake
#     the program (run by the emulator, if any) gives the expected bytes and status 0 on
#     a listing made before, by another build
# A mismatch shows the differing records.
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
if(MODE STREQUAL "expected" AND NOT EXISTS "${EXPECTED}")
  skip("there is no knife-edge listing of a Linux test build in ${EXPECTED} "
       "(cmake --workflow --preset test makes it)")
endif()
if(DEFINED LISTING)
  set(listing "${LISTING}")
else()
  set(listing "${WORK}/knife-edges.in")
endif()
if(MODE STREQUAL "corpus")
  execute_process(COMMAND "${GENERATOR}" ${RECORDS} OUTPUT_FILE "${listing}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} ${RECORDS} failed: ${status}")
  endif()
  return()
endif()

# run(NAME COMMAND...): runs COMMAND on the listing; its output goes to WORK/NAME.out
# and its status into the variable NAME_status.
function(run name)
  execute_process(COMMAND ${ARGN} INPUT_FILE "${listing}" OUTPUT_FILE "${WORK}/${name}.out"
    RESULT_VARIABLE status)
  set(${name}_status ${status} PARENT_SCOPE)
endfunction()

run(program ${EMULATOR} "${PROGRAM}")
if(MODE STREQUAL "reference")
  set(other reference)
  run(reference "${REFERENCE}")
elseif(MODE STREQUAL "expected")
  set(other expected)
  configure_file("${EXPECTED}" "${WORK}/expected.out" COPYONLY)
  set(expected_status 0)
elseif(MODE STREQUAL "tunables")
  set(other tunables)
  run(tunables ${CMAKE_COMMAND} -E env "GLIBC_TUNABLES=${TUNABLES}" "${PROGRAM}")
else()
  message(FATAL_ERROR "knife.cmake: unknown MODE '${MODE}'")
endif()

if(NOT program_status STREQUAL "0" OR NOT ${other}_status STREQUAL program_status)
  message(FATAL_ERROR "statuses: program ${program_status}, ${other} ${${other}_status}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/program.out" "${WORK}/${other}.out"
  RESULT_VARIABLE differ)
if(differ)
  # The differing records as diff(1) shows them, the first 40 lines.
  execute_process(COMMAND diff "${WORK}/program.out" "${WORK}/${other}.out" OUTPUT_VARIABLE lines)
  string(REPLACE "\r" "" lines "${lines}")
  string(REGEX MATCHALL "[^\n]*\n" lines "${lines}")
  list(LENGTH lines n)
  list(SUBLIST lines 0 40 shown)
  # Indented, message() prints the lines as they are.
  list(TRANSFORM shown PREPEND "  ")
  string(JOIN "" shown ${shown})
  message(FATAL_ERROR "the program's output and that of the ${other} differ "
                      "(${n} lines of diff, the first 40):\n${shown}")
endif()
