#!/usr/bin/env bash
# Runs the Windows build under Wine and the Linux build on the same inputs
# and checks that maps, summaries and warnings match byte for byte: the
# example map, a generated map, in place, CR LF through standard input and
# output, a backslash path, a non-ASCII file name and NUL as the output.
# Usage: tests/windows_compare.sh <linux build dir> <windows build dir>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$(cd "$1" && pwd)/mapshift"
windows="$(cd "$2" && pwd)/mapshift.exe"
work="$(mktemp -d "${TMPDIR:-/tmp}/mapshift-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
export WINEDEBUG=-all LC_ALL=C.UTF-8

failures=0
same() { # same <what> <file> <file>
  if cmp -s "$2" "$3"; then
    echo "same: $1 ($(wc -c < "$2") bytes)"
  else
    echo "DIFFERENT: $1: $2 and $3"
    cmp "$2" "$3" | head -3 || true
    failures=$((failures + 1))
  fi
}
# both <name> <args...>: runs each build with the same arguments, in which
# OUT stands for the output path; compares output, stdout, stderr, status.
both() {
  local name="$1"; shift
  local status
  for side in linux windows; do
    local args=("${@//OUT/$name.$side.map}")
    local tool="$linux"; [ "$side" = windows ] && tool="$windows"
    status=0
    if [ "$side" = windows ]; then wine "$tool" "${args[@]}" >"$name.$side.out" 2>"$name.$side.err" || status=$?
    else "$tool" "${args[@]}" >"$name.$side.out" 2>"$name.$side.err" || status=$?; fi
    echo "$status" >"$name.$side.status"
  done
  [ -e "$name.linux.map" ] && same "$name: map" "$name.linux.map" "$name.windows.map"
  same "$name: standard output" "$name.linux.out" "$name.windows.out"
  same "$name: standard error" "$name.linux.err" "$name.windows.err"
  same "$name: exit status" "$name.linux.status" "$name.windows.status"
}

cp "$root/examples/courtyard.map" example.map
both example example.map OUT 64 -32 8

g++ -O2 -std=c++20 -o make_map "$root/bench/make_map.cpp"
./make_map 11 20 generated.map
both generated generated.map OUT -1024 512 -8
both generated-lock --texture-lock generated.map OUT 3 -5 7
both warnings "$root/fuzz/corpus/kept" OUT 1 2 3

for side in linux windows; do cp generated.map "inplace.$side.map"; done
"$linux" inplace.linux.map inplace.linux.map 8 -8 16 >/dev/null
wine "$windows" inplace.windows.map inplace.windows.map 8 -8 16 >/dev/null
same "in place" inplace.linux.map inplace.windows.map
[ -z "$(ls -A | grep mapshift- || true)" ] || { echo "temporary files left: $(ls -A)"; failures=$((failures + 1)); }

sed 's/$/\r/' example.map > crlf.map
"$linux" - - 8 -8 16 < crlf.map > crlf.linux.out 2> crlf.linux.err
wine "$windows" - - 8 -8 16 < crlf.map > crlf.windows.out 2> crlf.windows.err
same "CR LF through standard streams: map" crlf.linux.out crlf.windows.out
same "CR LF through standard streams: summary" crlf.linux.err crlf.windows.err

mkdir sub
cp example.map sub/in.map
"$linux" sub/in.map sub/linux.map 1 2 3 > /dev/null
wine "$windows" 'sub\in.map' 'sub\windows.map' 1 2 3 > /dev/null
same "backslash path" sub/linux.map sub/windows.map

cp example.map 'käll 地图.map'
"$linux" 'käll 地图.map' 'ut linux å.map' 5 5 5 > /dev/null
wine "$windows" 'käll 地图.map' 'ut windows å.map' 5 5 5 > /dev/null
same "non-ASCII file name" 'ut linux å.map' 'ut windows å.map'

"$linux" example.map /dev/null 8 -8 16 > nul.linux.out
wine "$windows" example.map NUL 8 -8 16 > nul.windows.out
same "NUL as the output: summary" nul.linux.out nul.windows.out
if ls | grep -qi '^nul$'; then echo "a file named NUL was created"; failures=$((failures + 1)); fi

if ((failures)); then
  echo "windows-compare: $failures difference(s)"
  exit 1
fi
echo "windows-compare: every output identical"
