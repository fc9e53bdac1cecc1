# Installation of the manual page, the documents and the CMake package; CPack settings.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/docs/xyz2geo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/examples/listing.in
  ${PROJECT_SOURCE_DIR}/examples/listing.out
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# find_package(xyz2geo CONFIG) finds these below any prefix the package is copied to:
# every path in them is relative to the folder they lie in.
set(xyz2geo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/xyz2geo)
install(EXPORT xyz2geo-targets NAMESPACE xyz2geo:: DESTINATION ${xyz2geo_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/xyz2geo-config.cmake.in
  ${PROJECT_BINARY_DIR}/xyz2geo-config.cmake
  INSTALL_DESTINATION ${xyz2geo_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/xyz2geo-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/xyz2geo-config.cmake
  ${PROJECT_BINARY_DIR}/xyz2geo-config-version.cmake
  DESTINATION ${xyz2geo_cmake_dir})

# cpack -G DEB and cpack -G TGZ in the build folder.
set(CPACK_PACKAGE_NAME xyz2geo)
set(CPACK_PACKAGE_VENDOR "xyz2geo")
set(CPACK_PACKAGE_CONTACT "xyz2geo maintainers" CACHE STRING
  "The maintainer named in the packages")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "convert X Y Z in adjustment listings to GRS 80 latitude, longitude, height")
# CPack puts the summary in front of this text and indents it for the Debian control
# file, an empty line becoming a line of its own there.
set(CPACK_PACKAGE_DESCRIPTION
  "xyz2geo is a filter for geodetic work. It reads a text listing on standard input,
finds the lines that contain 'adjusted point' and converts the two Earth-centred
Cartesian coordinate triples (X, Y, Z in metres) after each of them into latitude,
longitude and ellipsoidal height on the GRS 80 ellipsoid, written in fixed columns.

The package also holds the geodesy library behind the program (the conversion from
X Y Z to latitude, longitude and height and back) with its C++ header and a CMake
package: find_package(xyz2geo) gives the target xyz2geo::geodesy.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/CMakeUserPresets\\\\.json$")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
