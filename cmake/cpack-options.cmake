# Settings that CPack reads for each package generator when it runs.
# SPDX-License-Identifier: MIT

# Each Debian package's description holds its own summary as its first line; CPack
# would put the project's summary in front of it otherwise.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
