# Installs the build into a staging folder (DESTDIR and a prefix), checks the installed
# files, then builds and runs the consumer project against them, through
# find_package(xyz2geo) and through a plain compiler line, and checks what it prints,
# that it is built as C++17, that the old include path <geodesy.hpp> is gone and that a
# component the package lacks is refused.
#   cmake -DBUILD=dir -DSOURCE=dir -DWORK=dir -DCONFIG=name -DGENERATOR=name
#         -DMAKE_PROGRAM=path -DCXX=path -DCXX_FLAGS=... -DLINKER_FLAGS=...
#         -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=... -DMANDIR=... -DDOCDIR=...
#         -DDATAROOTDIR=... -P install.cmake
# The directories are those of GNUInstallDirs, relative to the prefix.
# SPDX-License-Identifier: MIT

# The installed libraries, each with its header xyz2geo/NAME.hpp.
set(libraries geodesy filter)

include(${CMAKE_CURRENT_LIST_DIR}/../consumer/check.cmake)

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
set(library_doc_dir ${DATAROOTDIR}/doc/libxyz2geo-dev)
set(expected
  ${BINDIR}/xyz2geo
  ${MANDIR}/man1/xyz2geo.1.gz
  ${DOCDIR}/README.md
  ${DOCDIR}/listing.in
  ${DOCDIR}/listing.out
  ${cmake_dir}/xyz2geo-config.cmake
  ${cmake_dir}/xyz2geo-config-version.cmake
  ${cmake_dir}/xyz2geo-targets.cmake
  ${cmake_dir}/xyz2geo-targets-${config_lower}.cmake
  ${LIBDIR}/pkgconfig/xyz2geo.pc
  ${library_doc_dir}/README.md
  ${library_doc_dir}/examples/geodesy.cpp
  ${library_doc_dir}/examples/filter.cpp)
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
    "${SOURCE}/docs/library.md=${library_doc_dir}/README.md"
    "${SOURCE}/examples/geodesy.cpp=${library_doc_dir}/examples/geodesy.cpp"
    "${SOURCE}/examples/filter.cpp=${library_doc_dir}/examples/filter.cpp"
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
consumer_cmake(cmake "${root}" "${root}/${cmake_dir}")
set(consumer "${WORK}/cmake")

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

# A component the package does not have fails the search, naming those it has.
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}/tests/consumer" -B "${WORK}/nonesuch"
                        -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
                        "-DCMAKE_CXX_COMPILER=${CXX}"
                        "-DCMAKE_PREFIX_PATH=${root}" "-DXYZ2GEO_COMPONENTS=geodesy;nonesuch"
                        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")
if(status EQUAL 0 OR NOT out MATCHES
   "xyz2geo has no component \"nonesuch\"; its components are geodesy and filter")
  message(SEND_ERROR "find_package(xyz2geo COMPONENTS geodesy nonesuch): status "
                     "${status}\n${out}")
endif()

# The compiler alone, given the installed folders.
consumer_plain(plain "${root}/${INCLUDEDIR}" "${root}/${LIBDIR}")
