# Run by CPack when it has made the packages, before it writes their checksums. Where
# the generators give a package's members the packer's user, umask or time zone,
# strip-nondeterminism sets them: in a ZIP, each member gets the time SOURCE_DATE_EPOCH
# (read in UTC), user and group 0, the mode 644 or 755, and its place in the order of
# the names; in a Debian package, an ar archive, its three members get the same time,
# owner 0 and the mode 644 (strip-nondeterminism does ar archives only when asked).
# SPDX-License-Identifier: MIT
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    set(options --type zip)
  elseif(package MATCHES "\\.deb$")
    set(options --type ar --normalizers=+ar)
  else()
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
                          "${CPACK_XYZ2GEO_STRIP_NONDETERMINISM}" ${options}
                          --timestamp "$ENV{SOURCE_DATE_EPOCH}" "${package}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
