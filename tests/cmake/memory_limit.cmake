# Runs the program on three listings under a range of address-space limits, from below
# the least one at which it starts to 1 MiB above. Under every limit each run must give
# the bytes and status of the run without a limit, or fail to start (nothing on standard
# output, and the dynamic loader's message with status 127): once it has started, no
# run ends for want of memory, so F6700 is no outcome here.
#   cmake -DPROGRAM=... -DTOOLS=prlimit=util-linux -DWORK=dir [-DKNIFE=listing]
#         -P memory_limit.cmake
# KNIFE is the knife-edge listing of the tests against MPFR, left out where they are not
# built. TOOLS names the tool it needs with its Debian package; without it it is skipped.
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
skip_without(${TOOLS})
file(MAKE_DIRECTORY "${WORK}")

# Triples that take the accurate paths of the functions, each found with the paths'
# counters (atan2_internal.hpp, sin_cos_internal.hpp) in a test build. The first, whose
# longitude needs atan2's accurate path, ended runs of 1.4.0 with status 134, when that
# path's numbers came from the heap; the second's latitude (atan2 of the tangent) needs
# it, one of some 15 million random points near the surface written to the millimetre.
# The third's latitude needs the accurate path for its sine, the fourth's for its cosine,
# in both forms of the functions, found the same way. The fifth's longitude needs atan2's
# second round, at 256 bits: a pair of tests/math/atan2_hard_cases.hpp to 17 digits.
string(CONCAT accurate
  " adjusted point\n"
  "2829698.315 3138310.005 -4768827.299\n"
  "-5234919.976 3648077.602 23456.652\n"
  " adjusted point\n"
  "962446.006 4705644.947 4182933.935\n"
  "-4851577.134 3118799.480 2720989.612\n"
  " adjusted point\n"
  "-2862542.2686464489 -10891258.048886791 1000000.0\n"
  "4075539.506 931735.388 4801629.450\n")
set(plain " adjusted point\n4075539.506 931735.388 4801629.450\n-2694045.0 -4293642.0 3857878.0\n")

# two.in: one triple of the accurate path twice, too short for the writer thread.
file(WRITE "${WORK}/two.in"
  " adjusted point\n2829698.315 3138310.005 -4768827.299\n2829698.315 3138310.005 -4768827.299\n")
# 100,000 markers, about 8 MB, the three markers above in each hundred: the writer thread
# starts with the second block of 64 KiB of input.
string(REPEAT "${plain}" 97 rest)
string(REPEAT "${accurate}${rest}" 1000 long)
file(WRITE "${WORK}/long.in" "${long}")
set(listings two long)
if(KNIFE)
  if(NOT EXISTS "${KNIFE}")
    message(FATAL_ERROR "no knife-edge listing in ${KNIFE}")
  endif()
  configure_file("${KNIFE}" "${WORK}/knife.in" COPYONLY)
  list(APPEND listings knife)
else()
  message("The knife-edge listing is left out: this build has no tests against MPFR.")
endif()

foreach(name IN LISTS listings)
  execute_process(COMMAND "${PROGRAM}" INPUT_FILE "${WORK}/${name}.in"
                  OUTPUT_FILE "${WORK}/${name}.expected" ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status STREQUAL "0" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${name}.in without a limit: status ${status}, ${err}")
  endif()
  file(SHA256 "${WORK}/${name}.expected" ${name}_sha)
endforeach()

# Runs the program on each listing named after the limits (in bytes of address space)
# given before `ON`, every pair at the same time, and sets kind_LIMIT for each limit to
# same or not_started when every run under it gave that; anything else ends the script
# with what the run gave. A shell runs each pair, under no limit itself, so that the
# runs can go side by side; the status it writes is a shell's (128 + the signal).
function(run_limited)
  list(FIND ARGN ON on)
  list(SUBLIST ARGN 0 ${on} limits)
  math(EXPR on "${on} + 1")
  list(SUBLIST ARGN ${on} -1 names)
  set(commands "")
  foreach(limit IN LISTS limits)
    foreach(name IN LISTS names)
      set(run "${WORK}/${name}.${limit}")
      # Two lines, not a semicolon, which would split the list.
      list(APPEND commands COMMAND sh -c [[prlimit --as="$1" "$2" < "$3" > "$4.out" 2> "$4.err"
echo $? > "$4.status"]] sh ${limit} "${PROGRAM}" "${WORK}/${name}.in" "${run}")
    endforeach()
  endforeach()
  execute_process(${commands} RESULT_VARIABLE shells)
  foreach(limit IN LISTS limits)
    set(kinds "")
    math(EXPR kb "${limit} / 1024")
    foreach(name IN LISTS names)
      set(run "${WORK}/${name}.${limit}")
      file(STRINGS "${run}.status" status)
      file(READ "${run}.err" err)
      file(SIZE "${run}.out" size)
      file(SHA256 "${run}.out" sha)
      file(REMOVE "${run}.out" "${run}.err" "${run}.status")
      if(status STREQUAL "0" AND sha STREQUAL ${name}_sha AND err STREQUAL "")
        list(APPEND kinds same)
      elseif(status STREQUAL "127" AND size EQUAL 0 AND
             err MATCHES "^[^\n]*(error while loading shared libraries|cannot allocate TLS)")
        list(APPEND kinds not_started)
      else()
        message(FATAL_ERROR "${name}.in under a limit of ${kb} KiB: status ${status}, ${size} "
                            "bytes of standard output (${sha}), standard error:\n${err}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES kinds)
    if(NOT kinds MATCHES "^(same|not_started)$")
      message(FATAL_ERROR "under a limit of ${kb} KiB some listings ran and some did not")
    endif()
    set(kind_${limit} ${kinds} PARENT_SCOPE)
  endforeach()
endfunction()

# The least limit at which the program starts, to within 64 KiB; under 1 MiB the loader
# cannot map the C library.
set(start 1048576)
run_limited(${start} ON two)
if(NOT kind_${start} STREQUAL "not_started")
  message(FATAL_ERROR "the program starts under a limit of 1 MiB: ${kind_${start}}")
endif()
while(kind_${start} STREQUAL "not_started")
  math(EXPR start "${start} + 65536")
  if(start GREATER 268435456)
    message(FATAL_ERROR "the program does not start under a limit of 256 MiB")
  endif()
  run_limited(${start} ON two)
endwhile()

# Page by page from 128 KiB below that to 1 MiB above, four limits at a time: the ring
# and the writer's stack come well within the first half of that range.
math(EXPR from "${start} - 131072")
math(EXPR to "${start} + 1048576")
set(limits "")
foreach(limit RANGE ${from} ${to} 4096)
  list(APPEND limits ${limit})
  list(LENGTH limits batch)
  if(batch EQUAL 4 OR limit EQUAL to)
    run_limited(${limits} ON ${listings})
    set(limits "")
  endif()
endforeach()
set(last_change 0)
set(previous "")
foreach(limit RANGE ${from} ${to} 4096)
  set(kind ${kind_${limit}})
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
