# The Debian package python3-xyz2geo: the module and its type stubs in
# /usr/lib/python3/dist-packages, with its README, copyright and changelog.
# SPDX-License-Identifier: MIT
#
# Included by cmake/packaging.cmake, which has made the Debian copyright and changelog.
# The module's relations are those that dh_python3 and dh_numpy3 give an extension:
# the interpreter's version it is built for, and numpy's ABI with the oldest numpy of
# its C API (from numpy's own /usr/share/numpy3/versions); dpkg-shlibdeps adds the C
# and C++ libraries.
install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-xyz2geo
        COMPONENT debian-python EXCLUDE_FROM_ALL)

set(numpy_abi 9)
set(numpy_api_min "1:1.22.0")
set(numpy_versions /usr/share/numpy3/versions)
if(EXISTS ${numpy_versions})
  file(STRINGS ${numpy_versions} lines REGEX "^(abi|api-min-version) ")
  foreach(line IN LISTS lines)
    if(line MATCHES "^abi (.+)$")
      set(numpy_abi ${CMAKE_MATCH_1})
    elseif(line MATCHES "^api-min-version (.+)$")
      set(numpy_api_min ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
string(REPLACE "." ";" python_version_parts ${XYZ2GEO_PYTHON_VERSION})
list(GET python_version_parts 0 python_major)
list(GET python_version_parts 1 python_minor)
math(EXPR python_next_minor "${python_minor} + 1")

list(APPEND CPACK_COMPONENTS_ALL python debian-python)
set(CPACK_COMPONENT_PYTHON_GROUP python-package)
set(CPACK_COMPONENT_DEBIAN-PYTHON_GROUP python-package)
set(CPACK_DEBIAN_PYTHON-PACKAGE_PACKAGE_NAME python3-xyz2geo)
set(CPACK_DEBIAN_PYTHON-PACKAGE_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON-PACKAGE_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PYTHON-PACKAGE_PACKAGE_DEPENDS
    "python3 (>= ${XYZ2GEO_PYTHON_VERSION}~), python3 (<< ${python_major}.${python_next_minor}), python3-numpy (>= ${numpy_api_min}), python3-numpy-abi${numpy_abi}")
set(CPACK_DEBIAN_PYTHON-PACKAGE_DESCRIPTION
"X Y Z to GRS 80 latitude, longitude, height for Python and numpy
The module xyz2geo converts Earth-centred Cartesian coordinates (X, Y, Z in
metres) to geodetic latitude, longitude and ellipsoidal height on GRS 80 or
any other ellipsoid, and back, with the digits of the program xyz2geo, bit for
bit: on Python numbers and on numpy arrays of any shape, broadcast as numpy
does and split over the processor's cores. It also runs the whole listing
filter of xyz2geo on bytes in memory or on files and functions.")
