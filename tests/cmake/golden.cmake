# Runs the program on NAME.in and compares standard output, standard error and the exit
# status with NAME.out, NAME.err and NAME.status byte for byte, with a hex dump of both
# on a mismatch. Missing .err means empty; missing .status means 0.
#   cmake [-DEMULATOR=...] -DPROGRAM=... -DCASE=dir/NAME -DWORK=dir -P golden.cmake
# EMULATOR, when given, runs the program (a Windows program under Wine).
# SPDX-License-Identifier: MIT
get_filename_component(name "${CASE}" NAME)
set(actual_out "${WORK}/${name}.out")
set(actual_err "${WORK}/${name}.err")
execute_process(COMMAND ${EMULATOR} "${PROGRAM}"
  INPUT_FILE "${CASE}.in" OUTPUT_FILE "${actual_out}" ERROR_FILE "${actual_err}"
  RESULT_VARIABLE status)

set(expected_status 0)
if(EXISTS "${CASE}.status")
  file(STRINGS "${CASE}.status" expected_status LIMIT_COUNT 1)
endif()

function(compare stream expected actual)
  set(want "")
  if(EXISTS "${expected}")
    file(READ "${expected}" want HEX)
  endif()
  file(READ "${actual}" got HEX)
  if(NOT want STREQUAL got)
    string(REGEX REPLACE "(..)" "\\1 " want "${want}")
    string(REGEX REPLACE "(..)" "\\1 " got "${got}")
    message(SEND_ERROR "${name}: ${stream} differs\n expected: ${want}\n actual:   ${got}")
  endif()
endfunction()

compare("standard output" "${CASE}.out" "${actual_out}")
compare("standard error" "${CASE}.err" "${actual_err}")
if(NOT status STREQUAL expected_status)
  message(SEND_ERROR "${name}: exit status ${status}, expected ${expected_status}")
endif()
