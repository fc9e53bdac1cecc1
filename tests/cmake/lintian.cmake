# lintian_check(PACKAGE DEB HOME): lintian on the Debian package DEB, a test error when
# it finds an error or a warning; its output goes to the test's log either way.
# lintian advises against running it as root, since it unpacks what it checks; as root
# it runs as nobody (with HOME as its home) when nobody can read the package, and as
# root otherwise (it then says so on its standard error, which changes nothing of its
# verdict).
# SPDX-License-Identifier: MIT
function(lintian_check package deb home)
  set(lintian lintian)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    execute_process(COMMAND setpriv --reuid=nobody --regid=nogroup --clear-groups
                            test -r "${deb}"
                    RESULT_VARIABLE unreadable OUTPUT_QUIET ERROR_QUIET)
    if(NOT unreadable)
      set(lintian setpriv --reuid=nobody --regid=nogroup --clear-groups
                  env HOME=${home} lintian)
    endif()
  endif()
  execute_process(COMMAND ${lintian} --fail-on error,warning --display-info "${deb}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  message(STATUS "lintian ${package}: status ${status}\n${out}${errors}")
  if(NOT status EQUAL 0)
    message(SEND_ERROR "lintian finds errors or warnings in ${package}")
  endif()
endfunction()
