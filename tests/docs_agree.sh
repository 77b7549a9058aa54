#!/usr/bin/env bash
# The manual page and the README describe the tool that was built: every
# option --help lists appears in both, and the manual page carries the
# version that --version prints.
# Usage: tests/docs_agree.sh <mapshift binary> <built manual page> <README>
set -euo pipefail
tool="$1" manual="$2" readme="$3"
# The manual page's source with roff's escaped hyphens made plain.
manual_text="$(sed 's/\\-/-/g' "$manual")"
failures=0
for option in $("$tool" --help | grep -oE -- '(^| )--?[a-z][a-z-]*(=[a-z]+)?' | tr -d ' ' | sort -u); do
  grep -qF -- "$option" <<<"$manual_text" || { echo "the manual page does not mention $option"; failures=$((failures + 1)); }
  grep -qF -- "$option" "$readme" || { echo "the README does not mention $option"; failures=$((failures + 1)); }
done
version="$("$tool" --version | awk '{ print $2 }')"
grep -q "^\.TH MAPSHIFT 1 .*\"mapshift $version\"" "$manual" || { echo "the manual page is not for version $version"; failures=$((failures + 1)); }
for status in 0 1 2 3 "128 + signal"; do
  grep -qF ".B $status" "$manual" || { echo "the manual page does not explain exit status $status"; failures=$((failures + 1)); }
done
if groff -v >/dev/null 2>&1; then
  warnings="$(groff -man -Tutf8 -ww -z "$manual" 2>&1)"
  [ -z "$warnings" ] || { echo "groff warns: $warnings"; failures=$((failures + 1)); }
fi
((failures == 0)) && echo "help, manual page and README agree"
exit $((failures > 0))
