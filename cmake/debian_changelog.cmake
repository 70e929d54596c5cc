# quorvane_debian_changelog(SOURCE TARGET PACKAGE MAINTAINER)
#
# Writes CHANGELOG.md (SOURCE) as a changelog in Debian's format (TARGET), the
# form Debian's tools read in a package whose upstream is Debian itself: one
# entry per "## VERSION (YYYY-MM-DD)" heading, newest first as in the source,
# its lines indented, "- " items as "* " and "### Heading" as "[ Heading ]".
# Versions released on the same day are a second apart, the newest last,
# since Debian's tools want every entry later than the one below it.
function(quorvane_debian_changelog source target package maintainer)
  file(STRINGS ${source} lines ENCODING UTF-8)
  set(entries 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
      math(EXPR entries "${entries} + 1")
    endif()
  endforeach()
  set(out "")
  set(trailer "")
  set(in_entry OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
      set(version ${CMAKE_MATCH_1})
      math(EXPR entries "${entries} - 1")
      _quorvane_rfc5322_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4}
        ${entries} date)
      string(APPEND out "${trailer}${package} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${date}\n\n")
      set(in_entry ON)
    elseif(NOT in_entry)
      # The title and the words before the first version.
    elseif(line MATCHES "^### (.*)$")
      string(APPEND out "  [ ${CMAKE_MATCH_1} ]\n")
    elseif(line MATCHES "^- (.*)$")
      string(APPEND out "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$")
      string(APPEND out "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      string(APPEND out "  ${line}\n")
    endif()
  endforeach()
  if(NOT in_entry)
    message(FATAL_ERROR "${source} has no \"## VERSION (YYYY-MM-DD)\" heading")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
  file(WRITE ${target} "${out}${trailer}")
endfunction()

# The day as Debian's changelog writes it, `second` seconds after midnight
# (under a minute): "Sat, 12 Dec 2026 00:00:01 +0000".
function(_quorvane_rfc5322_date year month day second result)
  # Zeller's congruence; January and February count as months 13 and 14 of
  # the year before.
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  math(EXPR y "${year}")
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday
    "(${d} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  list(GET weekdays ${weekday} weekday_name)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  if(second LESS 10)
    set(second "0${second}")
  endif()
  set(${result}
    "${weekday_name}, ${d} ${month_name} ${year} 00:00:${second} +0000"
    PARENT_SCOPE)
endfunction()
