# The tests of a cross build other than the Windows one, whose programs run under the
# emulator of its toolchain file (none where the build machine runs them itself): the
# knife-edge listing, and the Debian packages of an architecture that has them.
# SPDX-License-Identifier: MIT
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
  find_program(XYZ2GEO_EMULATOR_PROGRAM ${emulator})
  if(NOT XYZ2GEO_EMULATOR_PROGRAM)
    message(FATAL_ERROR "The tests of this build run under ${emulator}, which is missing "
                        "(for aarch64, install the Debian package qemu-user)")
  endif()
endif()

# The knife-edge listing gives the bytes that the build machine's program gives.
knife_edge_test(cross.knife_edges ${CMAKE_CURRENT_BINARY_DIR}/knife)

# Both Debian packages made by cpack from this build, for the architecture that the
# toolchain file names, and the packaged program on the fixtures.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  add_test(NAME cross.package
    COMMAND ${CMAKE_COMMAND}
            -DBUILD=${PROJECT_BINARY_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/package
            -DCPACK=${CMAKE_CPACK_COMMAND} -DVERSION=${PROJECT_VERSION}
            -DARCHITECTURE=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE} -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DFIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/golden -DTOOLS=${package_tools}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cross_package.cmake)
  set_tests_properties(cross.package PROPERTIES LABELS package TIMEOUT 240
                                                 SKIP_REGULAR_EXPRESSION "${skip_marker}")
endif()
