# Settings that CPack reads for each package generator when it runs.
# SPDX-License-Identifier: MIT

if(CPACK_GENERATOR STREQUAL "DEB")
  # Each Debian package's description holds its own summary as its first line; CPack
  # would put the project's summary in front of it otherwise.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)

  # The program's Depends field comes from dpkg-shlibdeps, which CPack finds ELF files
  # for with file. Without either, CPack would make a package that declares no
  # dependency, or fail with a message of its own. A tool counts only when it may be
  # executed (policy CMP0109).
  cmake_policy(PUSH)
  cmake_policy(SET CMP0109 NEW)
  foreach(tool_and_package "dpkg-shlibdeps=dpkg-dev" "file=file")
    string(REPLACE "=" ";" tool_and_package "${tool_and_package}")
    list(GET tool_and_package 0 tool)
    list(GET tool_and_package 1 package)
    find_program(tool_path ${tool} NO_CACHE)
    if(NOT tool_path)
      message(FATAL_ERROR "The Debian packages need ${tool}, which is missing: "
                          "install the Debian package ${package}")
    endif()
    unset(tool_path)
  endforeach()
  cmake_policy(POP)
endif()

# The same sources give the same package bytes, whoever packs them, wherever and
# whenever. Every file of a package carries the time of the sources (see
# source-date-epoch.cmake), which the DEB generator and cpack-normalise.cmake take
# from SOURCE_DATE_EPOCH; cpack-staging.cmake sets the modes of the files to pack, and
# cpack-normalise.cmake those of the packages' members.
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
xyz2geo_source_date_epoch(${CMAKE_CURRENT_LIST_DIR}/.. source_date_epoch)
set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-staging.cmake)
if(CPACK_GENERATOR MATCHES "^(DEB|ZIP)$")
  find_program(CPACK_XYZ2GEO_STRIP_NONDETERMINISM strip-nondeterminism NO_CACHE)
  if(NOT CPACK_XYZ2GEO_STRIP_NONDETERMINISM)
    message(FATAL_ERROR "The packages need strip-nondeterminism, which is missing: "
                        "install the Debian package strip-nondeterminism")
  endif()
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-normalise.cmake)
endif()
# cpack-staging.cmake strips the ZIP's programs.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_STRIP_FILES FALSE)
endif()
