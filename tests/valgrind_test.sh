#!/usr/bin/env bash
# One run at full capacity (100 features, 1999 samples) under valgrind: no
# memory error, no leak and exit status 0. Its bytes are run_test's
# full-capacity case's to check. Exit status 77 when valgrind is not
# installed.
#
#   valgrind_test.sh DENSESCALE_BINARY
set -euo pipefail
binary=$1
command -v valgrind > /dev/null ||
  { echo "valgrind is not installed (Debian package valgrind): skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Feature j has the bounds -(j+1) and j+1, and every value of it is (j+1)q,
# for q in -1, -0.5, 0, 0.5, 1.
awk 'BEGIN {
  print 100, 1999
  for (j = 0; j < 100; ++j) print -(j + 1), j + 1
}' > "$dir/maxmin"
awk 'BEGIN {
  for (i = 1; i <= 1999; ++i) {
    line = (i % 2 ? 1 : -1)
    for (j = 0; j < 100; ++j) line = line " " (j + 1) * (((i + j) % 5 - 2) / 2)
    print line
  }
}' > "$dir/test"

status=0
valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  --log-file="$dir/valgrind.log" \
  "$binary" "$dir/maxmin" "$dir/test" "$dir/output" > "$dir/echo" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status under valgrind"
  cat "$dir/valgrind.log"
  exit 1
fi
if ! grep -q "ERROR SUMMARY: 0 errors" "$dir/valgrind.log"; then
  cat "$dir/valgrind.log"
  exit 1
fi
echo "valgrind: clean, $(wc -c < "$dir/output") bytes of output"
