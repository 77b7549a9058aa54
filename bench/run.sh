#!/usr/bin/env bash
# Measures mapshift against cat on generated maps and prints a table:
# wall time ratio (median of paired runs), throughput, peak memory on a
# 200 MB and a 20 MB map, and instructions per input byte under callgrind.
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
big="$work/map200.map"
bytes=$(stat -c %s "$big")

now() { date +%s%N; }
run_tool() { "$tool" "$1" "$work/out.map" 8 -8 16 >/dev/null; }
run_cat() { cat "$1" > "$work/cat.out"; }

# Warm-up: both files in the page cache, both outputs existing.
run_tool "$big"; run_cat "$big"

ratios=(); tool_times=()
for ((i = 0; i < pairs; i++)); do
  t0=$(now); run_tool "$big"; t1=$(now); run_cat "$big"; t2=$(now)
  tool_ns=$((t1 - t0)); cat_ns=$((t2 - t1))
  tool_times+=("$tool_ns")
  ratios+=("$(awk -v a="$tool_ns" -v b="$cat_ns" 'BEGIN { printf "%.3f", a / b }')")
done
sorted_ratios=$(printf '%s\n' "${ratios[@]}" | sort -g)
median_ratio=$(echo "$sorted_ratios" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
min_ratio=$(echo "$sorted_ratios" | head -1)
max_ratio=$(echo "$sorted_ratios" | tail -1)
median_ns=$(printf '%s\n' "${tool_times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
throughput=$(awk -v b="$bytes" -v ns="$median_ns" 'BEGIN { printf "%.0f", b / 1048576 / (ns / 1e9) }')

peak_kb() { /usr/bin/time -f %M "$tool" "$1" "$work/out.map" 8 -8 16 2>&1 >/dev/null | tail -1; }
peak_big=$(peak_kb "$big")
peak_small=$(peak_kb "$work/map20.map")

small="$work/map5.map"
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$tool" "$small" "$work/out5.map" 8 -8 16 \
  >/dev/null 2>"$work/callgrind.log"
instructions=$(grep -o 'refs: *[0-9,]*' "$work/callgrind.log" | tr -dc '0-9')
per_byte=$(awk -v i="$instructions" -v b="$(stat -c %s "$small")" 'BEGIN { printf "%.1f", i / b }')

echo
echo "mapshift benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m)"
printf '| %-44s | %-26s | %-12s |\n' "measure" "result" "target"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..28})" "$(printf -- '-%.0s' {1..14})"
printf '| %-44s | %-26s | %-12s |\n' "wall time / cat, 200 MB, median of $pairs pairs" "$median_ratio (min $min_ratio, max $max_ratio)" "<= 2.5"
printf '| %-44s | %-26s | %-12s |\n' "throughput, 200 MB" "$throughput MB/s" ""
printf '| %-44s | %-26s | %-12s |\n' "peak resident memory, 200 MB map" "$((peak_big / 1024)) MB ($peak_big kB)" "<= 16 MB"
printf '| %-44s | %-26s | %-12s |\n' "peak resident memory, 20 MB map" "$((peak_small / 1024)) MB ($peak_small kB)" "within 1 MB"
printf '| %-44s | %-26s | %-12s |\n' "instructions per input byte, 5 MB (callgrind)" "$per_byte" "<= 12"
