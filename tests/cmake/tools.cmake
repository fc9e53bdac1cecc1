# How a test is skipped, and the tools that some tests need beyond those of the build,
# each given as TOOL=PACKAGE, the Debian package that installs it. A test whose tools
# are missing is skipped: its script ends with a message that names them, and the
# configuration names them too, since ctest shows no reason for a skip. Both look in
# PATH only, where the tests will find them.
# SPDX-License-Identifier: MIT

# The words that begin the message of every skipped test, and so the
# SKIP_REGULAR_EXPRESSION of every test that may skip. ctest counts a test whose output
# holds them as skipped whatever its status: only a script that then ends at once, with
# status 0, may print them.
set(skip_marker "Skipped, since")

# skip(REASON...): ends the calling script as skipped, with the marker and the reason.
macro(skip)
  message("${skip_marker} " ${ARGN})
  return()
endmacro()

# missing_tools(RESULT TOOL=PACKAGE...): sets RESULT to the text that names the missing
# tools and their packages, or to nothing when all are there.
function(missing_tools result)
  set(missing "")
  foreach(tool_and_package ${ARGN})
    string(REPLACE "=" ";" tool_and_package "${tool_and_package}")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    find_program(tool_path ${tool} PATHS ENV PATH NO_DEFAULT_PATH NO_CACHE)
    if(NOT tool_path)
      list(APPEND missing "${tool} (install the Debian package ${package})")
    endif()
    unset(tool_path)
  endforeach()
  list(JOIN missing ", " missing)
  set(${result} "${missing}" PARENT_SCOPE)
endfunction()

# skip_without(TOOL=PACKAGE...): ends the calling script, as skipped, when a tool is
# missing.
macro(skip_without)
  missing_tools(missing ${ARGN})
  if(missing)
    skip("these are missing: ${missing}")
  endif()
endmacro()
