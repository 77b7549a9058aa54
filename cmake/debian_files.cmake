# The Debian package's changelog and copyright file, made from CHANGELOG.md
# and LICENSE so that those two stay the only places to edit.

# Day of the week ("Mon".."Sun") of a YYYY-MM-DD date (Zeller's congruence).
function(mapshift_weekday date out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" unused "${date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# RFC 2822 date, as Debian changelogs write it, for a YYYY-MM-DD date and
# an HH:MM time in UTC.
function(mapshift_rfc2822 date time out)
  mapshift_weekday(${date} weekday)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" unused "${date}")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR index "${CMAKE_MATCH_2} - 1")
  list(GET months ${index} month)
  set(${out} "${weekday}, ${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1} ${time}:00 +0000" PARENT_SCOPE)
endfunction()

# The lines of a file as a list, with ";" and brackets (which a CMake list
# would read as structure) as placeholders; mapshift_unmask restores them.
function(mapshift_read_lines file out)
  file(READ ${file} content)
  string(REPLACE ";" "@semicolon@" content "${content}")
  string(REPLACE "[" "@open@" content "${content}")
  string(REPLACE "]" "@close@" content "${content}")
  string(REPLACE "\n" ";" content "${content}")
  set(${out} "${content}" PARENT_SCOPE)
endfunction()
function(mapshift_unmask text out)
  string(REPLACE "@semicolon@" ";" text "${text}")
  string(REPLACE "@open@" "[" text "${text}")
  string(REPLACE "@close@" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Each "## VERSION - YYYY-MM-DD HH:MM UTC" section becomes one changelog entry; its "- " items
# become "  * " items, their continuation lines indented to match.
function(mapshift_debian_changelog markdown maintainer out)
  mapshift_read_lines(${markdown} lines)
  set(text "")
  set(trailer "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9.]+) - ([0-9-]+) ([0-9:]+) UTC$")
      set(text "${text}${trailer}")
      mapshift_rfc2822(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} date)
      string(APPEND text "mapshift (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${date}\n\n")
    elseif(line MATCHES "^## ")
      message(FATAL_ERROR "CHANGELOG.md: '${line}' is not '## VERSION - YYYY-MM-DD HH:MM UTC'")
    elseif(trailer AND line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(trailer AND line MATCHES "^  (.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  string(APPEND text "${trailer}")
  string(STRIP "${text}" text)
  mapshift_unmask("${text}" text)
  file(WRITE ${out} "${text}\n")
endfunction()

# The machine-readable copyright format, with the licence's terms (from
# "Permission" on) as its body.
function(mapshift_debian_copyright license maintainer out)
  mapshift_read_lines(${license} lines)
  set(body "")
  foreach(line IN LISTS lines)
    if(NOT body AND NOT line MATCHES "^Permission")
      continue()
    elseif(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  # The file's last line end would otherwise become an empty paragraph line.
  string(REGEX REPLACE "( \\.\n)+$" "" body "${body}")
  mapshift_unmask("${body}" body)
  file(WRITE ${out}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: mapshift\n"
    "Upstream-Contact: ${maintainer}\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 the mapshift authors\n"
    "License: Expat\n"
    "${body}")
endfunction()
