#!/usr/bin/env bash
# Runs densescale and the yardstick, the same run written on the C library's
# fscanf and printf (bench/yardstick.c), built by the same compiler for the
# same machine, on the benchmark's inputs (bench/generate_inputs) and on
# inputs of infinite, equal and NaN bounds and values, and compares their
# echoes and output files byte for byte. That holds the tool to the C
# library of the machine it runs on, NaN signs included, which differ
# between machines.
#
#   c_library_bytes_test.sh GENERATE_INPUTS YARDSTICK DENSESCALE [EMULATOR...]
#
# EMULATOR is the command that runs a binary for the build's machine, when
# that is another one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench/same_bytes.sh"
generate_inputs=$1
yardstick=$2
densescale=$3
shift 3
emulator=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"${emulator[@]}" "$generate_inputs" "$dir"

# Bounds that are infinite, equal, NaN, or whose sum overflows a float, and
# values of every kind against each: sample i has value (i + j) mod n of
# the list in feature j, so that every pair meets.
bounds=("4 4" "0 0" "-0 0" "-inf inf" "inf -inf" "1 inf" "-inf 1" "inf inf" "-inf -inf"
        "nan 1" "1 -nan" "-nan -nan" "3e38 3.4e38" "-3.4e38 3.4e38" "1e-45 1e-45" "-1 1")
values=(4 3 5 0 -0 inf -inf nan -nan INFINITY -NaN 1e-45 -1e-45 3.4e38 -3.4e38 1e39 1 -1 0.5
        2.5 0x1p-149 -0x1.fffffep127 1e-50)
{
  echo "${#bounds[@]} ${#values[@]}"
  printf '%s\n' "${bounds[@]}"
} > "$dir/edges.maxmin"
for ((i = 0; i < ${#values[@]}; ++i)); do
  line=$i
  for ((j = 0; j < ${#bounds[@]}; ++j)); do
    line+=" ${values[(i + j) % ${#values[@]}]}"
  done
  echo "$line"
done > "$dir/edges.test"

inputs=0
for maxmin in "$dir"/*.maxmin; do
  same_bytes "$dir" "$(basename "$maxmin" .maxmin)" "$yardstick" "$densescale" "${emulator[@]}" ||
    exit 1
  inputs=$((inputs + 1))
done
[ "$inputs" -ge 12 ] || { echo "only $inputs inputs were made"; exit 1; }
echo "echo and output file identical to the C library's on $inputs inputs"
