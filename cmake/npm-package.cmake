# The npm package xyz2geo (js/): the module copied beside its loader, and the tarball.
# SPDX-License-Identifier: MIT
set(XYZ2GEO_PACKAGE_WASM ${PROJECT_SOURCE_DIR}/js/xyz2geo.wasm)
add_custom_command(OUTPUT ${XYZ2GEO_PACKAGE_WASM}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:xyz2geo> ${XYZ2GEO_PACKAGE_WASM}
  DEPENDS xyz2geo VERBATIM)
add_custom_target(package_wasm ALL DEPENDS ${XYZ2GEO_PACKAGE_WASM})
