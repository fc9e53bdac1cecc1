# Installs the build into a staging folder (DESTDIR and a prefix), checks the installed
# files, then configures, builds and runs the consumer project against them through
# find_package(xyz2geo) and checks what it prints and that it is built as C++17, and
# that the old include path <geodesy.hpp> is gone.
#   cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DCONFIG=name -DGENERATOR=name
#         -DMAKE_PROGRAM=path -DCXX=path -DCXX_FLAGS=... -DLINKER_FLAGS=...
#         -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=... -DMANDIR=... -DDOCDIR=...
#         -P install.cmake
# The directories are those of GNUInstallDirs, relative to the prefix.
# SPDX-License-Identifier: MIT

# The installed libraries, each with its header xyz2geo/NAME.hpp.
set(libraries geodesy filter)

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${WORK}")
set(stage "${WORK}/stage")
# Installed for one prefix and found below another: the package must not depend on
# where it was meant to go.
set(prefix "/opt/xyz2geo")
set(root "${stage}${prefix}")
set(config_option "")
if(CONFIG)
  set(config_option --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} -E env DESTDIR=${stage}
    ${CMAKE_COMMAND} --install ${BUILD} ${config_option} --prefix ${prefix})

# Exactly these files, and nothing outside the prefix: the Debian packages' copyright
# and changelog are not among them.
if(CONFIG)
  string(TOLOWER "${CONFIG}" config_lower)
else()
  set(config_lower noconfig)
endif()
set(cmake_dir ${LIBDIR}/cmake/xyz2geo)
set(expected
  ${BINDIR}/xyz2geo
  ${MANDIR}/man1/xyz2geo.1.gz
  ${DOCDIR}/README.md
  ${DOCDIR}/listing.in
  ${DOCDIR}/listing.out
  ${cmake_dir}/xyz2geo-config.cmake
  ${cmake_dir}/xyz2geo-config-version.cmake
  ${cmake_dir}/xyz2geo-targets.cmake
  ${cmake_dir}/xyz2geo-targets-${config_lower}.cmake)
foreach(library IN LISTS libraries)
  list(APPEND expected ${LIBDIR}/libxyz2geo-${library}.a ${INCLUDEDIR}/xyz2geo/${library}.hpp)
endforeach()
list(TRANSFORM expected PREPEND "${prefix}/")
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
list(TRANSFORM installed PREPEND "/")
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(SEND_ERROR "installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# Installed copies of the documents are the documents: the sources', or those the build
# makes from them (the manual page, compressed, and the user's README).
foreach(pair
    "${BUILD}/xyz2geo.1.gz=${MANDIR}/man1/xyz2geo.1.gz"
    "${BUILD}/README.md=${DOCDIR}/README.md"
    "${SOURCE}/examples/listing.in=${DOCDIR}/listing.in"
    "${SOURCE}/examples/listing.out=${DOCDIR}/listing.out"
    "${SOURCE}/include/xyz2geo/geodesy.hpp=${INCLUDEDIR}/xyz2geo/geodesy.hpp"
    "${SOURCE}/include/xyz2geo/filter.hpp=${INCLUDEDIR}/xyz2geo/filter.hpp")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source_file)
  list(GET pair 1 installed_file)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                  "${source_file}" "${root}/${installed_file}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(SEND_ERROR "${installed_file} is not a copy of ${source_file}")
  endif()
endforeach()

# The installed README speaks of installed files only: no path of the source tree.
file(STRINGS "${root}/${DOCDIR}/README.md" source_paths
     REGEX "(examples|docs|src|tests|build)/|cmake --|CMakeLists")
if(source_paths)
  string(REPLACE ";" "\n  " source_paths "${source_paths}")
  message(SEND_ERROR "the installed README names the source tree:\n  ${source_paths}")
endif()

# The installed program turns the installed example into the installed output.
execute_process(COMMAND "${root}/${BINDIR}/xyz2geo"
                INPUT_FILE "${root}/${DOCDIR}/listing.in"
                OUTPUT_FILE "${WORK}/listing.out" RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${root}/${DOCDIR}/listing.out" "${WORK}/listing.out"
                RESULT_VARIABLE differs)
if(NOT status EQUAL 0 OR differs)
  message(SEND_ERROR "the installed program on the example: status ${status}, "
                     "output differs: ${differs}")
endif()

# A project of its own finds the package below the staging folder, and only there.
set(consumer "${WORK}/consumer")
run(${CMAKE_COMMAND} -S "${SOURCE}/tests/consumer" -B "${consumer}" -G "${GENERATOR}"
    "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_PREFIX_PATH=${root}"
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
file(STRINGS "${consumer}/CMakeCache.txt" found REGEX "^xyz2geo_DIR:")
if(NOT found STREQUAL "xyz2geo_DIR:PATH=${root}/${cmake_dir}")
  message(FATAL_ERROR "the consumer found the package elsewhere: ${found}")
endif()
run(${CMAKE_COMMAND} --build "${consumer}" ${config_option})

# Built as C++17, the standard it asks for; the package asks for no more.
file(READ "${consumer}/compile_commands.json" commands)
if(NOT commands MATCHES "-std=c\\+\\+17" OR commands MATCHES "-std=(c|gnu)\\+\\+2")
  message(SEND_ERROR "the consumer is not built as C++17:\n${commands}")
endif()

# The filter's internal header name does not reach a consumer: <geodesy.hpp> is not found.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${consumer}" ${config_option}
                        --target old_include_path
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "geodesy\\.hpp")
  message(SEND_ERROR "#include <geodesy.hpp> against the installed package: status "
                     "${status}\n${out}")
endif()

set(program "${consumer}/consumer")
if(NOT EXISTS "${program}")
  set(program "${consumer}/${CONFIG}/consumer")
endif()
# The consumer converts a point both ways and runs the installed example listing
# through the filter function; its output is the installed program's, byte for byte.
execute_process(COMMAND "${program}" "${root}/${DOCDIR}/listing.in" "${WORK}/consumer.out"
                RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE errors)
set(want "49 08 42.03835 N\n012 52 38.83148 E\n668.964 m\n"
         "49084203835N012523883148E 668964\n4075539.506 931735.388 4801629.450\n"
         "run: status 0, 0 bytes of report\n")
string(CONCAT want ${want})
if(NOT status EQUAL 0 OR NOT printed STREQUAL want OR NOT errors STREQUAL "")
  message(SEND_ERROR "the consumer ended with ${status} and printed\n${printed}"
                     "expected\n${want}standard error:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                "${WORK}/listing.out" "${WORK}/consumer.out" RESULT_VARIABLE differs)
if(differs)
  message(SEND_ERROR "the filter function's output differs from the installed program's")
endif()
