# The release's date, beside the version of project(): the date of the newest
# entry of the changelog (packaging/changelog.in), kept there alone, as Debian
# takes a package's date from debian/changelog. scripts/package.sh takes
# SOURCE_DATE_EPOCH from the same line, so a checkout and a tarball of it give
# the same packages. The documents of every package show the date:
#   HELLO_RELEASE_DATE   the day (2026-12-23)
#   HELLO_RELEASE_MONTH  the month (December 2026), for the manual pages
#   HELLO_RELEASE_EPOCH  the moment, in seconds since 1970 (UTC)
include_guard(GLOBAL)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES
   "  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog.in: no date at the end of its trailer line")
endif()
set(parts day month_abbreviation year hour minute second sign offset_hours offset_minutes)
set(index 0)
foreach(part IN LISTS parts)
  math(EXPR index "${index} + 1")
  set(${part} "${CMAKE_MATCH_${index}}")
endforeach()
# Numbers without leading zeros, for math().
foreach(part IN ITEMS day hour minute second offset_hours offset_minutes)
  string(REGEX REPLACE "^0([0-9])" "\\1" ${part} "${${part}}")
endforeach()
set(month_names January February March April May June July August September October November December)
set(month 0)
foreach(name IN LISTS month_names)
  math(EXPR month "${month} + 1")
  string(SUBSTRING ${name} 0 3 abbreviation)
  if(abbreviation STREQUAL month_abbreviation)
    set(month_name ${name})
    break()
  endif()
endforeach()
if(NOT DEFINED month_name)
  message(FATAL_ERROR "packaging/changelog.in: no month ${month_abbreviation}")
endif()

# Days since 1970-01-01 of the civil date, counted in years that begin in March.
set(march_year ${year})
if(month LESS_EQUAL 2)
  math(EXPR march_year "${year} - 1")
endif()
math(EXPR year_of_era "${march_year} % 400")
math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
math(EXPR days "(${march_year} / 400) * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100
                + ${day_of_year} - 719468")
math(EXPR HELLO_RELEASE_EPOCH "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}
                               - ${sign}(${offset_hours} * 3600 + ${offset_minutes} * 60)")

string(LENGTH "${month}" digits)
if(digits EQUAL 1)
  set(month 0${month})
endif()
string(LENGTH "${day}" digits)
if(digits EQUAL 1)
  set(day 0${day})
endif()
set(HELLO_RELEASE_DATE "${year}-${month}-${day}")
set(HELLO_RELEASE_MONTH "${month_name} ${year}")
