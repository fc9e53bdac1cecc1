# Runs a check of committed polynomials with Sollya; included by the scripts that
# write the checks.
# SPDX-License-Identifier: MIT

# sollya_check(NAME PROGRAM): writes the Sollya PROGRAM to WORK/NAME.sollya and runs it
# with SOLLYA. The program prints "bounds hold" when every certified error lies within
# its bound; anything else, or a failing run, fails the check with Sollya's output.
function(sollya_check name program)
  file(WRITE ${WORK}/${name}.sollya "${program}")
  execute_process(COMMAND ${SOLLYA} ${WORK}/${name}.sollya
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out MATCHES "bounds hold")
    message(FATAL_ERROR "the certified errors exceed their bounds:\n${out}${err}")
  endif()
  message(STATUS "${out}")
endfunction()
