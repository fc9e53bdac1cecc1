# Runs the program through cmd on a listing that stops and checks that cmd's
# `if errorlevel` sees status 666 exactly. (%errorlevel% on the same line would be
# expanded before the program runs, in Windows' own cmd.)
#   cmake -DEMULATOR=... -DPROGRAM=... -DINPUT=... -P cmd_errorlevel.cmake
# SPDX-License-Identifier: MIT
# The path as Wine's drive Z: (the whole file system) shows it. Wine's cmd takes a
# quoted program name otherwise than Windows' own, so the paths go without quotes.
function(windows_path unix_path result)
  if(unix_path MATCHES "[ &()^]")
    message(FATAL_ERROR "${unix_path}: the test needs a path without blanks or cmd's special characters")
  endif()
  string(REPLACE "/" "\\" path "${unix_path}")
  set(${result} "Z:${path}" PARENT_SCOPE)
endfunction()
windows_path("${PROGRAM}" program)
windows_path("${INPUT}" input)
execute_process(
  COMMAND ${EMULATOR} cmd /c "${program} < ${input} > NUL & if errorlevel 667 (echo above) else if errorlevel 666 (echo 666) else (echo below)"
  OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT out STREQUAL "666")
  message(SEND_ERROR "cmd saw the status as: ${out} (status ${status}, errors: ${err})")
endif()
