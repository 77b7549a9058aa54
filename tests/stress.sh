#!/usr/bin/env bash
# Stress run: a generated map of at least 1 GB (made here, deleted after)
# goes through with flat memory, and moving by the offsets directly gives
# the same bytes as moving by nothing and then by the offsets.
# Usage: tests/stress.sh <build-dir with mapshift and bench/make_map> [megabytes]
set -euo pipefail
build="$1"
megabytes="${2:-1024}"
work="$(mktemp -d "${TMPDIR:-/tmp}/mapshift-stress-XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$build/bench/make_map" 7 "$megabytes" "$work/big.map"
"$build/bench/make_map" 7 20 "$work/small.map"
size=$(stat -c %s "$work/big.map")

peak_kb() { # runs mapshift, prints its peak resident size in kB
  /usr/bin/time -f %M -o "$work/time.txt" "$build/mapshift" "$@" >/dev/null
  tail -1 "$work/time.txt"
}
direct=$(peak_kb "$work/big.map" "$work/direct.map" 8 -8 16)
still=$(peak_kb "$work/big.map" "$work/still.map" 0 0 0)
rm "$work/big.map"
peak_kb "$work/still.map" "$work/composed.map" 8 -8 16 >/dev/null
small=$(peak_kb "$work/small.map" "$work/small.out" 8 -8 16)

echo "stress: $((size / 1048576)) MB map; peak resident memory ${direct} kB (20 MB map: ${small} kB)"
if ! cmp -s "$work/direct.map" "$work/composed.map"; then
  echo "stress: FAILED: moving directly differs from moving by 0 then by the offsets"
  exit 1
fi
if ((direct - small > 1024 || still - small > 1024)); then
  echo "stress: FAILED: memory grew with the file (${direct} kB and ${still} kB against ${small} kB)"
  exit 1
fi
echo "stress: output identical to the composed move; memory flat"
