# Builds the Debian packages from a configuration of its own (the package preset), then
# checks each: lintian finds no error and no warning, the changelog's version is the
# package's, the compressed files are exactly what gzip -9n makes, and the package holds
# exactly its files, with their modes. Then a consumer of the libraries is built and run
# against what ships, by CMake, by a plain compiler line and by pkg-config: against the
# program's and the libraries' packages unpacked into one root, the TGZ archive unpacked
# in a folder of its own, and a stripped install. Where the Python module is built, its
# package is checked too (python_package.cmake).
#   cmake -DSOURCE=dir -DWORK=dir -DVERSION=x.y.z -DMAKE_PROGRAM=path -DCXX=path
#         -DGENERATOR=name -DCPACK=path -DTOOLS=lintian=lintian,... -P package.cmake
# TOOLS names the tools it needs with their Debian packages; without them it is skipped.
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
string(REPLACE "," ";" TOOLS "${TOOLS}")
skip_without(${TOOLS})

find_program(GZIP gzip REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/../consumer/check.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lintian.cmake)

# The installed libraries, each with its header xyz2geo/NAME.hpp.
set(libraries geodesy filter)

# The files of each package, as "MODE path" below the root, without the folders. The
# library folder is the multiarch one of the machine, read from the configuration.
function(expected_files package libdir result)
  set(doc "usr/share/doc/${package}")
  set(debian "-rw-r--r-- ${doc}/changelog.gz" "-rw-r--r-- ${doc}/copyright")
  if(package STREQUAL "xyz2geo")
    set(files
      "-rwxr-xr-x usr/bin/xyz2geo"
      "-rw-r--r-- usr/share/man/man1/xyz2geo.1.gz"
      "-rw-r--r-- ${doc}/README.md"
      "-rw-r--r-- ${doc}/listing.in"
      "-rw-r--r-- ${doc}/listing.out")
  else()
    set(cmake_dir "usr/${libdir}/cmake/xyz2geo")
    set(files
      "-rw-r--r-- ${cmake_dir}/xyz2geo-config.cmake"
      "-rw-r--r-- ${cmake_dir}/xyz2geo-config-version.cmake"
      "-rw-r--r-- ${cmake_dir}/xyz2geo-targets.cmake"
      "-rw-r--r-- ${cmake_dir}/xyz2geo-targets-release.cmake"
      "-rw-r--r-- usr/${libdir}/pkgconfig/xyz2geo.pc"
      "-rw-r--r-- ${doc}/README.md"
      "-rw-r--r-- ${doc}/examples/geodesy.cpp"
      "-rw-r--r-- ${doc}/examples/filter.cpp")
    foreach(library IN LISTS libraries)
      list(APPEND files "-rw-r--r-- usr/include/xyz2geo/${library}.hpp"
                        "-rw-r--r-- usr/${libdir}/libxyz2geo-${library}.a")
    endforeach()
  endif()
  list(APPEND files ${debian})
  list(SORT files)
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(build "${WORK}/build")
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${build}" --preset package
    "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}")
