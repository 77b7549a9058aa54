#!/usr/bin/env bash
# The manual page describes the tool that was built: it carries the version
# that --version prints, explains every exit status and renders without
# warnings. (Which options the docs name is held to the option table by
# option_table.manual_page_and_readme_name_exactly_its_options.)
# Usage: tests/docs_agree.sh <mapshift binary> <built manual page>
set -euo pipefail
tool="$1" manual="$2"
failures=0
version="$("$tool" --version | awk '{ print $2 }')"
grep -q "^\.TH MAPSHIFT 1 .*\"mapshift $version\"" "$manual" || { echo "the manual page is not for version $version"; failures=$((failures + 1)); }
for status in 0 1 2 3 "128 + signal"; do
  grep -qF ".B $status" "$manual" || { echo "the manual page does not explain exit status $status"; failures=$((failures + 1)); }
done
if groff -v >/dev/null 2>&1; then
  warnings="$(groff -man -Tutf8 -ww -z "$manual" 2>&1)"
  [ -z "$warnings" ] || { echo "groff warns: $warnings"; failures=$((failures + 1)); }
fi
((failures == 0)) && echo "the manual page agrees"
exit $((failures > 0))
