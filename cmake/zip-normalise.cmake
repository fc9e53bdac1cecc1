# Run by CPack after it has made the ZIP, before its checksum: has strip-nondeterminism
# give every member the time SOURCE_DATE_EPOCH (read in UTC, so that the local time
# zone does not show), user and group 0, the mode 644 or 755, and the order of the
# names.
# SPDX-License-Identifier: MIT
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
                          "${CPACK_XYZ2GEO_STRIP_NONDETERMINISM}" --type zip
                          --timestamp "$ENV{SOURCE_DATE_EPOCH}" "${package}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
