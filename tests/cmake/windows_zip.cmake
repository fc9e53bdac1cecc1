# Makes the Windows ZIP with cpack in WORK, unpacks it there and checks what a Windows
# user finds in it: the files and their names, the SHA-256 beside it, and every text
# file with CR LF line ends, in ASCII or else UTF-8 with a byte-order mark; the manual
# in its Windows form, its text without terminal overstriking or stand-ins for symbols,
# its HTML without a missing style sheet and with the listings as they are.
#   cmake -DCPACK=... -DCONFIG=CPackConfig.cmake -DVERSION=... -DWORK=dir -P windows_zip.cmake
# The unpacked folder is WORK/xyz2geo-VERSION-win64.
# SPDX-License-Identifier: MIT
set(name xyz2geo-${VERSION}-win64)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" -G ZIP --config "${CONFIG}" -B "${WORK}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/${name}.zip")
  message(FATAL_ERROR "cpack made no ${name}.zip (status ${status}):\n${out}")
endif()

file(SHA256 "${WORK}/${name}.zip" sha256)
file(READ "${WORK}/${name}.zip.sha256" published)
if(NOT published MATCHES "^${sha256}[ \t]")
  message(SEND_ERROR "${name}.zip.sha256 holds '${published}', the ZIP's SHA-256 is ${sha256}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${WORK}/${name}.zip"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name}.zip could not be unpacked: ${status}")
endif()
set(folder "${WORK}/${name}")
file(GLOB_RECURSE files RELATIVE "${WORK}" "${WORK}/${name}/*")
list(SORT files)
set(expected CHANGELOG.txt LICENSE.txt README.txt listing.out.txt listing.txt xyz2geo.exe
             xyz2geo.html xyz2geo.txt)
list(TRANSFORM expected PREPEND "${name}/")
if(NOT files STREQUAL expected)
  message(SEND_ERROR "the ZIP holds ${files}\ninstead of ${expected}")
endif()

# Every text file: each LF preceded by CR; bytes above 127 only behind a UTF-8
# byte-order mark, which older Notepads need to read them as UTF-8. (file(READ) as
# text would hand CR LF over as LF: the bytes are read in hexadecimal.)
foreach(file IN LISTS files)
  if(file MATCHES "\\.exe$")
    continue()
  endif()
  file(READ "${WORK}/${file}" hex HEX)
  string(REGEX REPLACE "(..)" ",\\1" bytes "${hex}")
  string(REPLACE ",0d,0a" ",CRLF" lines "${bytes}")
  if(lines MATCHES ",0a")
    message(SEND_ERROR "${file}: a line ends in LF alone, not CR LF")
  endif()
  if(NOT lines MATCHES ",CRLF$")
    message(SEND_ERROR "${file}: the last line does not end in CR LF")
  endif()
  if(bytes MATCHES ",[89a-f]" AND NOT hex MATCHES "^efbbbf")
    message(SEND_ERROR "${file}: bytes beyond ASCII without a UTF-8 byte-order mark")
  endif()
endforeach()

# The manual for Windows, as text and as HTML.
file(READ "${folder}/xyz2geo.txt" text)
file(READ "${folder}/xyz2geo.txt" hex LIMIT 3 HEX)
string(ASCII 8 backspace)
string(ASCII 27 escape)
if(NOT hex STREQUAL "efbbbf")
  message(SEND_ERROR "xyz2geo.txt does not begin with a UTF-8 byte-order mark")
endif()
foreach(unwanted "${backspace}" "${escape}" "<degree>" "<pi>" "<phi>" "<sqrt>"
                 "Ctrl-D ends" "/dev/" "echo $?" "SIGINT" "dpkg-query" "strings" "status, 154" "154 as"
                 "ulimit" "SIGSEGV" "dynamic loader" "geodesy.hpp")
  string(FIND "${text}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "xyz2geo.txt holds '${unwanted}'")
  endif()
endforeach()
foreach(wanted "Ctrl-Z and Enter" "10° 59′ 59.9999973″" "if errorlevel 666" "LICENSE.txt"
               "F6421" "xyz2geo ${VERSION}")
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "xyz2geo.txt lacks '${wanted}'")
  endif()
endforeach()
file(READ "${folder}/xyz2geo.html" html)
if(html MATCHES "<link[^>]*stylesheet" OR NOT html MATCHES "<style>")
  message(SEND_ERROR "xyz2geo.html links a style sheet that the ZIP does not hold, "
                     "or has no style of its own")
endif()
string(REGEX MATCHALL "<pre>[^<]*(<[^/][^<]*)*</pre>" listings "${html}")
foreach(listing IN LISTS listings)
  if(listing MATCHES "<br")
    message(SEND_ERROR "xyz2geo.html breaks the lines of a listing twice:\n${listing}")
  endif()
endforeach()
string(FIND "${html}" "   47480444421N013024444381E1288413" at)
if(at EQUAL -1)
  message(SEND_ERROR "xyz2geo.html lacks the example's first result line")
endif()
