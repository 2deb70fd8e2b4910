#!/usr/bin/env bash
# The layout of the tracked C++ sources, as .clang-format gives it.
#
#   bash .ci/format.sh          names every file laid out otherwise, and
#                               exits 1 if there is one
#   bash .ci/format.sh --fix    lays every file out so
#
# clang-format-14 alone decides: another version lays some lines out
# otherwise. bench/yardstick.c keeps the layout of the plain C program it
# stands for, and a table laid out by hand sits between
# "// clang-format off" and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-14
if ! command -v "$formatter" >/dev/null; then
  echo "format.sh: $formatter not found (Debian package clang-format-14)" >&2
  exit 2
fi
case "${1-}" in
  '') fix=false ;;
  --fix) fix=true ;;
  *) echo "usage: bash .ci/format.sh [--fix]" >&2; exit 2 ;;
esac

mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cc' '*.c' ':!:bench/yardstick.c')
if [ ${#files[@]} -eq 0 ]; then
  echo "format.sh: no C++ files tracked by git here" >&2
  exit 2
fi

if $fix; then
  printf '%s\0' "${files[@]}" | xargs -0 "$formatter" -i --style=file
  exit 0
fi

# A file laid out otherwise gets one "file:line:column: error: code should
# be clang-formatted" for each place; any other message is a failure of
# the check itself.
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 "$formatter" --dry-run --Werror --style=file 2>&1) && status=0 ||
  status=$?
violation=': error: code should be clang-formatted \[-Wclang-format-violations\]$'
differing=$(grep -E "$violation" <<<"$report" | sed -E 's/:[0-9]+:[0-9]+: error: .*$//' |
  LC_ALL=C sort -u) || true
if [ -n "$differing" ]; then
  echo "format.sh: not laid out as .clang-format says (bash .ci/format.sh --fix):"
  sed 's/^/  /' <<<"$differing"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "format.sh: $formatter failed:" >&2
  printf '%s\n' "$report" >&2
  exit 2
fi
echo "format.sh: ${#files[@]} files laid out as .clang-format says"
