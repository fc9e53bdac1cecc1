# The npm package xyz2geo: staged in the build folder's npm/ from js/ and the build (target
# npm_stage), packed from there (target npm_pack, by the workflow wasm-package) and tested
# there (js.package), so that a build writes nothing into the source tree.
# SPDX-License-Identifier: MIT
set(package_folder ${PROJECT_SOURCE_DIR}/js)
set(package_stage ${PROJECT_BINARY_DIR}/npm)

# The package's version is the project's.
file(READ ${package_folder}/package.json package_json)
string(JSON package_version GET "${package_json}" version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${package_folder}/package.json)
if(NOT package_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "js/package.json has version ${package_version}, the project ${PROJECT_VERSION}")
endif()

# The staged files, each NAME=SOURCE: package.json, the files that its "files" names, from
# js/ but the modules, which are the build's (the program and the geodesy functions'
# module of js/geodesy.js), and the licence, the project's; then the
# tests, which npm does not pack, beside them so that they import the staged package.
# Every file is 0644 whatever the umask and the checkout gave it, the command's script
# 0755, so that the tarball's modes are the same from every build.
string(JSON command_script GET "${package_json}" bin xyz2geo)
set(package_entries package.json=${package_folder}/package.json
                    LICENSE=${PROJECT_SOURCE_DIR}/LICENSE)
set(built_xyz2geo.wasm $<TARGET_FILE:xyz2geo>)
set(built_xyz2geo-geodesy.wasm $<TARGET_FILE:geodesy_module>)
string(JSON file_count LENGTH "${package_json}" files)
math(EXPR last_file "${file_count} - 1")
foreach(i RANGE ${last_file})
  string(JSON name GET "${package_json}" files ${i})
  if(DEFINED built_${name})
    list(APPEND package_entries ${name}=${built_${name}})
  else()
    list(APPEND package_entries ${name}=${package_folder}/${name})
  endif()
endforeach()
file(GLOB_RECURSE package_tests CONFIGURE_DEPENDS RELATIVE ${package_folder}
     ${package_folder}/test/*)
list(FILTER package_tests EXCLUDE REGEX "(^|/)node_modules/")
foreach(name IN LISTS package_tests)
  list(APPEND package_entries ${name}=${package_folder}/${name})
endforeach()

set(staged)
set(stage_sources)
foreach(entry IN LISTS package_entries)
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]+=" "" source "${entry}")
  list(APPEND staged ${package_stage}/${name})
  list(APPEND stage_sources ${source})
endforeach()
add_custom_command(OUTPUT ${staged}
  COMMAND ${CMAKE_COMMAND} "-DSTAGE=${package_stage}" "-DENTRIES=${package_entries}"
          -DEXECUTABLE=${command_script} -P ${CMAKE_CURRENT_LIST_DIR}/npm-stage.cmake
  DEPENDS ${stage_sources} xyz2geo geodesy_module ${CMAKE_CURRENT_LIST_DIR}/npm-stage.cmake
  VERBATIM)
add_custom_target(npm_stage ALL DEPENDS ${staged})

# The tests find the devDependencies (TypeScript) of js/, installed there by npm ci.
file(MAKE_DIRECTORY ${package_stage})
file(CREATE_LINK ${package_folder}/node_modules ${package_stage}/node_modules SYMBOLIC)

# The packages of a WebAssembly build (target wasm_packages): npm pack leaves
# xyz2geo-VERSION.tgz in XYZ2GEO_PACKAGE_FOLDER, by default the build folder's parent,
# build/ for the presets. The page adds its ZIP to the same target (web/). npm keeps its
# cache and logs in the build folder too.
get_filename_component(build_parent ${PROJECT_BINARY_DIR} DIRECTORY)
set(XYZ2GEO_PACKAGE_FOLDER ${build_parent} CACHE PATH
    "Where the npm tarball and the page's ZIP of a WebAssembly build are made")
find_program(XYZ2GEO_NPM npm)
add_custom_target(wasm_packages)
if(XYZ2GEO_NPM)
  add_custom_target(npm_pack
    COMMAND ${CMAKE_COMMAND} -E env npm_config_cache=${PROJECT_BINARY_DIR}/npm-cache
            npm_config_update_notifier=false
            ${XYZ2GEO_NPM} pack --offline --pack-destination ${XYZ2GEO_PACKAGE_FOLDER}
    WORKING_DIRECTORY ${package_stage}
    BYPRODUCTS ${XYZ2GEO_PACKAGE_FOLDER}/xyz2geo-${PROJECT_VERSION}.tgz
    DEPENDS npm_stage VERBATIM)
  add_dependencies(wasm_packages npm_pack)
else()
  add_custom_target(npm_pack
    COMMAND ${CMAKE_COMMAND} -E echo "npm is missing: install the Debian package nodejs"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
  add_dependencies(wasm_packages npm_pack)
endif()
