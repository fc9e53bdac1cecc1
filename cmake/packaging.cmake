# Installation of the manual page, the documents and the CMake package; the Debian packages.
# SPDX-License-Identifier: MIT
#
# Install components:
#   program             the program, its manual page, the user's README and the example
#   development         the static libraries, their headers and the CMake package
#   debian              copyright and changelog of the package xyz2geo
#   debian-development  copyright and changelog of the package libxyz2geo-dev
# A plain `cmake --install` installs the first two; the last two exist only for the
# Debian packages (a Debian package must hold them in a folder of its own name), so they
# are left out of it.
include(CMakePackageConfigHelpers)

set(XYZ2GEO_MAINTAINER "xyz2geo maintainers <maintainers@xyz2geo.invalid>" CACHE STRING
  "The maintainer named in the Debian packages and their changelog: Name <address>")
find_program(XYZ2GEO_GZIP gzip REQUIRED)

# Compresses SOURCE into DESTINATION as Debian wants it: best compression, and no name or
# time stamp in the header, so that the same text always gives the same bytes.
function(xyz2geo_gzip source destination)
  execute_process(COMMAND ${XYZ2GEO_GZIP} -9nc ${source} OUTPUT_FILE ${destination}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9nc ${source} failed with ${status}")
  endif()
endfunction()

# The release history, CHANGELOG.md, is the source of the Debian changelog. Each release
# "## [VERSION] - YYYY-MM-DD" becomes an entry, each of its items "- text" (continued on
# lines indented by two blanks) a change line of it; headings and prose are left out.
# The newest release must be the project's version: the packages carry the changelog of
# the version they hold.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines)
set(release_count 0)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    math(EXPR release_count "${release_count} + 1")
    set(release_${release_count}_version ${CMAKE_MATCH_1})
    set(release_${release_count}_date ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    set(release_${release_count}_changes "")
  elseif(release_count GREATER 0 AND line MATCHES "^- (.*)$")
    string(APPEND release_${release_count}_changes "  * ${CMAKE_MATCH_1}\n")
  elseif(release_count GREATER 0 AND line MATCHES "^  ([^ ].*)$")
    string(APPEND release_${release_count}_changes "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(release_count EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md names no release \"## [VERSION] - YYYY-MM-DD\"")
endif()
if(NOT release_1_version VERSION_EQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest release is ${release_1_version}, "
                      "the project's version is ${PROJECT_VERSION}")
endif()
list(JOIN release_1_date "-" XYZ2GEO_RELEASE_DATE)

# Entries from the oldest up. The changelog gives each release a day only, while Debian
# wants every entry later than the one before: releases of one day are an hour apart.
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
# The weekday by Sakamoto's method: these are the months' offsets in a year that starts
# in March.
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(debian_changelog "")
set(previous_date "")
set(hour 0)
foreach(index RANGE ${release_count} 1 -1)
  list(GET release_${index}_date 0 year)
  list(GET release_${index}_date 1 month)
  list(GET release_${index}_date 2 day)
  string(REGEX REPLACE "^0" "" month "${month}")
  string(REGEX REPLACE "^0" "" day "${day}")
  if(release_${index}_date STREQUAL previous_date)
    math(EXPR hour "${hour} + 1")
  else()
    set(hour 0)
  endif()
  set(previous_date "${release_${index}_date}")
  math(EXPR month_index "${month} - 1")
  list(GET month_offsets ${month_index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${month_index} month_name)
  set(hour_text ${hour})
  if(hour LESS 10)
    set(hour_text "0${hour}")
  endif()
  set(entry "xyz2geo (${release_${index}_version}) unstable; urgency=medium\n\n")
  string(APPEND entry "${release_${index}_changes}\n")
  string(APPEND entry " -- ${XYZ2GEO_MAINTAINER}  ${weekday_name}, ${day} ${month_name} ${year} ${hour_text}:00:00 +0000\n")
  if(debian_changelog)
    string(PREPEND debian_changelog "${entry}\n")
  else()
    set(debian_changelog "${entry}")
  endif()
endforeach()

# The licence text of LICENSE goes into the user's README and, indented, into the
# machine-readable copyright file (whose name for the MIT licence is Expat).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE XYZ2GEO_LICENCE_TEXT)
string(REGEX REPLACE "\n+$" "" XYZ2GEO_LICENCE_TEXT "${XYZ2GEO_LICENCE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${XYZ2GEO_LICENCE_TEXT}")
string(REGEX REPLACE "\n" "\n " licence_text "${licence_text}")
set(debian_copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: xyz2geo

Files: *
Copyright: 2026 the xyz2geo authors
License: Expat
 ${licence_text}
")

set(debian_dir ${PROJECT_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${debian_dir})
file(WRITE ${debian_dir}/changelog "${debian_changelog}")
xyz2geo_gzip(${debian_dir}/changelog ${debian_dir}/changelog.gz)
file(WRITE ${debian_dir}/copyright "${debian_copyright}")
foreach(package_and_component "xyz2geo=debian" "libxyz2geo-dev=debian-development")
  string(REPLACE "=" ";" package_and_component "${package_and_component}")
  list(GET package_and_component 0 package)
  list(GET package_and_component 1 component)
  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The manual page, its header line made from the version and the release date.
configure_file(${PROJECT_SOURCE_DIR}/docs/xyz2geo.1.in ${PROJECT_BINARY_DIR}/xyz2geo.1 @ONLY)
xyz2geo_gzip(${PROJECT_BINARY_DIR}/xyz2geo.1 ${PROJECT_BINARY_DIR}/xyz2geo.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/xyz2geo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)

# The user's README speaks of the installed files only, and carries the licence; the
# README of the source tree stays with the sources.
configure_file(${PROJECT_SOURCE_DIR}/docs/README.installed.md ${PROJECT_BINARY_DIR}/README.md @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT program)
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/listing.in
  ${PROJECT_SOURCE_DIR}/examples/listing.out
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)

# An installed program and libraries that are stripped (cmake --install --strip, and the
# packages) also lose the compiler's identification notes, which only take room. The
# program loses every symbol; the archives keep theirs, which a link needs, and lose
# only their debugging sections (strip given no option but the sections would remove
# the symbols too, and leave archives that nothing can link).
if(CMAKE_STRIP)
  set(stripped_files
      "program=${CMAKE_INSTALL_BINDIR}/xyz2geo=--strip-all"
      "development=${CMAKE_INSTALL_LIBDIR}/libxyz2geo-*.a=--strip-debug")
  # The Python module keeps the symbols of its dynamic table, by which Python loads it.
  if(TARGET python_module)
    list(APPEND stripped_files "python=${XYZ2GEO_PYTHON_INSTALL_DIR}/xyz2geo.*.so=--strip-unneeded")
  endif()
  foreach(component_files_option IN LISTS stripped_files)
    string(REPLACE "=" ";" component_files_option "${component_files_option}")
    list(GET component_files_option 0 component)
    list(GET component_files_option 1 files)
    list(GET component_files_option 2 option)
    string(CONFIGURE [[
      if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB stripped "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@files@")
        foreach(file IN LISTS stripped)
          execute_process(COMMAND "@CMAKE_STRIP@" @option@ --remove-section=.comment
                                  --remove-section=.note "${file}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
      endif()
    ]] strip_code @ONLY)
    install(CODE "${strip_code}" COMPONENT ${component})
  endforeach()
endif()

# find_package(xyz2geo CONFIG) finds these below any prefix the package is copied to:
# every path in them is relative to the folder they lie in.
set(xyz2geo_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/xyz2geo)
install(EXPORT xyz2geo-targets NAMESPACE xyz2geo:: DESTINATION ${xyz2geo_cmake_dir}
        COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/xyz2geo-config.cmake.in
  ${PROJECT_BINARY_DIR}/xyz2geo-config.cmake
  INSTALL_DESTINATION ${xyz2geo_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/xyz2geo-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/xyz2geo-config.cmake
  ${PROJECT_BINARY_DIR}/xyz2geo-config-version.cmake
  DESTINATION ${xyz2geo_cmake_dir} COMPONENT development)

# pkg-config finds xyz2geo.pc in the library folder's pkgconfig/. Installed below /usr,
# as the Debian packages are, its prefix is /usr itself, so that pkg-config sees
# /usr/include, the compiler's own folder, and leaves it off the command line. Below any
# other prefix it is the folder the file lies in, less the depth of that folder below
# the prefix, so that it also holds where the files are copied or unpacked to. The form
# is chosen when the files are installed, since a TGZ archive and the Debian packages
# come from the same build. The thread library, where the C library keeps it apart, is
# linked for the writer thread's code in the filter's archive.
find_package(Threads REQUIRED)
set(pc_thread_libs "")
if(CMAKE_THREAD_LIBS_INIT)
  set(pc_thread_libs " ${CMAKE_THREAD_LIBS_INIT}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(pc_includedir "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
  set(pc_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/xyz2geo.pc.in ${PROJECT_BINARY_DIR}/xyz2geo.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/xyz2geo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT development)
else()
  set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(pc_prefix "/usr")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/xyz2geo.pc.in ${PROJECT_BINARY_DIR}/pc-system/xyz2geo.pc
                 @ONLY)
  file(RELATIVE_PATH pc_up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
  set(pc_prefix "\${pcfiledir}/${pc_up}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/xyz2geo.pc.in
                 ${PROJECT_BINARY_DIR}/pc-relocatable/xyz2geo.pc @ONLY)
  install(CODE "
    set(pc_form relocatable)
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(pc_form system)
    endif()
    file(INSTALL \"${PROJECT_BINARY_DIR}/pc-\${pc_form}/xyz2geo.pc\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")"
    COMPONENT development)
endif()

# The library's own page and its two example programs, in the documents folder of the
# development package (share/doc/libxyz2geo-dev), beside those of the program.
set(library_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/libxyz2geo-dev)
install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md RENAME README.md
        DESTINATION ${library_doc_dir} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/examples/geodesy.cpp ${PROJECT_SOURCE_DIR}/examples/filter.cpp
        DESTINATION ${library_doc_dir}/examples COMPONENT development)

# cpack -G DEB in the build folder of a static Release configuration gives
# xyz2geo_VERSION_ARCH.deb and libxyz2geo-dev_VERSION_ARCH.deb.
set(CPACK_PACKAGE_NAME xyz2geo)
set(CPACK_PACKAGE_VENDOR "the xyz2geo authors")
set(CPACK_PACKAGE_CONTACT "${XYZ2GEO_MAINTAINER}")
# Each package's description below starts with its own summary line; the options file
# keeps CPack from putting the project's summary in front of it.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/CMakeUserPresets\\\\.json$")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program debian development debian-development)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_PROGRAM_GROUP program-package)
set(CPACK_COMPONENT_DEBIAN_GROUP program-package)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP development-package)
set(CPACK_COMPONENT_DEBIAN-DEVELOPMENT_GROUP development-package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE xyz2geo)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${XYZ2GEO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# CPack indents every line after the first (the summary) for the control file; an
# empty line becomes " ." there. Lines stay within 79 characters.
set(CPACK_DEBIAN_PROGRAM-PACKAGE_PACKAGE_NAME xyz2geo)
set(CPACK_DEBIAN_PROGRAM-PACKAGE_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAM-PACKAGE_PACKAGE_SHLIBDEPS ON)
# A program: it can stand in for another architecture's in a dependency. CPack 3.25 has
# no variable for the field Multi-Arch; it writes each field as "Name: value" and a line
# end, so the field follows the value of Priority on a line of its own.
set(CPACK_DEBIAN_PROGRAM-PACKAGE_PACKAGE_PRIORITY "optional\nMulti-Arch: foreign")
set(CPACK_DEBIAN_PROGRAM-PACKAGE_DESCRIPTION
"convert X Y Z in adjustment listings to GRS 80 latitude, longitude, height
xyz2geo is a filter for geodetic work. It reads a text listing on standard
input, finds the lines that contain 'adjusted point' and converts the two
Earth-centred Cartesian coordinate triples (X, Y, Z in metres) after each of
them into latitude, longitude and ellipsoidal height on the GRS 80 ellipsoid,
written in fixed columns.")

set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_PACKAGE_NAME libxyz2geo-dev)
set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_PACKAGE_SHLIBDEPS OFF)
# The libraries lie in the architecture's own folder and every other file is the same on
# every architecture, so the packages of several architectures install side by side.
set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_PACKAGE_PRIORITY "optional\nMulti-Arch: same")
# The 1.0.0 package xyz2geo held the header; this package takes it over.
set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_PACKAGE_BREAKS "xyz2geo (<< 1.1.0)")
set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_PACKAGE_REPLACES "xyz2geo (<< 1.1.0)")
set(CPACK_DEBIAN_DEVELOPMENT-PACKAGE_DESCRIPTION
"C++ library of xyz2geo: X Y Z to GRS 80 latitude, longitude, height
The static libraries behind the program xyz2geo, with their C++ headers, a
CMake package and a pkg-config file: the conversion of Earth-centred Cartesian
coordinates (X, Y, Z in metres) to latitude, longitude and ellipsoidal height
on the GRS 80 ellipsoid and back, and the whole listing filter as a function,
on a listing in memory or on streams of the caller's.
find_package(xyz2geo) gives the targets xyz2geo::geodesy and xyz2geo::filter,
pkg-config --cflags --libs xyz2geo the options of a compiler line.")

if(TARGET python_module)
  include(${PROJECT_SOURCE_DIR}/python/packaging.cmake)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/windows-package.cmake)
include(CPack)
