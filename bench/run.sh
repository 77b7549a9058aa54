#!/usr/bin/env bash
# Measures mapshift on generated maps and prints a table: wall time against a
# durable copy (dd with fsync, the floor for a tool that must flush its
# output) and against cat, median of paired runs; throughput; peak memory on
# a 200 MB and a 20 MB map; instructions per input byte under callgrind on a
# 5 MB map, and on one where 30% of the faces have fractional points.
# Usage: bench/run.sh [work-dir]   (needs about 1 GB free there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-${TMPDIR:-/tmp}/mapshift-bench}"
pairs="${PAIRS:-7}"
mkdir -p "$work"

cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DMAPSHIFT_BENCH=ON -DMAPSHIFT_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j2 >/dev/null
tool="$root/build-bench/mapshift"
make_map="$root/build-bench/bench/make_map"

for size in 200 20 5; do
  [ -s "$work/map$size.map" ] || "$make_map" 42 "$size" "$work/map$size.map"
done
[ -s "$work/map5-frac30.map" ] || "$make_map" 42 5 "$work/map5-frac30.map" 30
big="$work/map200.map"
bytes=$(stat -c %s "$big")

now() { date +%s%N; }
run_tool() { "$tool" "$1" "$work/out.map" 8 -8 16 >/dev/null; }
run_copy() { dd if="$1" of="$work/copy.out" bs=1M conv=fsync status=none; }
run_cat() { cat "$1" > "$work/cat.out"; }

# Warm-up: the input in the page cache, every output existing.
run_tool "$big"; run_copy "$big"; run_cat "$big"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

copy_ratios=(); cat_ratios=(); tool_times=()
for ((i = 0; i < pairs; i++)); do
  t0=$(now); run_tool "$big"; t1=$(now); run_copy "$big"; t2=$(now)
  run_tool "$big"; t3=$(now); run_cat "$big"; t4=$(now)
  tool_times+=("$((t1 - t0))" "$((t3 - t2))")
  copy_ratios+=("$(ratio $((t1 - t0)) $((t2 - t1)))")
  cat_ratios+=("$(ratio $((t3 - t2)) $((t4 - t3)))")
done
copy_median=$(printf '%s\n' "${copy_ratios[@]}" | median)
copy_min=$(printf '%s\n' "${copy_ratios[@]}" | sort -g | head -1)
copy_max=$(printf '%s\n' "${copy_ratios[@]}" | sort -g | tail -1)
cat_median=$(printf '%s\n' "${cat_ratios[@]}" | median)
median_ns=$(printf '%s\n' "${tool_times[@]}" | median)
throughput=$(awk -v b="$bytes" -v ns="$median_ns" 'BEGIN { printf "%.0f", b / 1048576 / (ns / 1e9) }')

peak_kb() { /usr/bin/time -f %M "$tool" "$1" "$work/out.map" 8 -8 16 2>&1 >/dev/null | tail -1; }
peak_big=$(peak_kb "$big")
peak_small=$(peak_kb "$work/map20.map")

# A box about the middle of the generated maps, which every cut below uses.
cut_box=-1024,-1024,-1024,1024,1024,1024
per_byte() { # instructions per input byte of a whole run, under callgrind: map, then options
  local map="$1"
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$tool" "$@" "$map" "$work/out5.map" 8 -8 16 \
    >/dev/null 2>"$work/callgrind.log" || true
  local instructions
  instructions=$(grep -o 'refs: *[0-9,]*' "$work/callgrind.log" | tr -dc '0-9')
  awk -v i="$instructions" -v b="$(stat -c %s "$map")" 'BEGIN { printf "%.1f", i / b }'
}
per_byte_5=$(per_byte "$work/map5.map")
per_byte_30=$(per_byte "$work/map5-frac30.map")

row() { printf '| %-48s | %-28s | %-12s |\n' "$1" "$2" "$3"; }
echo
echo "mapshift benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m)"
row "measure" "result" "target"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..50})" "$(printf -- '-%.0s' {1..30})" "$(printf -- '-%.0s' {1..14})"
row "wall time / durable copy, 200 MB, median of $pairs" "$copy_median (min $copy_min, max $copy_max)" "<= 1.5"
row "wall time / cat, 200 MB, median of $pairs" "$cat_median" ""
row "throughput, 200 MB" "$throughput MB/s" ""
row "peak resident memory, 200 MB map" "$((peak_big / 1024)) MB ($peak_big kB)" "<= 16 MB"
row "peak resident memory, 20 MB map" "$((peak_small / 1024)) MB ($peak_small kB)" "within 1 MB"
row "instructions per input byte, 5 MB (callgrind)" "$per_byte_5" "<= 12"
row "instructions per byte, 30% fractional faces" "$per_byte_30" ""

# Every option against a plain run: instructions per byte (callgrind) on
# the 5 MB map and on the editors' maps beside the project when they are
# there, and wall time on the 20 MB map (median of 3 runs each).
option_sets=("" "--json" "--limit=65536" "--center" "--texture-lock" "--plan=$work/plan.svg" "--rotate=z:90"
  "--mirror=x" "--center --json --texture-lock --plan=$work/plan.svg" "--into=$root/examples/annex.map"
  "--only=$cut_box" "--only=$cut_box --clip" "--except=$cut_box --clip")
shared="$root/../shared/maps"
wall_ns() { # median wall time of 3 runs: map, then options
  local map="$1" times=() t0 t1
  shift
  for _ in 1 2 3; do
    t0=$(now); "$tool" "$@" "$map" "$work/out.map" 8 -8 16 >/dev/null 2>&1 || true; t1=$(now)
    times+=("$((t1 - t0))")
  done
  printf '%s\n' "${times[@]}" | median
}
plain_ipb=$(per_byte "$work/map5.map")
plain_ns=$(wall_ns "$work/map20.map")
echo
echo "options against a plain run"
printf '| %-44s | %-16s | %-16s |' "options" "instr/byte, 5 MB" "wall, 20 MB"
real_maps=()
if [ -d "$shared" ]; then
  for m in "$shared"/*.map; do real_maps+=("$m"); printf ' %-22s |' "$(basename "$m" .map)"; done
fi
echo
for options in "${option_sets[@]}"; do
  # shellcheck disable=SC2086 # the options are words
  ipb=$(per_byte "$work/map5.map" $options)
  # shellcheck disable=SC2086
  ns=$(wall_ns "$work/map20.map" $options)
  label="${options:-(plain)}"
  label="${label//$work\//}"
  label="${label//$root\//}"
  printf '| %-44s | %-16s | %-16s |' "$label" "$ipb ($(ratio "$ipb" "$plain_ipb")x)" "$(ratio "$ns" "$plain_ns")x"
  for m in "${real_maps[@]}"; do
    # shellcheck disable=SC2086
    printf ' %-22s |' "$(per_byte "$m" $options)"
  done
  echo
done

# A cut reads the map twice (its survey, then the write): on the 200 MB map
# it is to stay within 3 times a plain move.
echo
echo "cuts on the 200 MB map against a plain move (median of 3)"
plain_big=$(wall_ns "$big")
for options in "--only=$cut_box" "--only=$cut_box --clip" "--except=$cut_box --clip"; do
  # shellcheck disable=SC2086
  printf '| %-44s | %sx |\n' "$options" "$(ratio "$(wall_ns "$big" $options)" "$plain_big")"
done
