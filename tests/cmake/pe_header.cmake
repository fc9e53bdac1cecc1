# Checks xyz2geo.exe as Windows loads it: a 64-bit image whose DLL characteristics ask
# for a randomised base with high entropy and for data pages that do not execute
# (DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT), and which imports from Windows' own
# DLLs only.
#   cmake -DPROGRAM=xyz2geo.exe -DOBJDUMP=... -P pe_header.cmake
# SPDX-License-Identifier: MIT

# The unsigned little-endian number of `size` bytes at `offset` of the program.
function(read_number offset size result)
  file(READ "${PROGRAM}" hex OFFSET ${offset} LIMIT ${size} HEX)
  set(value 0)
  foreach(index RANGE ${size} 1 -1)
    math(EXPR at "(${index} - 1) * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${result} ${value} PARENT_SCOPE)
endfunction()

read_number(0 2 mz)
read_number(60 4 pe_offset)
read_number(${pe_offset} 4 signature)
math(EXPR optional_header "${pe_offset} + 24")
read_number(${optional_header} 2 magic)
math(EXPR characteristics_offset "${optional_header} + 70")
read_number(${characteristics_offset} 2 characteristics)
if(NOT mz EQUAL 0x5A4D OR NOT signature EQUAL 0x4550 OR NOT magic EQUAL 0x20B)
  message(FATAL_ERROR "${PROGRAM} is not a 64-bit PE image (MZ ${mz}, PE ${signature}, magic ${magic})")
endif()
foreach(flag "HIGH_ENTROPY_VA=0x20" "DYNAMIC_BASE=0x40" "NX_COMPAT=0x100")
  string(REPLACE "=" ";" flag "${flag}")
  list(GET flag 0 name)
  list(GET flag 1 bit)
  math(EXPR set "${characteristics} & ${bit}")
  if(set EQUAL 0)
    message(SEND_ERROR "${PROGRAM} lacks ${name} in its DLL characteristics (${characteristics})")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p "${PROGRAM}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${PROGRAM} failed with ${status}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(SEND_ERROR "objdump -p finds no imported DLL in ${PROGRAM}")
endif()
foreach(import IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll MATCHES "^(kernel32|msvcrt|advapi32|user32|ntdll)\\.dll$")
    message(SEND_ERROR "${PROGRAM} imports ${dll}, which Windows does not bring")
  endif()
endforeach()
