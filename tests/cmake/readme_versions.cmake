# The file names that the documents show (xyz2geo-1.2.3-win64.zip, xyz2geo_1.2.3_amd64.deb,
# xyz2geo-1.2.3.tgz, ...) carry this version, so that no command a reader copies names an
# older release.
#   cmake -DDOCUMENTS=file,... -DVERSION=x.y.z -P readme_versions.cmake
# SPDX-License-Identifier: MIT
string(REPLACE "," ";" DOCUMENTS "${DOCUMENTS}")
set(count 0)
foreach(document IN LISTS DOCUMENTS)
  file(STRINGS "${document}" lines REGEX "xyz2geo[-_][0-9]+\\.[0-9]+\\.[0-9]+")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "xyz2geo[-_][0-9]+\\.[0-9]+\\.[0-9]+" names "${line}")
    foreach(name IN LISTS names)
      math(EXPR count "${count} + 1")
      string(REGEX REPLACE "^xyz2geo[-_]" "" version "${name}")
      if(NOT version STREQUAL VERSION)
        message(SEND_ERROR "${document} names ${name}, not version ${VERSION}:\n  ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
message(STATUS "${count} file names of this version")
