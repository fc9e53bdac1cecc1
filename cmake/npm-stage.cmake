# Stages the npm package: cmake -DSTAGE=FOLDER -DENTRIES=NAME=SOURCE;... -DEXECUTABLE=NAME
# -P npm-stage.cmake copies each SOURCE to FOLDER/NAME with the mode 0644, EXECUTABLE's
# 0755, whatever the umask and the source's own mode.
# SPDX-License-Identifier: MIT
foreach(entry IN LISTS ENTRIES)
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]+=" "" source "${entry}")
  get_filename_component(folder ${STAGE}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${source} ${STAGE}/${name})
  set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  if(name STREQUAL EXECUTABLE)
    list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  file(CHMOD ${STAGE}/${name} PERMISSIONS ${mode})
endforeach()
