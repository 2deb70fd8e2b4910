#!/usr/bin/env bash
# Compiles src/number_io/arithmetic_checks.h under each flag that breaks the
# arithmetic and checks that the compile stops with the message that names it;
# under the project's own flags it must compile. Run with a soft-float
# target's compiler (armel), where GCC's own verdict on IEEE 754 is left out,
# it shows that the header's checks by name refuse every flag themselves.
#
#   arithmetic_checks_test.sh CXX_COMPILER COMPILER_ID SOURCE_DIR [ARCH_FLAG...]
#
# ARCH_FLAGs are those the build adds for its target (SSE2 arithmetic on
# 32-bit x86), part of the project's own flags.
set -euo pipefail
compiler=$1
compiler_id=$2
source_dir=$3
shift 3
arch_flags=("$@")

# Compiles a file that includes only the header, with the given flags.
compile() {
  echo '#include "number_io/arithmetic_checks.h"' |
    "$compiler" -std=c++20 -fsyntax-only -I "$source_dir/src" "$@" -x c++ - 2>&1
}

output=$(compile -Wall -Wextra -Wpedantic -ffp-contract=off "${arch_flags[@]}") ||
  { echo "the project's own flags are refused:"; echo "$output"; exit 1; }

flags=(-ffast-math -Ofast -ffinite-math-only)
# Only GCC tells the preprocessor about these, and only GCC rounds double
# constants to float; on x86 it can also be told to compute in the x87
# unit's excess precision. The machine compiled for is
# the compiler's target, which need not be the one the test runs on.
if [ "$compiler_id" = GNU ]; then
  flags+=(-fno-signed-zeros -freciprocal-math -funsafe-math-optimizations
          -fsingle-precision-constant)
  case $("$compiler" -dumpmachine) in
    x86_64-* | i?86-*) flags+=(-mfpmath=387) ;;
  esac
fi
for flag in "${flags[@]}"; do
  if output=$(compile "${arch_flags[@]}" "$flag"); then
    echo "compiles with $flag"
    exit 1
  fi
  # An #error, or for what the preprocessor cannot see, a static_assert.
  grep -Eq -- "(#error \"|static assertion failed: )densescale needs.*$flag" <<< "$output" ||
    { echo "$flag fails, but not with the header's message that names it:"; echo "$output"; exit 1; }
done
echo "refused, each with its message: ${flags[*]}"
