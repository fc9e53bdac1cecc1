# The tests of a Windows build that run on the build machine: the Wine server they
# share, and the checks of xyz2geo.exe itself.
# SPDX-License-Identifier: MIT
find_program(XYZ2GEO_WINE wine REQUIRED)
find_program(XYZ2GEO_WINESERVER NAMES wineserver REQUIRED
             HINTS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine)
find_program(XYZ2GEO_WINEBOOT wineboot REQUIRED)
set(XYZ2GEO_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/wine-run.in ${CMAKE_CROSSCOMPILING_EMULATOR} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# xyz2geo.exe as Windows loads it: only Windows' own DLLs, and the address space
# layout randomised (with high entropy) and data pages not executable.
add_test(NAME windows.pe_header
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:xyz2geo> -DOBJDUMP=${CMAKE_OBJDUMP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/pe_header.cmake)

# The version resource that Explorer shows, read back from the program.
add_test(NAME windows.version_resource
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:xyz2geo> -DWINDRES=${CMAKE_RC_COMPILER}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/version_resource.cmake)

# The Windows form of the manual page as man, groff and mandoc read it.
add_test(NAME windows.manual
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_BINARY_DIR}/xyz2geo-windows.1 -DTOOLS=${manual_tools}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/manual.cmake)
set_tests_properties(windows.manual PROPERTIES SKIP_REGULAR_EXPRESSION "${skip_marker}")

# The ZIP as a Windows user unpacks it, and what its README.txt says to type in cmd.
set(zip_work ${CMAKE_CURRENT_BINARY_DIR}/zip)
add_test(NAME windows.zip
  COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake
          -DVERSION=${PROJECT_VERSION} -DWORK=${zip_work}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_zip.cmake)
set_tests_properties(windows.zip PROPERTIES FIXTURES_SETUP windows_zip)
add_test(NAME windows.readme_cmd
  COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
          -DFOLDER=${zip_work}/xyz2geo-${PROJECT_VERSION}-win64
          -DSTOP=${CMAKE_CURRENT_SOURCE_DIR}/golden/core-stop.in
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows_readme.cmake)
set_tests_properties(windows.readme_cmd PROPERTIES FIXTURES_REQUIRED windows_zip)

# The stop's status 666 as cmd sees it.
add_test(NAME windows.cmd_errorlevel
  COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
          -DPROGRAM=$<TARGET_FILE:xyz2geo> -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/golden/core-stop.in
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cmd_errorlevel.cmake)

# The knife-edge listing gives the bytes that the Linux program gives.
knife_edge_test(windows.knife_edges ${CMAKE_CURRENT_BINARY_DIR}/knife)

# Every test that runs a Windows program shares one Wine server, from the first such
# test to the last.
get_property(windows_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM windows_tests windows.pe_header windows.version_resource windows.manual windows.zip)
set_property(TEST ${windows_tests} APPEND PROPERTY FIXTURES_REQUIRED wine)
foreach(action start stop)
  add_test(NAME wine.${action}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine-server.sh ${action} ${XYZ2GEO_WINEPREFIX}
            ${XYZ2GEO_WINESERVER} ${XYZ2GEO_WINEBOOT})
endforeach()
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
