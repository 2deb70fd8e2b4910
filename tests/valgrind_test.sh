#!/usr/bin/env bash
# One run at full capacity (100 features, 1999 samples) under valgrind:
# no memory error, no leak, exit status 0, and the whole output as the
# scaling rule gives it. Exit status 77 when valgrind is not installed.
#
#   valgrind_test.sh DENSESCALE_BINARY
set -euo pipefail
binary=$1
command -v valgrind > /dev/null ||
  { echo "valgrind is not installed (Debian package valgrind): skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Feature j has the bounds -(j+1) and j+1, so s = 0 and d = 2(j+1) are
# exact and value (j+1)q scales to q exactly, for q in -1, -0.5, 0, 0.5, 1.
awk 'BEGIN {
  print 100, 1999
  for (j = 0; j < 100; ++j) print -(j + 1), j + 1
}' > "$dir/maxmin"
awk 'BEGIN {
  for (i = 1; i <= 1999; ++i) {
    line = (i % 2 ? 1 : -1)
    out = line "  "
    for (j = 0; j < 100; ++j) {
      q = ((i + j) % 5 - 2) / 2
      line = line " " (j + 1) * q
      out = out sprintf("  %d:%f  ", j, q)
    }
    print line > "/dev/stdout"
    print out > "'"$dir/expected"'"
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
cmp "$dir/expected" "$dir/output" || { echo "output differs from the scaling rule"; exit 1; }
lines=$(wc -l < "$dir/echo")
if [ "$lines" -ne $((1 + 100 + 1999)) ]; then
  echo "echo has $lines lines, not 2100"
  exit 1
fi
echo "valgrind: clean, $(wc -c < "$dir/output") bytes of output as expected"
