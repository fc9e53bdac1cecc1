# Runs the program on a listing long enough to start its writer thread under a range of
# address-space limits, from below the least one at which it starts to well above the
# greatest one that changes anything. Each run must give the bytes and status of the
# run without a limit; or fail to start (nothing on standard output, and the dynamic
# loader's message with status 127); or end with F6700 and status 1 after whole
# records.
#   cmake -DPROGRAM=... -DTOOLS=prlimit=util-linux -DWORK=dir -P memory_limit.cmake
# TOOLS names the tool it needs with its Debian package; without it it is skipped.
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
skip_without(${TOOLS})
file(MAKE_DIRECTORY "${WORK}")
set(listing "${WORK}/listing.in")
set(expected "${WORK}/expected.out")
set(actual "${WORK}/actual.out")

# 3000 markers, about 260 KB: the writer thread starts with the second block of 64 KiB.
set(text "")
foreach(i RANGE 1 3000)
  string(APPEND text " adjusted point ${i}\n4075539.506 931735.388 4801629.450\n"
                     "-2694045.0 -4293642.0 3857878.0\n")
endforeach()
file(WRITE "${listing}" "${text}")

execute_process(COMMAND "${PROGRAM}" INPUT_FILE "${listing}" OUTPUT_FILE "${expected}"
                ERROR_VARIABLE expected_err RESULT_VARIABLE expected_status)
if(NOT expected_status STREQUAL "0" OR NOT expected_err STREQUAL "")
  message(FATAL_ERROR "without a limit: status ${expected_status}, ${expected_err}")
endif()
file(SHA256 "${expected}" expected_sha)

set(heap_report "\r\nrun-time error F6700\r\n- heap space limit exceeded\r\n")

# Runs the program under `limit` bytes of address space and sets `kind` to same,
# not_started or heap_report; anything else ends the script with what the run gave.
function(run_limited limit)
  execute_process(COMMAND prlimit --as=${limit} "${PROGRAM}"
                  INPUT_FILE "${listing}" OUTPUT_FILE "${actual}"
                  ERROR_VARIABLE err RESULT_VARIABLE status)
  file(SIZE "${actual}" size)
  file(SHA256 "${actual}" sha)
  if(status STREQUAL "0" AND sha STREQUAL expected_sha AND err STREQUAL "")
    set(kind same PARENT_SCOPE)
    return()
  endif()
  if(status STREQUAL "127" AND size EQUAL 0 AND
     err MATCHES "^[^\n]*(error while loading shared libraries|cannot allocate TLS)")
    set(kind not_started PARENT_SCOPE)
    return()
  endif()
  if(status STREQUAL "1" AND err STREQUAL heap_report)
    # Whole records: a prefix of the full output that ends with a line end.
    file(READ "${actual}" out)
    file(READ "${expected}" whole)
    string(FIND "${whole}" "${out}" at)
    if(at EQUAL 0 AND out MATCHES "\r\n$")
      set(kind heap_report PARENT_SCOPE)
      return()
    endif()
  endif()
  math(EXPR kb "${limit} / 1024")
  message(FATAL_ERROR "under a limit of ${kb} KiB: status ${status}, ${size} bytes of "
                      "standard output (${sha}), standard error:\n${err}")
endfunction()

# The least limit at which the program starts, to within 64 KiB; under 1 MiB the loader
# cannot map the C library.
set(start 1048576)
run_limited(${start})
if(NOT kind STREQUAL "not_started")
  message(FATAL_ERROR "the program starts under a limit of 1 MiB: ${kind}")
endif()
while(kind STREQUAL "not_started")
  math(EXPR start "${start} + 65536")
  if(start GREATER 268435456)
    message(FATAL_ERROR "the program does not start under a limit of 256 MiB")
  endif()
  run_limited(${start})
endwhile()

# Page by page from 128 KiB below that to 1 MiB above: the ring and the writer's stack
# come well within the first half of that range.
math(EXPR from "${start} - 131072")
math(EXPR to "${start} + 1048576")
set(last_change 0)
set(previous "")
foreach(limit RANGE ${from} ${to} 4096)
  run_limited(${limit})
  if(previous STREQUAL "" AND NOT kind STREQUAL "not_started")
    message(FATAL_ERROR "the program starts 128 KiB below the limit found for its start")
  endif()
  if(NOT kind STREQUAL previous)
    math(EXPR kb "${limit} / 1024")
    message("from ${kb} KiB: ${kind}")
    set(previous ${kind})
  endif()
  if(NOT kind STREQUAL "same")
    set(last_change ${limit})
  endif()
endforeach()
math(EXPR margin "(${to} - ${last_change}) / 1024")
if(margin LESS 512)
  message(FATAL_ERROR "runs differ up to ${margin} KiB below the greatest limit tried")
endif()
