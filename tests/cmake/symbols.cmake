# Reads the symbols of the program (its dynamic table) and of the geodesy library and
# fails on any of libm's sine, cosine, tangent or arc tangents, or on anything of MPFR
# or GMP: the conversion computes them with functions of its own, and nothing of a
# multiprecision library may reach the program. fmod, which is exact, may stay. Nor
# libm's fma: the functions' FMA form issues the processor's instruction, and a call
# in its place would be a slow form of the same.
#   cmake -DNM=... -DPROGRAM=... -DLIBRARY=... -P symbols.cmake
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
if(NOT NM)
  skip("these are missing: nm (install the Debian package binutils)")
endif()

set(found "")
foreach(file_and_options "${PROGRAM};-D" "${LIBRARY};-A")
  list(GET file_and_options 0 file)
  list(GET file_and_options 1 option)
  execute_process(COMMAND "${NM}" ${option} "${file}"
    OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${option} ${file} failed: ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # The name is the last word; a version (sin@GLIBC_2.2.5) is not part of it.
    if(NOT line MATCHES "([^ ]+)$")
      continue()
    endif()
    string(REGEX REPLACE "@.*" "" name "${CMAKE_MATCH_1}")
    if(name MATCHES "^(sin|cos|sincos|tan|atan|atan2|fma)[fl]?$" OR name MATCHES "^(mpfr_|__gmp)")
      list(APPEND found "${name} in ${file}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "symbols that must not be there:\n  ${found}")
endif()
