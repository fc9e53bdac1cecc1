# Reads the version resource back from xyz2geo.exe, as windres decompiles it, and checks
# the fields that Explorer shows under Properties, Details.
#   cmake -DPROGRAM=xyz2geo.exe -DWINDRES=... -DVERSION=1.2.3 -P version_resource.cmake
# SPDX-License-Identifier: MIT
execute_process(COMMAND "${WINDRES}" --input-format=coff -i "${PROGRAM}" -O rc
                OUTPUT_VARIABLE rc ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not read the resources of ${PROGRAM}: ${status}\n${errors}")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
foreach(expected
    "FILEVERSION ${numbers}, 0"
    "PRODUCTVERSION ${numbers}, 0"
    "FILETYPE 0x1"
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    "VALUE \"ProductName\", \"xyz2geo\""
    "VALUE \"FileDescription\", \"xyz2geo: X Y Z in a listing to GRS 80 latitude, longitude and height\""
    "VALUE \"LegalCopyright\", \"Copyright (C) 2026 the xyz2geo authors. MIT licence.\""
    "VALUE \"OriginalFilename\", \"xyz2geo.exe\""
    "VALUE \"Translation\", 0x409, 1200")
  string(FIND "${rc}" "${expected}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "the version resource lacks: ${expected}")
  endif()
endforeach()
string(REGEX MATCHALL "VERSIONINFO" blocks "${rc}")
list(LENGTH blocks count)
if(NOT count EQUAL 1)
  message(SEND_ERROR "${count} version resources instead of one:\n${rc}")
endif()
