# The tests of a WebAssembly build: the program under Node through the package's host
# (the golden listings, the example and the knife-edge listing), and the package's own
# tests with Node's test runner. The GoogleTest programs are the native build's: they
# test the same sources.
# SPDX-License-Identifier: MIT
find_program(XYZ2GEO_NODE node REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wasm-run.in ${CMAKE_CROSSCOMPILING_EMULATOR} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(tests ${CMAKE_CURRENT_LIST_DIR})
set(work ${PROJECT_BINARY_DIR}/tests)
file(MAKE_DIRECTORY ${work}/golden ${work}/knife)

# Whole runs on the fixture files and the example listing, byte for byte.
file(GLOB golden_inputs CONFIGURE_DEPENDS ${tests}/golden/*.in)
foreach(input IN LISTS golden_inputs ${PROJECT_SOURCE_DIR}/examples/listing.in)
  get_filename_component(name ${input} NAME_WE)
  string(REGEX REPLACE "\\.in$" "" case ${input})
  if(case STREQUAL "${PROJECT_SOURCE_DIR}/examples/listing")
    set(name example)
  endif()
  add_test(NAME golden.${name}
    COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
            -DPROGRAM=$<TARGET_FILE:xyz2geo> -DCASE=${case}
            -DWORK=${work}/golden -P ${tests}/golden.cmake)
endforeach()

# The knife-edge listing gives the bytes that the Linux program gives: the listing and
# those bytes come from the Linux test build (its test math.knife.reference), by default
# the one of the test preset beside this build.
set(XYZ2GEO_KNIFE_EDGES ${PROJECT_SOURCE_DIR}/build/test/tests/math/knife CACHE PATH
    "The folder of a Linux test build's knife-edge listing (knife-edges.in, program.out)")
add_test(NAME wasm.knife_edges
  COMMAND ${CMAKE_COMMAND} -DMODE=expected -DWORK=${work}/knife
          -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DPROGRAM=$<TARGET_FILE:xyz2geo>
          -DLISTING=${XYZ2GEO_KNIFE_EDGES}/knife-edges.in
          -DEXPECTED=${XYZ2GEO_KNIFE_EDGES}/program.out
          -P ${tests}/math/knife.cmake)
set_tests_properties(wasm.knife_edges PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")

# The package's own tests (js/test): the fixtures through convert, the streaming form and
# the command, the long listings, the argument errors, the packed and installed package
# and its types. The million markers come from the generator of a native benchmark build.
set(XYZ2GEO_GEN ${PROJECT_SOURCE_DIR}/build/bench/bench/gen CACHE FILEPATH
    "The listing generator of a native benchmark build (bench/gen)")
# They run where cmake/npm-package.cmake stages them, beside the staged package.
file(GLOB package_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/js/test/*.test.js)
list(TRANSFORM package_tests REPLACE "^${PROJECT_SOURCE_DIR}/js/" "${PROJECT_BINARY_DIR}/npm/")
add_test(NAME js.package COMMAND ${XYZ2GEO_NODE} --test ${package_tests}
         WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/npm)
set_tests_properties(js.package PROPERTIES
  ENVIRONMENT "XYZ2GEO_SOURCE=${PROJECT_SOURCE_DIR};XYZ2GEO_KNIFE_EDGES=${XYZ2GEO_KNIFE_EDGES};XYZ2GEO_GEN=${XYZ2GEO_GEN}"
  SKIP_REGULAR_EXPRESSION "# skipped [1-9]" TIMEOUT 300)