run(${CMAKE_COMMAND} --build "${build}")
run(${CMAKE_COMMAND} -E chdir "${build}" "${CPACK}" -G DEB)
run(${CMAKE_COMMAND} -E chdir "${build}" "${CPACK}" -G TGZ)
file(STRINGS "${build}/CMakeCache.txt" libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
foreach(package xyz2geo libxyz2geo-dev)
  file(GLOB deb_${package} "${build}/${package}_${VERSION}_*.deb")
  list(LENGTH deb_${package} count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one ${package}_${VERSION}_*.deb in ${build}, "
                        "found: ${deb_${package}}")
  endif()
endforeach()

foreach(package xyz2geo libxyz2geo-dev)
  set(deb "${deb_${package}}")

  lintian_check(${package} "${deb}" "${WORK}")

  # Exactly the expected files with their modes, all owned by root.
  execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(files "")
  foreach(line IN LISTS listing)
    if(NOT line MATCHES "^([-dl][-rwxsStT]+) ([^ ]+) +[0-9]+ [-0-9]+ [:0-9]+ \\./(.*)$")
      message(FATAL_ERROR "${package}: unexpected line of dpkg-deb -c: ${line}")
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(owner ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    if(NOT owner STREQUAL "root/root")
      message(SEND_ERROR "${package}: ${path} belongs to ${owner}")
    endif()
    if(NOT mode MATCHES "^d")
      list(APPEND files "${mode} ${path}")
    endif()
  endforeach()
  list(SORT files)
  expected_files(${package} "${libdir}" expected)
  if(NOT files STREQUAL expected)
    string(REPLACE ";" "\n  " files "${files}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(SEND_ERROR "${package} holds\n  ${files}\nexpected\n  ${expected}")
  endif()

  # Both packages go into one root, as they are installed together.
  set(root "${WORK}/root")
  run(dpkg -x "${deb}" "${root}")
endforeach()

# Every .gz is what gzip -9n makes of its content: best compression, no name, no time.
file(GLOB_RECURSE compressed "${root}/*.gz")
foreach(file IN LISTS compressed)
  string(REGEX REPLACE "\\.gz$" "" plain "${file}")
  run(${GZIP} -dkf "${file}")
  execute_process(COMMAND ${GZIP} -9nc "${plain}" OUTPUT_FILE "${plain}.again")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${file}" "${plain}.again"
                  RESULT_VARIABLE differs)
  if(differs)
    message(SEND_ERROR "${file} is not what gzip -9n makes")
  endif()
endforeach()

foreach(package xyz2geo libxyz2geo-dev)
  set(deb "${deb_${package}}")

  # The changelog's newest entry is the package's version, which is the project's.
  execute_process(COMMAND dpkg-deb -f "${deb}" Version OUTPUT_VARIABLE deb_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND dpkg-parsechangelog -l "${root}/usr/share/doc/${package}/changelog"
                          -S Version
                  OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT deb_version STREQUAL VERSION
     OR NOT changelog_version STREQUAL VERSION)
    message(SEND_ERROR "${package}: package version '${deb_version}', changelog version "
                       "'${changelog_version}', project version ${VERSION}")
  endif()
endforeach()

# The development package installs over the 1.0.0 program package, which held the
# header, and needs nothing at run time.
execute_process(COMMAND dpkg-deb -f "${deb_libxyz2geo-dev}"
                        Depends Breaks Replaces
                OUTPUT_VARIABLE fields)
set(want "Breaks: xyz2geo (<< 1.1.0)\nReplaces: xyz2geo (<< 1.1.0)\n")
if(NOT fields STREQUAL want)
  message(SEND_ERROR "libxyz2geo-dev's relations:\n${fields}expected\n${want}")
endif()

# The Python module's package, where the package build found what the module needs.
file(STRINGS "${build}/CMakeCache.txt" python_version REGEX "^XYZ2GEO_PYTHON_VERSION:")
if(python_version)
  include(${CMAKE_CURRENT_LIST_DIR}/python_package.cmake)
endif()

# The packaged program names its version and converts the packaged example.
set(program "${root}/usr/bin/xyz2geo")
file(STRINGS "${program}" identification REGEX "^xyz2geo [0-9]")
if(NOT identification STREQUAL "xyz2geo ${VERSION}")
  message(SEND_ERROR "the program identifies itself as '${identification}'")
endif()
set(doc "${root}/usr/share/doc/xyz2geo")
execute_process(COMMAND "${program}" INPUT_FILE "${doc}/listing.in"
                OUTPUT_FILE "${WORK}/listing.out" RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${doc}/listing.out"
                "${WORK}/listing.out" RESULT_VARIABLE differs)
if(NOT status EQUAL 0 OR differs)
  message(SEND_ERROR "the packaged program on the example: status ${status}, "
                     "output differs: ${differs}")
endif()

# The libraries link, as a consumer sees them in each form they ship in. The packages'
# pkg-config file is read as that of a system image below the root.
set(prefix "${root}/usr")
consumer_cmake(deb-cmake "${prefix}" "${prefix}/${libdir}/cmake/xyz2geo")
consumer_plain(deb-plain "${prefix}/include" "${prefix}/${libdir}")
consumer_pkg_config(deb-pkg-config "${prefix}/${libdir}/pkgconfig" "${root}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_LIBDIR=${prefix}/${libdir}/pkgconfig"
                        pkg-config --modversion xyz2geo
                OUTPUT_VARIABLE pc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT pc_version STREQUAL VERSION)
  message(SEND_ERROR "pkg-config gives the version '${pc_version}', not ${VERSION}")
endif()
# Installed below /usr, the file names the system's folders, which pkg-config leaves off.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_LIBDIR=${prefix}/${libdir}/pkgconfig"
                        pkg-config --cflags --libs xyz2geo
                OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT pc_flags MATCHES "^-lxyz2geo-filter -lxyz2geo-geodesy( -pthread)?$")
  message(SEND_ERROR "pkg-config gives '${pc_flags}' for the packages' /usr, expected "
                     "the libraries alone")
endif()

# The TGZ archive unpacked in a folder that no path of the build names.
file(GLOB tgz "${build}/xyz2geo-${VERSION}-*.tar.gz")
set(unpacked "${WORK}/anywhere")
file(MAKE_DIRECTORY "${unpacked}")
run(${CMAKE_COMMAND} -E chdir "${unpacked}" ${CMAKE_COMMAND} -E tar xzf "${tgz}")
file(GLOB prefix LIST_DIRECTORIES true "${unpacked}/xyz2geo-${VERSION}-*")
consumer_cmake(tgz-cmake "${prefix}" "${prefix}/${libdir}/cmake/xyz2geo")
consumer_plain(tgz-plain "${prefix}/include" "${prefix}/${libdir}")
consumer_pkg_config(tgz-pkg-config "${prefix}/${libdir}/pkgconfig")

# cmake --install --strip, as the packages strip their files.
set(prefix "${WORK}/stripped")
run(${CMAKE_COMMAND} --install "${build}" --strip --prefix "${prefix}")
consumer_cmake(stripped-cmake "${prefix}" "${prefix}/${libdir}/cmake/xyz2geo")
consumer_plain(stripped-plain "${prefix}/include" "${prefix}/${libdir}")
consumer_pkg_config(stripped-pkg-config "${prefix}/${libdir}/pkgconfig")
