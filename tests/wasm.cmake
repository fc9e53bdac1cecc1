# The tests of a WebAssembly build: the program under Node through the package's host
# (the golden listings, the example and the knife-edge listing), and the package's own
# tests with Node's test runner. The GoogleTest programs are the native build's: they
# test the same sources.
# SPDX-License-Identifier: MIT
find_program(XYZ2GEO_NODE node REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wasm-run.in ${CMAKE_CROSSCOMPILING_EMULATOR} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Whole runs on the fixture files and the example listing, byte for byte, and on the
# knife-edge listing against the bytes of the Linux program.
include(${CMAKE_CURRENT_LIST_DIR}/cmake/listing_tests.cmake)
golden_tests(${PROJECT_BINARY_DIR}/tests/golden)
knife_edge_test(wasm.knife_edges ${PROJECT_BINARY_DIR}/tests/knife)

# The geodesy module's functions give the native library's bits: tests/geodesy_bits of
# the Linux test build computes them natively.
set(XYZ2GEO_GEODESY_BITS ${PROJECT_SOURCE_DIR}/build/test/tests/geodesy_bits CACHE FILEPATH
    "The native program of a Linux test build that prints the geodesy functions' bits")
add_test(NAME wasm.geodesy_bits
  COMMAND ${XYZ2GEO_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasm_geodesy_bits.mjs
          $<TARGET_FILE:geodesy_module> ${XYZ2GEO_GEODESY_BITS} ${XYZ2GEO_KNIFE_EDGES}/knife-edges.in)
set_tests_properties(wasm.geodesy_bits PROPERTIES SKIP_REGULAR_EXPRESSION "${skip_marker}" TIMEOUT 300)
if(NOT EXISTS ${XYZ2GEO_GEODESY_BITS})
  message(STATUS "The test wasm.geodesy_bits will be skipped unless ${XYZ2GEO_GEODESY_BITS} "
                 "is there by then (cmake --workflow --preset test)")
endif()

# The package's own tests (js/test): the fixtures through convert, the streaming form and
# the command, the long listings, the argument errors, the packed and installed package
# and its types. The million markers come from the generator of a native benchmark build.
# A run that fails fails even where it skipped tests (node_test.cmake).
set(XYZ2GEO_GEN ${PROJECT_SOURCE_DIR}/build/bench/bench/gen CACHE FILEPATH
    "The listing generator of a native benchmark build (bench/gen)")
# They run where cmake/npm-package.cmake stages them, beside the staged package.
file(GLOB package_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/js/test/*.test.js)
list(TRANSFORM package_tests REPLACE "^${PROJECT_SOURCE_DIR}/js/" "${PROJECT_BINARY_DIR}/npm/")
add_test(NAME js.package
  COMMAND ${CMAKE_COMMAND} -DNODE=${XYZ2GEO_NODE} -P ${CMAKE_CURRENT_LIST_DIR}/cmake/node_test.cmake
          -- ${package_tests}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/npm)
set_tests_properties(js.package PROPERTIES
  ENVIRONMENT "XYZ2GEO_SOURCE=${PROJECT_SOURCE_DIR};XYZ2GEO_KNIFE_EDGES=${XYZ2GEO_KNIFE_EDGES};XYZ2GEO_GEN=${XYZ2GEO_GEN}"
  SKIP_REGULAR_EXPRESSION "${skip_marker}" TIMEOUT 300)
