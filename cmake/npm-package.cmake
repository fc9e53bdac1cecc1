# The npm package xyz2geo (js/): the module and the licence copied beside its loader, the
# package's tests, and its tarball (target npm_pack, by the workflow wasm-package).
# SPDX-License-Identifier: MIT
set(package_folder ${PROJECT_SOURCE_DIR}/js)

# The package's version is the project's.
file(READ ${package_folder}/package.json package_json)
string(JSON package_version GET "${package_json}" version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${package_folder}/package.json)
if(NOT package_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "js/package.json has version ${package_version}, the project ${PROJECT_VERSION}")
endif()

add_custom_command(OUTPUT ${package_folder}/xyz2geo.wasm ${package_folder}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:xyz2geo> ${package_folder}/xyz2geo.wasm
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${package_folder}/LICENSE
  DEPENDS xyz2geo ${PROJECT_SOURCE_DIR}/LICENSE VERBATIM)
# The geodesy functions' module (js/geodesy.js).
add_custom_command(OUTPUT ${package_folder}/xyz2geo-geodesy.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:geodesy_module> ${package_folder}/xyz2geo-geodesy.wasm
  DEPENDS geodesy_module VERBATIM)
add_custom_target(package_wasm ALL DEPENDS ${package_folder}/xyz2geo.wasm ${package_folder}/LICENSE
  ${package_folder}/xyz2geo-geodesy.wasm)

# The packages of a WebAssembly build (target wasm_packages): npm pack leaves
# xyz2geo-VERSION.tgz in XYZ2GEO_PACKAGE_FOLDER, by default the build folder's parent,
# build/ for the presets. The page adds its ZIP to the same target (web/).
get_filename_component(build_parent ${PROJECT_BINARY_DIR} DIRECTORY)
set(XYZ2GEO_PACKAGE_FOLDER ${build_parent} CACHE PATH
    "Where the npm tarball and the page's ZIP of a WebAssembly build are made")
find_program(XYZ2GEO_NPM npm)
add_custom_target(wasm_packages)
if(XYZ2GEO_NPM)
  add_custom_target(npm_pack
    COMMAND ${XYZ2GEO_NPM} pack --offline --pack-destination ${XYZ2GEO_PACKAGE_FOLDER}
    WORKING_DIRECTORY ${package_folder}
    BYPRODUCTS ${XYZ2GEO_PACKAGE_FOLDER}/xyz2geo-${PROJECT_VERSION}.tgz
    DEPENDS package_wasm VERBATIM)
  add_dependencies(wasm_packages npm_pack)
else()
  add_custom_target(npm_pack
    COMMAND ${CMAKE_COMMAND} -E echo "npm is missing: install the Debian package nodejs"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
  add_dependencies(wasm_packages npm_pack)
endif()
