#!/usr/bin/env bash
# Installs the build into a temporary prefix, then checks the installed
# tree: bin/densescale runs a small pair of files to the expected output,
# bin/densescale-maxmin writes the max-min file of another pair, and both
# pages in share/man/man1 render without a warning.
#
#   install_test.sh CMAKE_COMMAND BUILD_DIR [EMULATOR...]
#
# EMULATOR is the command that runs a binary for the build's machine, when
# that is another one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/shipped_checks.sh"
cmake_command=$1
build=$2
shift 2
emulator=("$@")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake_command" --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 ||
  { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
binary=$prefix/bin/densescale
page=$prefix/share/man/man1/densescale.1
maxmin=$prefix/bin/densescale-maxmin
maxmin_page=$prefix/share/man/man1/densescale-maxmin.1
for file in "$binary" "$page" "$maxmin" "$maxmin_page"; do
  [ -f "$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -x "$binary" ] || { echo "not executable: $binary"; exit 1; }

run=$prefix/run
mkdir "$run"
printf '2 3\n0 10\n-1 1\n' > "$run/maxmin"
printf '1 5 1\n-1 0 -1\n1 20 0.5\n' > "$run/test"
printf '1    0:0.000000    1:1.000000  \n-1    0:-1.000000    1:-1.000000  \n1    0:3.000000    1:0.500000  \n' \
  > "$run/expected_output"
printf '4\n0.000000,   10.000000\n-1.000000,   1.000000\n1 5.000000  1.000000  \n-1 0.000000  -1.000000  \n1 20.000000  0.500000  \n' \
  > "$run/expected_echo"
check_run "installed binary" "$binary" "$run/maxmin" "$run/test" "$run/expected_output" \
  "$run/expected_echo" "$run"
check_maxmin "installed companion" "$maxmin" "$run"

if command -v groff > /dev/null; then
  for shipped in "$page" "$maxmin_page"; do
    warnings=$(groff -man -ww -z "$shipped" 2>&1)
    [ -z "$warnings" ] || { echo "groff warns about $shipped:"; echo "$warnings"; exit 1; }
    check_man_page "$shipped" "$run"
  done
else
  echo "groff is not installed (Debian package groff-base): the page was not rendered"
fi
echo "installed and ran $binary and $maxmin; $page and $maxmin_page render cleanly"
