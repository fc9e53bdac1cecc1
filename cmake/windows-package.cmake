# The ZIP for Windows users (cpack --preset windows), one folder holding xyz2geo.exe
# and, as text files that Windows opens (CR LF line ends; .txt and .html names):
# README.txt, written for Windows users, the manual for Windows as xyz2geo.html and
# xyz2geo.txt, LICENSE.txt, CHANGELOG.txt, and the example listing.txt with the
# program's output for it, listing.out.txt. The ZIP's SHA-256 goes in a file beside it.
# SPDX-License-Identifier: MIT
if(NOT WIN32)
  return()
endif()

find_program(XYZ2GEO_MANDOC_PROGRAM mandoc REQUIRED)
find_program(XYZ2GEO_GROFF_PROGRAM groff REQUIRED)

# The version resource that Explorer shows under Properties, Details.
enable_language(RC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/xyz2geo.rc.in ${PROJECT_BINARY_DIR}/xyz2geo.rc @ONLY)
target_sources(xyz2geo PRIVATE ${PROJECT_BINARY_DIR}/xyz2geo.rc)

# The manual for Windows is the same page with the register windows set to 1, which
# selects its Windows text: the console's Ctrl-Z line, NUL, statuses in cmd, F6421 for
# a standard output open only for reading, no signals, no Unix tools.
file(READ ${PROJECT_BINARY_DIR}/xyz2geo.1 page)
string(REPLACE "\n.nr windows 0\n" "\n.nr windows 1\n" windows_page "${page}")
if(windows_page STREQUAL page)
  message(FATAL_ERROR "docs/xyz2geo.1.in sets no register windows to 0")
endif()
set(windows_page_file ${PROJECT_BINARY_DIR}/xyz2geo-windows.1)
file(CONFIGURE OUTPUT ${windows_page_file} CONTENT "${windows_page}" @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/README.windows.txt
               ${PROJECT_BINARY_DIR}/README.windows.txt @ONLY)

set(XYZ2GEO_WINDOWS_FILES ${PROJECT_BINARY_DIR}/windows)
set(text_script ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
set(windows_files "")
foreach(name_kind_input
    "README.txt=copy=${PROJECT_BINARY_DIR}/README.windows.txt"
    "LICENSE.txt=copy=${PROJECT_SOURCE_DIR}/LICENSE"
    "CHANGELOG.txt=copy=${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    "listing.txt=copy=${PROJECT_SOURCE_DIR}/examples/listing.in"
    "xyz2geo.html=html=${windows_page_file}"
    "xyz2geo.txt=text=${windows_page_file}")
  string(REPLACE "=" ";" name_kind_input "${name_kind_input}")
  list(GET name_kind_input 0 name)
  list(GET name_kind_input 1 kind)
  list(GET name_kind_input 2 input)
  set(output ${XYZ2GEO_WINDOWS_FILES}/${name})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DKIND=${kind} -DINPUT=${input} -DOUTPUT=${output}
            -DMANDOC=${XYZ2GEO_MANDOC_PROGRAM} -DGROFF=${XYZ2GEO_GROFF_PROGRAM}
            -P ${text_script}
    DEPENDS ${input} ${text_script}
    COMMENT "${name} for the Windows ZIP")
  list(APPEND windows_files ${output})
endforeach()
add_custom_target(windows_files ALL DEPENDS ${windows_files})

install(TARGETS xyz2geo RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${windows_files} DESTINATION . COMPONENT windows)
# The program's output, already in CR LF, byte for byte.
install(FILES ${PROJECT_SOURCE_DIR}/examples/listing.out RENAME listing.out.txt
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
