#!/usr/bin/env bash
# Measures densescale against the yardstick, the same run written on the C
# library's formatted I/O: on a full-capacity input of mixed forms, on a tiny
# one, and on one full-capacity input per common spelling of numbers; and
# prints markdown tables of the ratios against the targets. The spellings,
# their rows and their targets are listed once, in spellings.h
# (generate_inputs --rows); the byte check is same_bytes.sh's, the chart
# draw_chart.sh's. A last table sets densescale-maxmin's instructions on the
# full test file, as its training file, against densescale's on it.
#
#   bash bench/compare.sh [BUILD_DIR]
#
# BUILD_DIR is an existing build directory (default: build, as the default
# preset makes it); when it holds no configured build, or when no argument is
# given and build/ has none, the script configures a Release build of its own
# in BUILD_DIR or build-bench. The benchmark targets are then built there.
#
# Before it times anything it checks that both programs exit with status 0
# and write byte-identical standard output and output files on every input.
#
# Where gnuplot is installed (Debian's package gnuplot-nox), it also has
# draw_chart.sh draw the measures as an SVG chart: instructions per value of
# every spelling for both programs, and the wall times of the mix beside the
# floor.
#
# Environment: DENSESCALE_BENCH_RUNS, the paired wall-time runs per input
# (default 21); DENSESCALE_BENCH_RSS_RUNS, the peak-memory runs (default 5);
# DENSESCALE_BENCH_CHART, the chart's path (default BUILD_DIR/bench/compare.svg).
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$bench_dir")
source "$bench_dir/callgrind_count.sh"
source "$bench_dir/same_bytes.sh"
runs=${DENSESCALE_BENCH_RUNS:-21}
rss_runs=${DENSESCALE_BENCH_RSS_RUNS:-5}

fail() {
  echo "compare.sh: $*" >&2
  exit 1
}

