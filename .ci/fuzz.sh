#!/usr/bin/env bash
# Builds the two libFuzzer targets with clang in their own build directory
# and runs each for a bounded time on a copy of its seed corpus, so that the
# repository is never written. Fails if a target finds a crash; the input
# is left in the work directory printed at the end.
#
#   .ci/fuzz.sh [seconds per target, default 60]
# FUZZ_BUILD_DIR (default build-fuzz) and FUZZ_WORK_DIR (default a new
# temporary directory) override the directories.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
work=${FUZZ_WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/densescale-fuzz.XXXXXX")}
compiler=$(command -v clang++-14 || command -v clang++) || {
  echo "fuzz.sh: no clang++-14 or clang++ on PATH: libFuzzer needs clang (Debian packages" \
    "clang-14 and libclang-rt-14-dev)" >&2
  exit 1
}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDENSESCALE_FUZZ=ON -DDENSESCALE_TESTS=OFF -DDENSESCALE_BENCH=OFF -DDENSESCALE_CONTRACTS=ON
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target fuzz_run fuzz_numbers

status=0
for target in run numbers; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  # The seed corpus, and the regression inputs where the target has any.
  cp tests/fuzz/corpus/"$target"/* "$work/$target/corpus/"
  regressions=(tests/fuzz/regressions/"$target"/*)
  if [ -e "${regressions[0]}" ]; then cp "${regressions[@]}" "$work/$target/corpus/"; fi
  echo "fuzz_$target: ${seconds}s in $work/$target"
  if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
      -dict=tests/fuzz/fuzz.dict -artifact_prefix="$work/$target/artifacts/" \
      "$work/$target/corpus" > "$work/$target/log" 2>&1; then
    echo "fuzz_$target FAILED; the input is in $work/$target/artifacts/:" >&2
    ls "$work/$target/artifacts" >&2
    tail -n 40 "$work/$target/log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target/log" || true
  fi
done
if [ "$status" -eq 0 ] && [ -z "${FUZZ_WORK_DIR:-}" ]; then rm -rf "$work"; fi
exit "$status"
