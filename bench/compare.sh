#!/usr/bin/env bash
# Runs two builds of mapshift on the same maps and options and compares the
# output maps, standard output, standard error and exit status byte for byte:
# a change to the rewriter that should not change behaviour must print
# nothing but "same" here.
# Maps: generated ones (the benchmark map, 30% fractional faces, face lines
# only, brace lines only, CR LF line ends), the example map and the fuzz
# corpus as one map; each without options, with each option that changes
# how the map is read, with turns, surveys and merges (into the second
# example map, beside it or not) combined (the plan picture compared too),
# through a file and through standard input.
# Usage: bench/compare.sh <old mapshift> <new mapshift> <make_map> [megabytes]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")" new="$(realpath "$2")" make_map="$3" megabytes="${4:-20}"
work="$(mktemp -d "${TMPDIR:-/tmp}/mapshift-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$make_map" 42 "$megabytes" "$work/bench.map"
"$make_map" 42 "$megabytes" "$work/frac30.map" 30
grep '^(' "$work/bench.map" >"$work/faces.map"
grep -E '^[{}]$' "$work/bench.map" >"$work/braces.map"
sed 's/$/\r/' "$work/bench.map" >"$work/crlf.map"
cp "$root/examples/courtyard.map" "$work/example.map"
cat "$root"/fuzz/corpus/* >"$work/corpus.map"
# The base maps of merges: one as it is; one with CR LF line ends and no
# line end after its last line, whose lines the merged map's take.
cp "$root/examples/annex.map" "$work/base.map"
sed 's/$/\r/' "$root/examples/annex.map" | head -c -2 >"$work/base-crlf.map"

differences=0
# Each side runs in a folder of its own with the same file names, so that
# messages naming a file are alike.
mkdir "$work/old" "$work/new"
run() { # side, tool, map, options...
  local side="$1" tool="$2" map="$3" status=0
  shift 3
  (cd "$work/$side" && "$tool" "$@" "$map" moved.map 8 -8 16 >out 2>err) || status=$?
  echo "$status" >"$work/$side/status"
  status=0
  (cd "$work/$side" && "$tool" "$@" - - 8 -8 16 <"$map" >piped 2>piped-err) || status=$?
  echo "$status" >>"$work/$side/status"
}
# Equal byte for byte, or equal but for the version the JSON report names.
same_part() {
  cmp -s "$1" "$2" && return 0
  cmp -s <(sed 's/{"version":"[^"]*"/{"version":""/' "$1") <(sed 's/{"version":"[^"]*"/{"version":""/' "$2")
}
for map in bench frac30 faces braces crlf example corpus; do
  for options in "" --texture-lock --keep-case --json --limit=4096 --center --rotate=z:90 --mirror=x \
                 --plan=plan.svg "--center --json --texture-lock --plan=plan.svg" \
                 "--rotate=z:90 --texture-lock --center --limit=4096" "--about=center --rotate=x:90 --mirror=y --json" \
                 "--into=$work/base.map" "--into=$work/base.map --beside=+x:64 --rotate=z:90 --texture-lock --json" \
                 "--into=$work/base.map --beside=-z --center=16 --plan=plan.svg" \
                 "--into=$work/base-crlf.map --json" "--into=$work/base.map --limit=4096 --plan=plan.svg"; do
    rm -f "$work"/{old,new}/plan.svg
    run old "$old" "$work/$map.map" $options
    run new "$new" "$work/$map.map" $options
    verdict=same
    for part in moved.map out err status piped piped-err plan.svg; do
      [ -e "$work/old/$part" ] || [ -e "$work/new/$part" ] || continue
      same_part "$work/old/$part" "$work/new/$part" || verdict="DIFFERENT ($part)"
    done
    [ "$verdict" = same ] || differences=$((differences + 1))
    printf '%-8s %-48s %s\n' "$map" "${options:-(none)}" "$verdict"
  done
done
exit $((differences > 0))
