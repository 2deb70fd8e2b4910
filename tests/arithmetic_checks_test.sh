#!/usr/bin/env bash
# Compiles src/number_io/arithmetic_checks.h under each flag that breaks the
# arithmetic and checks that the compile stops with the message that names it;
# under the project's own flags it must compile.
#
#   arithmetic_checks_test.sh CXX_COMPILER COMPILER_ID SOURCE_DIR
set -euo pipefail
compiler=$1
compiler_id=$2
source_dir=$3

# Compiles a file that includes only the header, with the given flags.
compile() {
  echo '#include "number_io/arithmetic_checks.h"' |
    "$compiler" -std=c++20 -fsyntax-only -I "$source_dir/src" "$@" -x c++ - 2>&1
}

output=$(compile -Wall -Wextra -Wpedantic -ffp-contract=off) ||
  { echo "the project's own flags are refused:"; echo "$output"; exit 1; }

flags=(-ffast-math -Ofast -ffinite-math-only)
# Only GCC tells the preprocessor about these; on x86-64 it can also be told
# to compute in the x87 unit's excess precision.
if [ "$compiler_id" = GNU ]; then
  flags+=(-fno-signed-zeros -freciprocal-math -funsafe-math-optimizations)
  [ "$(uname -m)" != x86_64 ] || flags+=(-mfpmath=387)
fi
for flag in "${flags[@]}"; do
  if output=$(compile "$flag"); then
    echo "compiles with $flag"
    exit 1
  fi
  grep -q -- "#error \"densescale needs.*$flag" <<< "$output" ||
    { echo "$flag fails, but not with the header's message that names it:"; echo "$output"; exit 1; }
done
echo "refused, each with its message: ${flags[*]}"
