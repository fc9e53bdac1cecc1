# The time that the packages give their files: the changelog's newest day in a tree
# without git (as `git archive` makes, and also one that lies inside another checkout),
# the last commit's time in a checkout, and SOURCE_DATE_EPOCH over both.
#   cmake -DSOURCE=dir -DWORK=dir -P source_date_epoch.cmake
# SPDX-License-Identifier: MIT

include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
skip_without(git=git)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
include(${SOURCE}/cmake/source-date-epoch.cmake)
unset(ENV{SOURCE_DATE_EPOCH})

# expect(FOLDER WANT WHAT): the time of FOLDER must be WANT.
function(expect folder want what)
  xyz2geo_source_date_epoch("${folder}" got)
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${what}: ${got}, expected ${want}")
  endif()
endfunction()

# A changelog as the project writes it, the newest release first, below a heading that
# is no release.
function(write_changelog folder day)
  file(WRITE "${folder}/CHANGELOG.md"
    "# Changelog\n\n## [Unreleased]\n\n## [2.0.0] - ${day}\n\n### Added\n- a change\n\n"
    "## [1.0.0] - 1999-12-31\n")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(archive "${WORK}/archive")
file(MAKE_DIRECTORY "${archive}")
# Days at midnight UTC, from `date -u -d DAY +%s`: the first day, the leap day of a year
# of 400 and the day after it, a year of 100 without one, and days of January and
# December, the two ends of a year that is counted from 1 March.
foreach(day_and_time
    "1970-01-01=0" "2000-02-29=951782400" "2000-03-01=951868800"
    "2100-03-01=4107542400" "2027-01-02=1798848000" "2026-12-24=1798070400")
  string(REPLACE "=" ";" day_and_time "${day_and_time}")
  list(GET day_and_time 0 day)
  list(GET day_and_time 1 time)
  write_changelog("${archive}" ${day})
  expect("${archive}" ${time} "a tree without git whose newest release is of ${day}")
endforeach()

# A checkout takes its last commit's time, not the changelog's day; a tree without git
# inside it takes its own changelog's.
set(checkout "${WORK}/checkout")
file(MAKE_DIRECTORY "${checkout}")
write_changelog("${checkout}" 2027-01-02)
set(git git -C "${checkout}" -c user.name=tester -c user.email=tester@example.invalid)
run(${git} init --quiet)
run(${git} add CHANGELOG.md)
run(${CMAKE_COMMAND} -E env "GIT_COMMITTER_DATE=@1234567890 +0000"
    ${git} commit --quiet -m "the first commit")
expect("${checkout}" 1234567890 "a checkout whose last commit is of 1234567890")
file(MAKE_DIRECTORY "${checkout}/unpacked")
write_changelog("${checkout}/unpacked" 2000-03-01)
expect("${checkout}/unpacked" 951868800 "a tree without git inside a checkout")

set(ENV{SOURCE_DATE_EPOCH} 42)
expect("${checkout}" 42 "a checkout with SOURCE_DATE_EPOCH=42")
unset(ENV{SOURCE_DATE_EPOCH})

# A time that is no number is refused, and so is a checkout whose last commit git cannot
# tell (here a .git that is no repository; also a repository that git will not read
# for its owner), where the changelog's day would give other bytes.
set(broken "${WORK}/broken")
file(MAKE_DIRECTORY "${broken}")
write_changelog("${broken}" 2027-01-02)
file(WRITE "${broken}/.git" "")
file(WRITE "${WORK}/call.cmake"
  "include(${SOURCE}/cmake/source-date-epoch.cmake)\n"
  "xyz2geo_source_date_epoch(\"\${FOLDER}\" time)\n")
foreach(case
    "${archive}|SOURCE_DATE_EPOCH=1e9|SOURCE_DATE_EPOCH is \"1e9\": it must be a number"
    "${broken}|--unset=SOURCE_DATE_EPOCH|which git log cannot tell")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 folder)
  list(GET case 1 environment)
  list(GET case 2 want)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
                          ${CMAKE_COMMAND} -DFOLDER=${folder} -P "${WORK}/call.cmake"
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  # CMake wraps a message's lines where it likes.
  string(REGEX REPLACE "[ \n]+" " " flat "${errors}")
  string(FIND "${flat}" "${want}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(SEND_ERROR "${folder} with ${environment}: status ${status}, expected a "
                       "failure saying \"${want}\"; standard error:\n${errors}")
  endif()
endforeach()
