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
# source-date-epoch.cmake), which the DEB generator takes from SOURCE_DATE_EPOCH and
# strip-nondeterminism below from the same variable, and the folders' modes do not
# follow the packer's umask.
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
xyz2geo_source_date_epoch(${CMAKE_CURRENT_LIST_DIR}/.. source_date_epoch)
set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(CPACK_GENERATOR STREQUAL "ZIP")
  # CPack's strip would write the time of the strip into a Windows program's header:
  # zip-strip.cmake strips the programs without one, as the linker leaves them. The
  # ZIP generator gives each member the file's time, in the local time zone, and the
  # packer's user and group: zip-normalise.cmake has strip-nondeterminism set the
  # members' times, owners and modes, and their order.
  find_program(CPACK_XYZ2GEO_STRIP_NONDETERMINISM strip-nondeterminism NO_CACHE)
  if(NOT CPACK_XYZ2GEO_STRIP_NONDETERMINISM)
    message(FATAL_ERROR "The ZIP needs strip-nondeterminism, which is missing: "
                        "install the Debian package strip-nondeterminism")
  endif()
  set(CPACK_STRIP_FILES FALSE)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip-strip.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip-normalise.cmake)
endif()