[ $# -le 1 ] || fail "usage: bash bench/compare.sh [BUILD_DIR]"
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "DENSESCALE_BENCH_RUNS must be a positive integer, not \"$runs\""
[[ $rss_runs =~ ^[1-9][0-9]*$ ]] || fail "DENSESCALE_BENCH_RSS_RUNS must be a positive integer, not \"$rss_runs\""

# The tools the measures need, before any time goes into building.
command -v cmake >/dev/null || fail "cmake is missing"
command -v valgrind >/dev/null || fail "valgrind is missing: install Debian's package valgrind"
[ -x /usr/bin/time ] || fail "/usr/bin/time is missing: install Debian's package time (apt-get install time)"

command -v gnuplot >/dev/null ||
  echo "compare.sh: gnuplot is missing: no chart; install Debian's package gnuplot-nox" >&2

if [ $# -eq 1 ]; then
  build_dir=$1
elif [ -f "$source_dir/build/CMakeCache.txt" ]; then
  build_dir=$source_dir/build
else
  build_dir=$source_dir/build-bench
fi
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  echo "compare.sh: configuring a Release build in $build_dir" >&2
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DDENSESCALE_TESTS=OFF >&2
fi
build_dir=$(cd "$build_dir" && pwd)
chart=${DENSESCALE_BENCH_CHART:-$build_dir/bench/compare.svg}
grep -q '^DENSESCALE_BENCH:BOOL=OFF' "$build_dir/CMakeCache.txt" &&
  fail "$build_dir was configured with DENSESCALE_BENCH=OFF; reconfigure it with -DDENSESCALE_BENCH=ON"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[ "$build_type" = Release ] ||
  echo "compare.sh: warning: $build_dir is a \"$build_type\" build, not Release: the times say little" >&2
cmake --build "$build_dir" --target densescale densescale-maxmin yardstick floor generate_inputs paired_timer -j "$(nproc)" >&2

densescale=$build_dir/densescale
maxmin=$build_dir/densescale-maxmin
yardstick=$build_dir/bench/yardstick
floor=$build_dir/bench/floor
for program in "$densescale" "$maxmin" "$yardstick" "$floor" "$build_dir/bench/generate_inputs" "$build_dir/bench/paired_timer"; do
  [ -x "$program" ] || fail "$program was not built"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/densescale-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/generate_inputs" "$work"

# The rows of the table of instructions per value and of the chart, the mix
# first, from spellings.h: each one's input, name, chart label and targets.
declare -a rows
declare -A row_shown row_label row_least_ratio row_most_per_value
while IFS=$'\t' read -r input shown label least_ratio most_per_value; do
  rows+=("$input")
  row_shown[$input]=$shown
  row_label[$input]=$label
  row_least_ratio[$input]=$least_ratio
  row_most_per_value[$input]=$most_per_value
done < <("$build_dir/bench/generate_inputs" --rows)
[ "${rows[0]:-}" = full ] || fail "generate_inputs --rows gave no row for the mix"

# The targets of the table of measures: densescale's over the yardstick's,
# at most; for the companion, its instructions over densescale's on the same
# file.
target_instructions_full=0.03333
target_instructions_tiny=0.4
target_wall_time_full=0.06667
target_peak_rss_full=1.0
target_maxmin_instructions_full=1.0

# ---- Same output, byte for byte, or nothing is timed ----

for input in tiny "${rows[@]}"; do
  same_bytes "$work" "$input" "$yardstick" "$densescale" || fail "nothing was timed"
done
echo "compare.sh: outputs identical on every input; measuring" >&2

# ---- Measures ----

# instructions PROGRAM INPUT: the total instructions callgrind collects,
# the dynamic loader's included.
instructions() {
  callgrind_count "$work/callgrind.log" "$1 (the $2 input)" \
    "$1" "$work/$2.maxmin" "$work/$2.test" "$work/measure.out"
}

# wall_times INPUT: "YARDSTICK DENSESCALE", median nanoseconds of paired runs.
wall_times() {
  "$build_dir/bench/paired_timer" "$runs" \
    "$yardstick" "$work/$1.maxmin" "$work/$1.test" "$work/yardstick.timed.out" -- \
    "$densescale" "$work/$1.maxmin" "$work/$1.test" "$work/densescale.timed.out" ||
    fail "the timed runs failed on the $1 input"
}

# peak_rss PROGRAM INPUT: the median peak resident set in KiB.
peak_rss() {
  local k
  for ((k = 0; k < rss_runs; ++k)); do
    /usr/bin/time -f %M -o "$work/rss" \
      "$1" "$work/$2.maxmin" "$work/$2.test" "$work/measure.out" >/dev/null ||
      fail "$1 failed under /usr/bin/time on the $2 input"
    tail -n 1 "$work/rss"
  done | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

declare -A ir_yard ir_dense
for input in tiny "${rows[@]}"; do
  ir_yard[$input]=$(instructions "$yardstick" "$input")
  ir_dense[$input]=$(instructions "$densescale" "$input")
done
# The companion on the full test file, one sample a line, as its training
# file: its max-min file, with the bounds of those same values.
ir_maxmin_full=$(callgrind_count "$work/callgrind.log" "$maxmin (the full input)" "$maxmin" "$work/full.test")
times_full=$(wall_times full)
times_tiny=$(wall_times tiny)
read -r wall_yard_full wall_dense_full <<<"$times_full"
read -r wall_yard_tiny wall_dense_tiny <<<"$times_tiny"
if [ -z "${wall_dense_full:-}" ] || [ -z "${wall_dense_tiny:-}" ]; then
  fail "the timed runs gave no result"
fi
rss_yard_full=$(peak_rss "$yardstick" full)
rss_dense_full=$(peak_rss "$densescale" full)

# The floor, timed the same way against the yardstick: cat of the full test
# file, and a write of as many bytes as densescale's output file holds.
out_size=$(stat -c %s "$work/full.densescale.out")
times_floor=$("$build_dir/bench/paired_timer" "$runs" \
  "$yardstick" "$work/full.maxmin" "$work/full.test" "$work/yardstick.timed.out" -- \
  "$floor" "$work/full.test" "$work/floor.timed.out" "$out_size") ||
  fail "the timed runs of the floor failed"
read -r wall_yard_floor wall_floor <<<"$times_floor"

# ---- Tables ----

# 1234567 -> 1,234,567
grouped() { sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta' <<<"$1"; }
# nanoseconds -> milliseconds with three decimals
millis() { awk -v ns="$1" 'BEGIN { printf "%.3f ms", ns / 1e6 }'; }

# row MEASURE YARDSTICK_SHOWN DENSESCALE_SHOWN YARDSTICK DENSESCALE TARGET
row() {
  awk -v name="$1" -v ys="$2" -v ds="$3" -v y="$4" -v d="$5" -v target="$6" 'BEGIN {
    ratio = d / y
    if (target == "") { shown_target = "-"; met = "-" }
    else { shown_target = "<= " target; met = (ratio <= target + 0) ? "yes" : "**no**" }
    printf "| %s | %s | %s | %.4g | %s | %s |\n", name, ys, ds, ratio, shown_target, met
  }'
}

# spelling_row INPUT: instructions per value of the input (start-up
# included) and their ratio, against the input's targets.
values=$((100 * 1999))
spelling_row() {
  awk -v name="${row_shown[$1]}" -v y="${ir_yard[$1]}" -v d="${ir_dense[$1]}" -v n="$values" \
    -v target="${row_least_ratio[$1]}" -v per_target="${row_most_per_value[$1]}" 'BEGIN {
    ratio = d / y
    met = ratio <= 1 / target
    shown = "<= 1/" target
    if (per_target != 0) { met = met && d / n <= per_target; shown = shown ", <= " per_target " per value" }
    printf "| %s | %.0f | %.0f | 1/%.1f | %s | %s |\n", name, y / n, d / n, y / d, shown, met ? "yes" : "**no**"
  }'
}

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "densescale against the yardstick, $(date -u '+%Y-%m-%d %H:%M UTC')"
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
compiler_version=$("$compiler" --version 2>/dev/null | head -n 1) || true
echo "machine: ${cpu:-unknown CPU}, $(nproc) CPUs, $(uname -sr); build: $build_type, ${compiler_version:-$compiler}"
echo "wall time: median of $runs paired, alternating runs, each followed off the clock by sync(); peak RSS: median of $rss_runs runs"
echo
echo "Instructions per value (read, echoed, scaled and written; start-up included), full capacity:"
echo
echo "| values written as | yardstick | densescale | ratio | target | met? |"
echo "|---|---|---|---|---|---|"
for input in "${rows[@]}"; do spelling_row "$input"; done
echo
echo "| measure | yardstick | densescale | ratio | target | met? |"
echo "|---|---|---|---|---|---|"
row "instructions, full" "$(grouped "${ir_yard[full]}")" "$(grouped "${ir_dense[full]}")" "${ir_yard[full]}" "${ir_dense[full]}" "$target_instructions_full"
row "instructions, tiny" "$(grouped "${ir_yard[tiny]}")" "$(grouped "${ir_dense[tiny]}")" "${ir_yard[tiny]}" "${ir_dense[tiny]}" "$target_instructions_tiny"
row "wall time, full" "$(millis "$wall_yard_full")" "$(millis "$wall_dense_full")" "$wall_yard_full" "$wall_dense_full" "$target_wall_time_full"
row "wall time, tiny" "$(millis "$wall_yard_tiny")" "$(millis "$wall_dense_tiny")" "$wall_yard_tiny" "$wall_dense_tiny" ""
row "wall time, floor (cat of full.test, a write of the output's size)" "$(millis "$wall_yard_floor")" "$(millis "$wall_floor")" "$wall_yard_floor" "$wall_floor" ""
row "peak RSS, full" "$rss_yard_full KiB" "$rss_dense_full KiB" "$rss_yard_full" "$rss_dense_full" "$target_peak_rss_full"
echo
echo "densescale-maxmin on the full test file as its training file, against densescale's run on it:"
echo
echo "| measure | densescale | densescale-maxmin | ratio | target | met? |"
echo "|---|---|---|---|---|---|"
row "instructions, full" "$(grouped "${ir_dense[full]}")" "$(grouped "$ir_maxmin_full")" "${ir_dense[full]}" "$ir_maxmin_full" "$target_maxmin_instructions_full"

# ---- Chart ----

# The measures the chart shows, as draw_chart.sh reads them: instructions
# per value of every row, then the wall times of the mix and the floor.
if command -v gnuplot >/dev/null; then
  {
    for input in "${rows[@]}"; do
      printf '"%s" %s %s\n' "${row_label[$input]}" \
        "$(awk -v n="${ir_yard[$input]}" -v v="$values" 'BEGIN { printf "%.0f", n / v }')" \
        "$(awk -v n="${ir_dense[$input]}" -v v="$values" 'BEGIN { printf "%.0f", n / v }')"
    done
    echo
    echo
    for pair in "plain_C $wall_yard_full 0x9e9e9e" "densescale $wall_dense_full 0x1f77b4" \
      "floor $wall_floor 0x2ca02c"; do
      read -r name ns colour <<<"$pair"
      awk -v name="${name//_/ }" -v ns="$ns" -v c="$colour" \
        'BEGIN { printf "\"%s\" %.2f %s\n", name, ns / 1e6, c }'
    done
  } >"$work/chart.dat"
  bash "$bench_dir/draw_chart.sh" "$work/chart.dat" "$chart" \
    "$(date -u '+%Y-%m-%d'), $build_type, $(nproc) CPUs" "$runs" || fail "no chart"
  echo "compare.sh: chart written to $chart" >&2
fi
