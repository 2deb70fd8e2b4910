#!/usr/bin/env bash
# Measures densescale against the yardstick, the same run written on the C
# library's formatted I/O: on a full-capacity input of mixed forms, on a tiny
# one, and on one full-capacity input per common spelling of numbers; and
# prints markdown tables of the ratios against the targets.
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
# Where gnuplot is installed (Debian's package gnuplot-nox), it also draws
# the measures as an SVG chart: instructions per value of every spelling for
# both programs, and the wall times of the mix beside the floor.
#
# Environment: DENSESCALE_BENCH_RUNS, the paired wall-time runs per input
# (default 21); DENSESCALE_BENCH_RSS_RUNS, the peak-memory runs (default 5);
# DENSESCALE_BENCH_CHART, the chart's path (default BUILD_DIR/bench/compare.svg).
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$bench_dir")
source "$bench_dir/callgrind_count.sh"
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
cmake --build "$build_dir" --target densescale yardstick floor generate_inputs paired_timer -j "$(nproc)" >&2

densescale=$build_dir/densescale
yardstick=$build_dir/bench/yardstick
floor=$build_dir/bench/floor
for program in "$densescale" "$yardstick" "$floor" "$build_dir/bench/generate_inputs" "$build_dir/bench/paired_timer"; do
  [ -x "$program" ] || fail "$program was not built"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/densescale-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/generate_inputs" "$work"
# The one-spelling inputs, as generate_inputs names them (bench/spellings.h).
spellings="integers fixed2 fixed9 general9 exponent8 digits17 exponent18 hex words midpoints"

# ---- Same output, byte for byte, or nothing is timed ----

# run_checked NAME PROGRAM INPUT: one run, keeping its stdout, stderr and output file.
run_checked() {
  local name=$1 program=$2 input=$3 status=0
  "$program" "$work/$input.maxmin" "$work/$input.test" "$work/$name.$input.out" \
    >"$work/$name.$input.stdout" 2>"$work/$name.$input.stderr" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$work/$name.$input.stderr" >&2
    fail "$name exited with status $status on the $input input"
  fi
}

for input in full tiny $spellings; do
  run_checked yardstick "$yardstick" "$input"
  run_checked densescale "$densescale" "$input"
  for stream in stdout out; do
    if ! cmp "$work/yardstick.$input.$stream" "$work/densescale.$input.$stream" >&2; then
      diff "$work/yardstick.$input.$stream" "$work/densescale.$input.$stream" | head -n 10 | cut -c 1-200 >&2 || true
      what=$([ "$stream" = out ] && echo "output files" || echo "standard outputs")
      fail "the $what differ on the $input input (< yardstick, > densescale): nothing was timed"
    fi
  done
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
for input in full tiny $spellings; do
  ir_yard[$input]=$(instructions "$yardstick" "$input")
  ir_dense[$input]=$(instructions "$densescale" "$input")
done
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
out_size=$(stat -c %s "$work/densescale.full.out")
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

