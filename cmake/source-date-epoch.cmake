# The time that the packages give every file they hold, as SOURCE_DATE_EPOCH (seconds
# since 1970-01-01 00:00:00 UTC), so that one source gives the same package bytes on
# any machine, in any folder, at any time.
# SPDX-License-Identifier: MIT

# xyz2geo_source_date_epoch(SOURCE RESULT): sets RESULT to the time of the sources in
# the folder SOURCE:
# - SOURCE_DATE_EPOCH of the environment, where it is set (a distribution's rebuild
#   sets it);
# - in a git checkout whose top is SOURCE (it holds .git), the time of the last commit;
# - elsewhere, as in a tree made by `git archive`, also one unpacked inside another
#   checkout, the day of the newest release in CHANGELOG.md (its first heading
#   "## [VERSION] - YYYY-MM-DD"), at 00:00 UTC.
# A checkout whose last commit git cannot tell (git missing, a repository that git
# refuses to read for its owner, no commit yet) is refused: the changelog's day would
# give other bytes than the same commit elsewhere.
function(xyz2geo_source_date_epoch source result)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"$ENV{SOURCE_DATE_EPOCH}\": it must be "
                          "a number of seconds since 1970-01-01 00:00:00 UTC")
    endif()
    set(${result} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()

  if(EXISTS "${source}/.git")
    find_program(git_program git NO_CACHE)
    if(NOT git_program)
      message(FATAL_ERROR "${source} is a git checkout, and the packages take the time "
                          "of its last commit: install git (Debian package git), or set "
                          "SOURCE_DATE_EPOCH")
    endif()
    execute_process(COMMAND "${git_program}" log -1 --format=%ct
                    WORKING_DIRECTORY "${source}" RESULT_VARIABLE status
                    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT time MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${source} is a git checkout, and the packages take the time "
                          "of its last commit, which git log cannot tell (status "
                          "${status}): ${errors}Set SOURCE_DATE_EPOCH, or let git read "
                          "the checkout.")
    endif()
    set(${result} ${time} PARENT_SCOPE)
    return()
  endif()

  file(STRINGS "${source}/CHANGELOG.md" heading LIMIT_COUNT 1
       REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  if(NOT heading MATCHES "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "${source}/CHANGELOG.md names no release \"## [VERSION] - "
                        "YYYY-MM-DD\", and ${source} is no git checkout: the packages "
                        "have no time for their files (set SOURCE_DATE_EPOCH)")
  endif()
  # The day's number since 1970-01-01 in the proleptic Gregorian calendar, counted in
  # years that begin on 1 March, so that the leap day comes last: 400 years are
  # 146097 days, and 0000-03-01 lies 719468 days before 1970-01-01.
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  if(month LESS 3)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year} - 719468")
  math(EXPR time "${days} * 86400")
  set(${result} ${time} PARENT_SCOPE)
endfunction()
