# Checks of a densescale that was installed or unpacked from a package,
# sourced by install_test.sh and package_test.sh. Each check prints what is
# wrong and exits 1.

# The command words that run a binary of the build's machine, empty for a
# native build: the sourcing script sets them from its arguments.
emulator=()

# check_run WHAT BINARY MAXMIN TEST EXPECTED_OUTPUT EXPECTED_ECHO DIR: runs
# BINARY (through the emulator, if any) on the two input files in DIR and
# compares its output file and its echo byte for byte; it must exit 0 and
# write nothing on standard error.
check_run() {
  local what=$1 binary=$2 maxmin=$3 test=$4 expected_output=$5 expected_echo=$6 dir=$7
  local status=0
  "${emulator[@]}" "$binary" "$maxmin" "$test" "$dir/output" > "$dir/echo" 2> "$dir/errors" ||
    status=$?
  [ "$status" -eq 0 ] || { echo "$what: exit status $status"; cat "$dir/errors"; exit 1; }
  [ ! -s "$dir/errors" ] || { echo "$what wrote on standard error:"; cat "$dir/errors"; exit 1; }
  cmp "$expected_output" "$dir/output" || { echo "$what: wrong output file"; exit 1; }
  cmp "$expected_echo" "$dir/echo" || { echo "$what: wrong echo"; exit 1; }
}

# check_man_page PAGE DIR: PAGE renders with man -l with no warning and has
# a NAME section; only a note where man is not installed.
check_man_page() {
  local page=$1 dir=$2 rendered
  if ! command -v man > /dev/null; then
    echo "man is not installed (Debian package man-db): man -l was not run"
    return
  fi
  rendered=$(MANWIDTH=80 man -P cat -l "$page" 2> "$dir/man_errors")
  [ ! -s "$dir/man_errors" ] || { echo "man -l warns:"; cat "$dir/man_errors"; exit 1; }
  grep -q '^NAME' <<< "$rendered" || { echo "man -l rendered no NAME section"; exit 1; }
}

# check_maxmin WHAT BINARY DIR: runs BINARY, densescale-maxmin (through the
# emulator, if any), on a training and a test file in DIR, one with a
# constant feature, and compares the max-min file it writes byte for byte;
# then on a file with a float label, which must fail with its message.
check_maxmin() {
  local what=$1 binary=$2 dir=$3 status=0
  printf '1 0.5 3\n-1 -2 3\n1 4 3\n' > "$dir/train.txt"
  printf '1 1 1\n-1 2 2\n' > "$dir/test.txt"
  printf '2 2\n-2 4\n3 6\n' > "$dir/expected_maxmin"
  "${emulator[@]}" "$binary" "$dir/train.txt" "$dir/test.txt" > "$dir/maxmin" 2> "$dir/errors" ||
    status=$?
  [ "$status" -eq 0 ] || { echo "$what: exit status $status"; cat "$dir/errors"; exit 1; }
  [ ! -s "$dir/errors" ] || { echo "$what wrote on standard error:"; cat "$dir/errors"; exit 1; }
  cmp "$dir/expected_maxmin" "$dir/maxmin" || { echo "$what: wrong max-min file"; exit 1; }
  printf '1.0 2 3\n' > "$dir/bad.txt"
  ! "${emulator[@]}" "$binary" "$dir/bad.txt" > "$dir/maxmin" 2> "$dir/errors" &&
    [ ! -s "$dir/maxmin" ] && grep -q 'bad.txt:1:1: expected the label of sample 1' "$dir/errors" ||
    { echo "$what: no failure on a float label"; cat "$dir/errors"; exit 1; }
}
