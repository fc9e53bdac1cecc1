# Packs the staged page as its ZIP with the time of the sources, taken when the ZIP is
# made as the other packages take it (cmake/source-date-epoch.cmake): SOURCE_DATE_EPOCH,
# else the last commit's time in a checkout, else the changelog's day; a checkout whose
# last commit git cannot tell stops the packing with the reason.
#   cmake -DSOURCE=dir -DNODE=node -DZIP=file -DPREFIX=folder -DSTAGE=dir
#         -DFILES=name;... -P makeZip.cmake
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/source-date-epoch.cmake)
xyz2geo_source_date_epoch("${SOURCE}" time)
execute_process(COMMAND "${NODE}" ${CMAKE_CURRENT_LIST_DIR}/makeZip.js "${ZIP}" ${time}
                        "${PREFIX}" "${STAGE}" ${FILES}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "node makeZip.js ${ZIP}: ${status}")
endif()
