#!/usr/bin/env bash
# Instructions per value of densescale on Python's repr of doubles, one
# full-capacity input per band of magnitudes (generate_inputs --repr): the
# zeros Python writes after "0." below 0.1 should cost nothing.
#
#   bash bench/repr_bands.sh [BUILD_DIR]
#
# BUILD_DIR holds a configured build (default: build-bench, configured as a
# Release build when it holds none); densescale and generate_inputs are built
# there. Each input is first checked against the yardstick, byte for byte.
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(dirname "$bench_dir")
source "$bench_dir/callgrind_count.sh"
source "$bench_dir/same_bytes.sh"
build_dir=${1:-$source_dir/build-bench}

fail() {
  echo "repr_bands.sh: $*" >&2
  exit 1
}

command -v valgrind >/dev/null || fail "valgrind is missing: install Debian's package valgrind"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DDENSESCALE_TESTS=OFF >&2
fi
cmake --build "$build_dir" --target densescale yardstick generate_inputs -j "$(nproc)" >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/densescale-repr.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build_dir/bench/generate_inputs" --repr "$work"

values=$((100 * 1999))
echo "| band | example | densescale instructions per value |"
echo "|---|---|---|"
for test in "$work"/repr_*.test; do
  band=$(basename "$test" .test)
  maxmin=$work/$band.maxmin
  same_bytes "$work" "$band" "$build_dir/bench/yardstick" "$build_dir/densescale" ||
    fail "densescale and the yardstick differ on $band"
  count=$(callgrind_count "$work/log" "densescale on $band" \
    "$build_dir/densescale" "$maxmin" "$test" "$work/measure.out")
  example=$(head -n 1 "$test" | cut -d ' ' -f 2)
  awk -v b="${band#repr_}" -v x="$example" -v n="$count" -v v="$values" \
    'BEGIN { printf "| %s | `%s` | %.1f |\n", b, x, n / v }'
done
