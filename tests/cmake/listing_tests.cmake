# The tests that run the program on listings, for every build that runs it: the golden
# fixtures with the example listing, and the knife-edge listing. The program runs under
# the build's emulator, if it has one (Wine, qemu-user, Node).
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)

# golden_test(NAME PROGRAM CASE WORK): the test NAME runs PROGRAM on CASE.in and compares
# its output, standard error and status with CASE.out, CASE.err and CASE.status
# (golden.cmake); WORK is the folder of the run's files.
function(golden_test name program case work)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -DPROGRAM=${program} -DCASE=${case}
            -DWORK=${work} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/golden.cmake)
endfunction()

# golden_tests(WORK): golden.NAME for each fixture tests/golden/NAME.in, then
# golden.example for the example listing shipped with the program, each through the
# program xyz2geo.
function(golden_tests work)
  file(GLOB inputs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/golden/*.in)
  foreach(input IN LISTS inputs)
    get_filename_component(name ${input} NAME_WE)
    string(REGEX REPLACE "\\.in$" "" case ${input})
    golden_test(golden.${name} $<TARGET_FILE:xyz2geo> ${case} ${work})
  endforeach()
  golden_test(golden.example $<TARGET_FILE:xyz2geo> ${PROJECT_SOURCE_DIR}/examples/listing ${work})
endfunction()

# knife_edge_test(NAME WORK): the test NAME runs the program xyz2geo on the knife-edge
# listing and compares its output with the bytes that the build machine's Linux program
# gives. The listing and those bytes come from a Linux test build (its test
# math.knife.reference), named by XYZ2GEO_KNIFE_EDGES: by default the test preset's
# beside this build. Until that build has made them, the test is skipped.
function(knife_edge_test name work)
  set(XYZ2GEO_KNIFE_EDGES ${PROJECT_SOURCE_DIR}/build/test/tests/math/knife CACHE PATH
      "The folder of a Linux test build's knife-edge listing (knife-edges.in, program.out)")
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DMODE=expected -DWORK=${work}
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DPROGRAM=$<TARGET_FILE:xyz2geo>
            -DLISTING=${XYZ2GEO_KNIFE_EDGES}/knife-edges.in
            -DEXPECTED=${XYZ2GEO_KNIFE_EDGES}/program.out
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/knife.cmake)
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "${skip_marker}")
  if(NOT EXISTS ${XYZ2GEO_KNIFE_EDGES}/program.out)
    message(STATUS "The test ${name} will be skipped unless ${XYZ2GEO_KNIFE_EDGES} "
                   "holds the knife-edge listing by then (cmake --workflow --preset test)")
  endif()
endfunction()
