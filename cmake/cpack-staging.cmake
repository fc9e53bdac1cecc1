# Run by CPack when it has installed the files to pack, before it packs them.
# SPDX-License-Identifier: MIT

# CPack makes the folders with the packer's umask: they get 755, whoever packs.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# CPack's strip would write the time of the strip into a Windows program's header; this
# one writes 0 (binutils writes SOURCE_DATE_EPOCH there), which is what the linker's
# --no-insert-timestamp leaves.
if(CPACK_GENERATOR STREQUAL "ZIP")
  file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
  foreach(program IN LISTS programs)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                            "${CPACK_XYZ2GEO_STRIP}" --strip-all "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
