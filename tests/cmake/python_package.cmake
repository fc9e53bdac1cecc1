# The package python3-xyz2geo, from the package test (package.cmake) when its build
# made the module: lintian finds no error and no warning, it holds exactly its files,
# its relations are those of an extension module for the interpreter it was built for,
# and the module unpacked imports, names its version and converts the example.
# SPDX-License-Identifier: MIT
file(GLOB deb "${build}/python3-xyz2geo_${VERSION}_*.deb")
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one python3-xyz2geo_${VERSION}_*.deb in ${build}, found: ${deb}")
endif()
lintian_check(python3-xyz2geo "${deb}" "${WORK}")

file(STRINGS "${build}/CMakeCache.txt" python REGEX "^Python3_EXECUTABLE:")
string(REGEX REPLACE "^[^=]*=" "" python "${python}")
execute_process(COMMAND "${python}" -c
  "import sys, sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX')); print('%d.%d' % sys.version_info[:2])"
  OUTPUT_VARIABLE facts OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" facts "${facts}")
list(GET facts 0 suffix)
list(GET facts 1 python_version)

execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(files "")
foreach(line IN LISTS listing)
  if(line MATCHES "^(-[-rwx]+) root/root +[0-9]+ [-0-9]+ [:0-9]+ \\./(.*)$")
    list(APPEND files "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
  elseif(NOT line MATCHES "^drwxr-xr-x root/root ")
    message(SEND_ERROR "python3-xyz2geo: unexpected member: ${line}")
  endif()
endforeach()
list(SORT files)
set(doc "usr/share/doc/python3-xyz2geo")
set(expected
  "-rw-r--r-- ${doc}/README.md"
  "-rw-r--r-- ${doc}/changelog.gz"
  "-rw-r--r-- ${doc}/copyright"
  "-rw-r--r-- usr/lib/python3/dist-packages/xyz2geo${suffix}"
  "-rw-r--r-- usr/lib/python3/dist-packages/xyz2geo-stubs/__init__.pyi")
list(SORT expected)
if(NOT files STREQUAL expected)
  string(REPLACE ";" "\n  " files "${files}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(SEND_ERROR "python3-xyz2geo holds\n  ${files}\nexpected\n  ${expected}")
endif()

string(REPLACE "." ";" parts "${python_version}")
list(GET parts 0 major)
list(GET parts 1 minor)
math(EXPR next "${minor} + 1")
execute_process(COMMAND dpkg-deb -f "${deb}" Depends OUTPUT_VARIABLE depends
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "." "\\." escaped "${python_version}")
set(want "^python3 \\(>= ${escaped}~\\), python3 \\(<< ${major}\\.${next}\\), "
         "python3-numpy \\(>= 1:[0-9.]+\\), python3-numpy-abi[0-9]+, libc6 \\(>= [0-9.]+\\), "
         "libgcc-s1 \\(>= [0-9.]+\\), libstdc\\+\\+6 \\(>= [0-9.]+\\)$")
string(JOIN "" want ${want})
if(NOT depends MATCHES "${want}")
  message(SEND_ERROR "python3-xyz2geo depends on '${depends}'")
endif()

set(python_root "${WORK}/python-root")
run(dpkg -x "${deb}" "${python_root}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "PYTHONPATH=${python_root}/usr/lib/python3/dist-packages"
          PYTHONDONTWRITEBYTECODE=1 "${python}" -c
          "import sys, xyz2geo; print(xyz2geo.__version__); sys.stdout.flush(); sys.stdout.buffer.write(xyz2geo.convert(open(sys.argv[1], 'rb').read()).stdout)"
          "${SOURCE}/examples/listing.in"
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
file(READ "${SOURCE}/examples/listing.out" listing_out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${VERSION}\n${listing_out}")
  message(SEND_ERROR "the packaged module: status ${status}, output\n${out}")
endif()
