# A text file of the Windows ZIP: its lines ended by CR LF, as Notepad and every other
# Windows program expect them.
#   cmake -DKIND=copy -DINPUT=file -DOUTPUT=file -P windows-text.cmake
#     INPUT itself (a line that already ends in CR LF keeps it)
#   cmake -DKIND=html -DMANDOC=... -DINPUT=page -DOUTPUT=file -P windows-text.cmake
#     the manual page as HTML, with mandoc's own style sheet in its head
#   cmake -DKIND=text -DGROFF=... -DINPUT=page -DOUTPUT=file -P windows-text.cmake
#     the manual page as plain text in UTF-8 with a byte-order mark (so that every
#     Notepad shows the degree and prime signs), without hyphenation and without the
#     overstruck bold and underline of a terminal: grotty's -cbou writes each character
#     once, where a byte-wise removal of overstriking would cut UTF-8 sequences apart
# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.25)
if(KIND STREQUAL "copy")
  file(READ "${INPUT}" text)
elseif(KIND STREQUAL "html" OR KIND STREQUAL "text")
  if(KIND STREQUAL "html")
    set(command "${MANDOC}" -T html "${INPUT}")
  else()
    set(command "${GROFF}" -man -rHY=0 -T utf8 -P -cbou "${INPUT}")
  endif()
  execute_process(COMMAND ${command} OUTPUT_VARIABLE text ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${command}: status ${status}\n${errors}")
  endif()
else()
  message(FATAL_ERROR "windows-text.cmake: KIND is copy, html or text, not '${KIND}'")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(KIND STREQUAL "text")
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
endif()
file(WRITE "${OUTPUT}" "${text}")
