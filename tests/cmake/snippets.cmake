# Compiles every C++ block (```cpp) of the given Markdown documents and links it with
# the build's libraries, so that no document shows code that does not build. A block
# that defines no main is the body of main; either way the block is compiled with the
# standard headers it uses and the two installed headers in front of it.
#   cmake -DDOCUMENTS=file,... -DWORK=dir -DCXX=path -DCXX_FLAGS=... -DLINKER_FLAGS=...
#         -DINCLUDE=dir -DLIBRARIES=file,... -P snippets.cmake
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

string(REPLACE "," ";" DOCUMENTS "${DOCUMENTS}")
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
set(prelude [[
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

#include <xyz2geo/filter.hpp>
#include <xyz2geo/geodesy.hpp>
]])

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(count 0)
foreach(document IN LISTS DOCUMENTS)
  get_filename_component(name "${document}" NAME_WE)
  file(STRINGS "${document}" lines)
  set(in_block FALSE)
  set(block_count 0)
  foreach(line IN LISTS lines)
    if(NOT in_block AND line STREQUAL "```cpp")
      set(in_block TRUE)
      set(block "")
    elseif(in_block AND line STREQUAL "```")
      set(in_block FALSE)
      math(EXPR block_count "${block_count} + 1")
      if(NOT block MATCHES "int main\\(")
        set(block "int main()\n{\n${block}}\n")
      endif()
      set(source "${WORK}/${name}-${block_count}.cpp")
      file(WRITE "${source}" "${prelude}\n${block}")
      run(${CXX} ${flags} -std=c++17 -Wall -Wextra -Wpedantic -Werror "-I${INCLUDE}"
          -o "${WORK}/${name}-${block_count}" "${source}" ${LIBRARIES} ${linker_flags})
    elseif(in_block)
      string(APPEND block "${line}\n")
    endif()
  endforeach()
  if(block_count EQUAL 0)
    message(SEND_ERROR "${document} holds no C++ block")
  endif()
  math(EXPR count "${count} + ${block_count}")
endforeach()
message(STATUS "${count} C++ blocks compiled and linked")