# spelling_row INPUT SHOWN_AS RATIO_TARGET [PER_VALUE_TARGET]: instructions
# per value of the input (start-up included) and their ratio.
values=$((100 * 1999))
spelling_row() {
  awk -v name="$2" -v y="${ir_yard[$1]}" -v d="${ir_dense[$1]}" -v n="$values" \
    -v target="$3" -v per_target="${4:-}" 'BEGIN {
    ratio = d / y
    met = ratio <= 1 / target
    shown = "<= 1/" target
    if (per_target != "") { met = met && d / n <= per_target; shown = shown ", <= " per_target " per value" }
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
spelling_row full "the mix (integers, short and long decimals, exponents)" 30
spelling_row integers "integers" 30 200
spelling_row fixed2 '`%.2f`' 30 200
spelling_row fixed9 '`%.9f`' 30
spelling_row general9 '`%.9g`' 30
spelling_row exponent8 '`%.8e`' 30
spelling_row digits17 '17 significant digits (`%.16e`)' 30
spelling_row exponent18 '`%.18e`' 30
spelling_row hex 'hex floats (`%a`)' 30
spelling_row words '`inf`, `-nan`, `Infinity` words' 10
spelling_row midpoints '20-40 digits at or one unit off a float midpoint' 10
echo
echo "| measure | yardstick | densescale | ratio | target | met? |"
echo "|---|---|---|---|---|---|"
row "instructions, full" "$(grouped "${ir_yard[full]}")" "$(grouped "${ir_dense[full]}")" "${ir_yard[full]}" "${ir_dense[full]}" 0.03333
row "instructions, tiny" "$(grouped "${ir_yard[tiny]}")" "$(grouped "${ir_dense[tiny]}")" "${ir_yard[tiny]}" "${ir_dense[tiny]}" 0.4
row "wall time, full" "$(millis "$wall_yard_full")" "$(millis "$wall_dense_full")" "$wall_yard_full" "$wall_dense_full" 0.06667
row "wall time, tiny" "$(millis "$wall_yard_tiny")" "$(millis "$wall_dense_tiny")" "$wall_yard_tiny" "$wall_dense_tiny" ""
row "wall time, floor (cat of full.test, a write of the output's size)" "$(millis "$wall_yard_floor")" "$(millis "$wall_floor")" "$wall_yard_floor" "$wall_floor" ""
row "peak RSS, full" "$rss_yard_full KiB" "$rss_dense_full KiB" "$rss_yard_full" "$rss_dense_full" 1.0

# ---- Chart ----

# write_chart: the measures above as an SVG at $chart, drawn by gnuplot.
# Both panels are on a log scale: the yardstick's figures are 10 to 45 times
# densescale's, and a linear axis would flatten densescale's bars to lines.
write_chart() {
  local data=$work/chart.dat input pair name ns colour
  {
    for input in full $spellings; do
      printf '"%s" %s %s\n' "$(chart_label "$input")" \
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
  } >"$data"
  mkdir -p "$(dirname "$chart")"
  gnuplot <<GNUPLOT || fail "gnuplot could not draw $chart"
set terminal svg size 1100,460 dynamic font "sans,12" background "white"
set output "$chart"
set termoption noenhanced
set multiplot layout 1,2 title "densescale against the same run written in plain C on fscanf and printf ($(date -u '+%Y-%m-%d'), $build_type, $(nproc) CPUs)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9 relative
set logscale y
set grid ytics
set key top right
set size 0.68,0.95
set origin 0,0
set title "Instructions per value, full capacity (100 features x 1999 samples)"
set ylabel "instructions per value (log scale)"
set yrange [50:30000]
set xtics rotate by 30 right nomirror
set bmargin 6
plot "$data" index 0 using 2:xtic(1) title "plain C" linecolor rgb "#9e9e9e", \
     "" index 0 using 3 title "densescale" linecolor rgb "#1f77b4", \
     "" index 0 using (\$0 - 1.0/6):(\$2 * 1.15):2 with labels font "sans,9" notitle, \
     "" index 0 using (\$0 + 1.0/6):(\$3 * 1.15):3 with labels font "sans,9" notitle
set size 0.32,0.95
set origin 0.68,0
set title "Wall time of the mix, median of $runs paired runs"
set ylabel "milliseconds (log scale)"
set yrange [1:1000]
set xtics norotate
set xlabel "floor: a cat of the test file and a write\nof as many bytes as the output file holds" font "sans,10"
set xrange [-0.6:2.6]
unset key
plot "$data" index 1 using 0:2:(0.6):3:xtic(1) with boxes linecolor rgb variable, \
     "" index 1 using 0:(\$2 * 1.25):(sprintf("%.1f ms", \$2)) with labels font "sans,10" notitle
unset multiplot
GNUPLOT
  echo "compare.sh: chart written to $chart" >&2
}

# chart_label INPUT: the input's spelling, short enough for an axis.
chart_label() {
  case $1 in
    full) echo "mix" ;;
    integers) echo "integers" ;;
    fixed2) echo "%.2f" ;;
    fixed9) echo "%.9f" ;;
    general9) echo "%.9g" ;;
    exponent8) echo "%.8e" ;;
    digits17) echo "%.16e" ;;
    exponent18) echo "%.18e" ;;
    hex) echo "%a (hex)" ;;
    words) echo "inf/nan words" ;;
    midpoints) echo "midpoints" ;;
  esac
}

if command -v gnuplot >/dev/null; then write_chart; fi
