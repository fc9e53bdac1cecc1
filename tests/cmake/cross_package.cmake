# Makes both Debian packages of a cross build with cpack and checks them: their names and
# architecture, lintian finds no error and no warning, the program's dependencies are
# those dpkg-shlibdeps found for that architecture, the libraries lie in the multiarch
# folder, and the packaged program, run by the emulator, gives every fixture's bytes.
#   cmake -DBUILD=dir -DWORK=dir -DCPACK=path -DVERSION=x.y.z -DARCHITECTURE=arm64
#         -DLIBDIR=lib/TRIPLET [-DEMULATOR=...] -DFIXTURES=dir -DTOOLS=lintian=lintian,...
#         -P cross_package.cmake
# TOOLS names the tools it needs with their Debian packages; without them it is skipped.
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
string(REPLACE "," ";" TOOLS "${TOOLS}")
skip_without(${TOOLS})
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lintian.cmake)

file(REMOVE_RECURSE "${WORK}")
run("${CPACK}" --config "${BUILD}/CPackConfig.cmake" -G DEB -B "${WORK}")

set(root "${WORK}/root")
foreach(package xyz2geo libxyz2geo-dev)
  set(deb "${WORK}/${package}_${VERSION}_${ARCHITECTURE}.deb")
  if(NOT EXISTS "${deb}")
    file(GLOB made "${WORK}/*.deb")
    message(FATAL_ERROR "cpack made no ${deb}, but: ${made}")
  endif()
  execute_process(COMMAND dpkg-deb -f "${deb}" Architecture OUTPUT_VARIABLE architecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT architecture STREQUAL ARCHITECTURE)
    message(SEND_ERROR "${package}: architecture '${architecture}', not ${ARCHITECTURE}")
  endif()
  lintian_check(${package} "${deb}" "${WORK}")
  run(dpkg -x "${deb}" "${root}")
endforeach()

# The program links the C++ runtime in: it depends on the C library alone, at the
# version that dpkg-shlibdeps read from that architecture's symbols file.
execute_process(COMMAND dpkg-deb -f "${WORK}/xyz2geo_${VERSION}_${ARCHITECTURE}.deb" Depends
                OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT depends MATCHES "^libc6 \\(>= [0-9][0-9.]*\\)$")
  message(SEND_ERROR "xyz2geo depends on '${depends}', expected libc6 (>= VERSION)")
endif()
foreach(library geodesy filter)
  if(NOT EXISTS "${root}/usr/${LIBDIR}/libxyz2geo-${library}.a")
    message(SEND_ERROR "libxyz2geo-dev holds no usr/${LIBDIR}/libxyz2geo-${library}.a")
  endif()
endforeach()

# The packaged program is the architecture's (ELF e_machine, little-endian at offset 18:
# 183 for aarch64) and gives every fixture's bytes, standard error and status.
set(program "${root}/usr/bin/xyz2geo")
file(READ "${program}" machine OFFSET 18 LIMIT 2 HEX)
set(machines arm64=b700 i386=0300 amd64=3e00)
foreach(pair IN LISTS machines)
  if(pair MATCHES "^${ARCHITECTURE}=(.*)$" AND NOT machine STREQUAL CMAKE_MATCH_1)
    message(SEND_ERROR "the packaged program's ELF machine is ${machine}, not ${ARCHITECTURE}'s")
  endif()
endforeach()
file(GLOB cases "${FIXTURES}/*.in")
list(TRANSFORM cases REPLACE "\\.in$" "")
list(APPEND cases "${root}/usr/share/doc/xyz2geo/listing")
file(MAKE_DIRECTORY "${WORK}/runs")
foreach(case IN LISTS cases)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${EMULATOR}" "-DPROGRAM=${program}"
                          "-DCASE=${case}" "-DWORK=${WORK}/runs"
                          -P ${CMAKE_CURRENT_LIST_DIR}/golden.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "the packaged program on ${case}:\n${out}")
  endif()
endforeach()
list(LENGTH cases count)
message(STATUS "the packaged program gives the bytes of ${count} listings")
