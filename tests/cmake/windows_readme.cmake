# Runs under Wine what README.txt of the Windows ZIP tells a user to type in cmd, in the
# unpacked ZIP's folder: the first run on the example, whose output must be the bytes
# of listing.out.txt, and the errorlevel test after a run that ends with each status.
# Each command must stand in README.txt as it is typed, on a line of its own indented
# by four blanks.
#   cmake -DEMULATOR=... -DFOLDER=unpacked-zip -DSTOP=stop-listing -P windows_readme.cmake
# SPDX-License-Identifier: MIT
# (file(READ) as text hands CR LF over as LF; the line ends are the ZIP test's.)
file(READ "${FOLDER}/README.txt" readme)
function(typed line)
  string(FIND "${readme}" "\n    ${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.txt no longer shows the line\n    ${line}")
  endif()
endfunction()

# The path as Wine's drive Z: (the whole file system) shows it.
if(FOLDER MATCHES "[ &()^%]")
  message(FATAL_ERROR "${FOLDER}: the test needs a path without blanks or cmd's special characters")
endif()
string(REPLACE "/" "\\" folder "Z:${FOLDER}")

# run(LINES...): the lines as a batch file in the folder, its output in `out`.
function(run)
  list(JOIN ARGN "\r\n" lines)
  file(WRITE "${FOLDER}/readme-test.bat" "@echo off\r\ncd /d ${folder}\r\n${lines}\r\n")
  execute_process(COMMAND ${EMULATOR} cmd /c "${folder}\\readme-test.bat"
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(REMOVE "${FOLDER}/readme-test.bat")
  set(out "${output}" PARENT_SCOPE)
  set(err "${errors}" PARENT_SCOPE)
endfunction()

set(first_run "xyz2geo < listing.txt > out.txt")
typed("${first_run}")
file(REMOVE "${FOLDER}/out.txt")
run("${first_run}" "echo status %errorlevel%")
file(READ "${FOLDER}/out.txt" hex HEX)
file(READ "${FOLDER}/listing.out.txt" expected HEX)
if(NOT out MATCHES "^status 0\r?\n$" OR NOT hex STREQUAL expected)
  message(SEND_ERROR "the first run: '${out}' ${err}; out.txt differs from listing.out.txt")
endif()
file(REMOVE "${FOLDER}/out.txt")

set(convert "xyz2geo < network.lst > coordinates.txt")
set(test_status "if errorlevel 666 (echo stopped: a triple was not converted) else if errorlevel 1 (echo failed: see the report above) else (echo done)")
typed("${convert}")
typed("${test_status}")
foreach(case "example=done" "stop=stopped: a triple was not converted"
             "cut=failed: see the report above")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 input)
  list(GET case 1 message)
  if(input STREQUAL "cut")
    file(WRITE "${FOLDER}/network.lst" " adjusted point\r\n1 2\r\n")
  elseif(input STREQUAL "stop")
    file(COPY_FILE "${STOP}" "${FOLDER}/network.lst")
  else()
    file(COPY_FILE "${FOLDER}/listing.txt" "${FOLDER}/network.lst")
  endif()
  run("${convert}" "${test_status}")
  if(NOT out MATCHES "^${message}\r?\n$")
    message(SEND_ERROR "the ${input} listing: cmd printed '${out}' instead of '${message}' (${err})")
  endif()
  if(input STREQUAL "cut" AND NOT err MATCHES "run-time error F6501: READ\\(CON\\)")
    message(SEND_ERROR "the cut listing: no F6501 on standard error: '${err}'")
  endif()
endforeach()
file(REMOVE "${FOLDER}/network.lst" "${FOLDER}/coordinates.txt")
