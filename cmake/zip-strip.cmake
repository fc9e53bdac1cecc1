# Run by CPack before it packs the ZIP: strips the Windows programs among the files to
# pack, with 0 in the header's time field (binutils writes SOURCE_DATE_EPOCH there),
# which is what the linker's --no-insert-timestamp leaves.
# SPDX-License-Identifier: MIT
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                          "${CPACK_XYZ2GEO_STRIP}" --strip-all "${program}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
