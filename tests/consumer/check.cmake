# Builds this folder's consumer against installed libraries and checks what it prints:
# through the CMake package, through a plain compiler line and through pkg-config.
# Included by the install and package scripts, which set SOURCE, WORK and CXX, and may
# set CXX_FLAGS, LINKER_FLAGS, GENERATOR, MAKE_PROGRAM and CONFIG.
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/run.cmake)

# consumer_expect(PROGRAM NAME): runs the consumer PROGRAM on the example listing; it must
# print the point both ways and give the program's output for the listing.
function(consumer_expect program name)
  set(out "${WORK}/${name}.out")
  execute_process(COMMAND "${program}" "${SOURCE}/examples/listing.in" "${out}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
  string(CONCAT want "49 08 42.03835 N\n012 52 38.83148 E\n668.964 m\n"
         "49084203835N012523883148E 668964\n4075539.506 931735.388 4801629.450\n"
         "run: status 0, 0 bytes of report\n")
  if(NOT status EQUAL 0 OR NOT printed STREQUAL want OR NOT errors STREQUAL "")
    message(SEND_ERROR "${name}: the consumer ended with ${status} and printed\n"
                       "${printed}expected\n${want}standard error:\n${errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${SOURCE}/examples/listing.out" "${out}" RESULT_VARIABLE differs)
  if(differs)
    message(SEND_ERROR "${name}: the filter function's output differs from the example's")
  endif()
endfunction()

# consumer_cmake(NAME PREFIX CMAKE_DIR): configures and builds the consumer project with
# PREFIX as the only place to look for packages, checks that it found the package in
# CMAKE_DIR, and runs it.
function(consumer_cmake name prefix cmake_dir)
  set(build "${WORK}/${name}")
  set(generator_options "")
  if(GENERATOR)
    list(APPEND generator_options -G "${GENERATOR}")
  endif()
  if(MAKE_PROGRAM)
    list(APPEND generator_options "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
  endif()
  run(${CMAKE_COMMAND} -S "${SOURCE}/tests/consumer" -B "${build}" ${generator_options}
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
      "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
  file(STRINGS "${build}/CMakeCache.txt" found REGEX "^xyz2geo_DIR:")
  if(NOT found STREQUAL "xyz2geo_DIR:PATH=${cmake_dir}")
    message(FATAL_ERROR "${name}: the consumer found the package elsewhere: ${found}")
  endif()
  set(config_option "")
  if(CONFIG)
    set(config_option --config ${CONFIG})
  endif()
  run(${CMAKE_COMMAND} --build "${build}" ${config_option})
  set(program "${build}/consumer")
  if(NOT EXISTS "${program}")
    set(program "${build}/${CONFIG}/consumer")
  endif()
  consumer_expect("${program}" ${name})
endfunction()

# consumer_compile(NAME ARGUMENTS...): compiles the consumer with the compiler alone and
# the given include and library options, and runs it.
function(consumer_compile name)
  separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
  set(program "${WORK}/${name}")
  run(${CXX} ${flags} -std=c++17 -o "${program}" "${SOURCE}/tests/consumer/main.cpp"
      ${ARGN} ${linker_flags})
  consumer_expect("${program}" ${name})
endfunction()

# consumer_plain(NAME INCLUDEDIR LIBDIR): the plain compiler line of the library's page.
function(consumer_plain name includedir libdir)
  consumer_compile(${name} "-I${includedir}" "-L${libdir}"
                   -lxyz2geo-filter -lxyz2geo-geodesy)
endfunction()

# consumer_pkg_config(NAME PC_DIR [SYSROOT]): the compiler line with pkg-config's
# options, which it finds in PC_DIR only; a SYSROOT is handed to pkg-config as the root
# of a system image.
function(consumer_pkg_config name pc_dir)
  set(environment "PKG_CONFIG_LIBDIR=${pc_dir}" --unset=PKG_CONFIG_PATH)
  if(ARGC GREATER 2)
    list(APPEND environment "PKG_CONFIG_SYSROOT_DIR=${ARGV2}")
  else()
    list(APPEND environment --unset=PKG_CONFIG_SYSROOT_DIR)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                          pkg-config --cflags --libs xyz2geo
                  RESULT_VARIABLE status OUTPUT_VARIABLE options ERROR_VARIABLE errors
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: pkg-config --cflags --libs xyz2geo in ${pc_dir} "
                        "failed with ${status}:\n${errors}")
  endif()
  separate_arguments(options UNIX_COMMAND "${options}")
  consumer_compile(${name} ${options})
endfunction()
