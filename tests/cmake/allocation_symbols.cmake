# Reads the undefined symbols of the object files of the functions, the conversion, the
# listing code and the platform code, and fails on any function that allocates from the
# heap or throws: once the program has started it asks for memory only for its writer
# thread (the ring's storage from posix_memalign, in writer_thread.cpp, and the thread's
# stack), and nothing in the conversion allocates, throws or fails for want of memory.
# The filter library's own object (its run, which allocates its result) is not among
# the objects. What exceptions need without throwing any (the personality routine,
# _Unwind_Resume, std::terminate) and operator delete are no allocation.
#   cmake -DNM=... -DOBJECTS=a.o|b.o|... -P allocation_symbols.cmake
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
if(NOT NM)
  skip("these are missing: nm (install the Debian package binutils)")
endif()

# Every form of operator new, demangled, and the C functions and the C++ runtime's by
# name, with the prefix of an import from a DLL removed.
set(forbidden "^(operator new(\\[\\])?\\(.*|malloc|calloc|realloc|aligned_alloc|posix_memalign|__cxa_allocate_exception|__cxa_throw)$")
# The one reference that may stand, as file=symbol.
set(allowed "writer_thread.cpp=posix_memalign")

string(REPLACE "|" ";" objects "${OBJECTS}")
set(found "")
set(examined 0)
foreach(object IN LISTS objects)
  execute_process(COMMAND "${NM}" -u -C "${object}"
    OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -u -C ${object} failed: ${errors}")
  endif()
  math(EXPR examined "${examined} + 1")
  get_filename_component(file "${object}" NAME)
  string(REGEX REPLACE "\\.(o|obj)$" "" file "${file}")
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^ *U +" "" name "${line}")
    string(REGEX REPLACE "^__imp_" "" name "${name}")
    if(name MATCHES "${forbidden}" AND NOT "${file}=${name}" STREQUAL allowed)
      list(APPEND found "${name} in ${object}")
    endif()
  endforeach()
endforeach()
if(examined EQUAL 0)
  message(FATAL_ERROR "no object files to examine")
endif()
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "references to functions that allocate or throw:\n  ${found}")
endif()
message("${examined} object files, none of them allocates or throws")
