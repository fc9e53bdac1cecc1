# The ZIP for Windows users (cpack --preset windows): xyz2geo.exe, the manual as HTML
# and as text, README, LICENSE, CHANGELOG and the example listing with its output, all
# in one folder, and the ZIP's SHA-256 in a file beside it.
# SPDX-License-Identifier: MIT
if(NOT WIN32)
  return()
endif()

find_program(XYZ2GEO_MANDOC_PROGRAM mandoc REQUIRED)
set(manual_html ${PROJECT_BINARY_DIR}/xyz2geo.html)
set(manual_text ${PROJECT_BINARY_DIR}/xyz2geo.txt)
add_custom_command(OUTPUT ${manual_html} ${manual_text}
  COMMAND ${XYZ2GEO_MANDOC_PROGRAM} -T html -O style=none ${PROJECT_BINARY_DIR}/xyz2geo.1 > ${manual_html}
  COMMAND ${CMAKE_COMMAND} -DMANDOC=${XYZ2GEO_MANDOC_PROGRAM} -DPAGE=${PROJECT_BINARY_DIR}/xyz2geo.1
          -DTEXT=${manual_text} -P ${CMAKE_CURRENT_LIST_DIR}/windows-manual-text.cmake
  DEPENDS ${PROJECT_BINARY_DIR}/xyz2geo.1 ${CMAKE_CURRENT_LIST_DIR}/windows-manual-text.cmake
  COMMENT "The manual as HTML and as text")
add_custom_target(windows_manual ALL DEPENDS ${manual_html} ${manual_text})

install(TARGETS xyz2geo RUNTIME DESTINATION . COMPONENT windows)
install(FILES
  ${manual_html} ${manual_text}
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/examples/listing.in ${PROJECT_SOURCE_DIR}/examples/listing.out
  DESTINATION . COMPONENT windows)

set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL windows)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_FILE_NAME xyz2geo-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The strip before packing (cpack-staging.cmake).
set(CPACK_XYZ2GEO_STRIP "${CMAKE_STRIP}")
