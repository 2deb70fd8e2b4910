# Sourced by the benchmark scripts and by tests/c_library_bytes_test.sh: the
# one check that densescale writes the bytes of the yardstick, the same run
# on the C library's formatted I/O.

# same_bytes DIR INPUT YARDSTICK DENSESCALE [EMULATOR...]: runs the
# yardstick and densescale on DIR/INPUT.maxmin and DIR/INPUT.test, through
# EMULATOR when one is given, each keeping its standard output, standard
# error and output file in DIR/INPUT.PROGRAM.stdout, .stderr and .out
# (PROGRAM: yardstick or densescale). Returns 0 when both exit with status 0
# and write the same standard output and output file, byte for byte;
# otherwise says on standard error what failed or differs, and returns 1.
same_bytes() {
  local dir=$1 input=$2 yardstick=$3 densescale=$4 program status stream what
  shift 4
  for program in yardstick densescale; do
    status=0
    "$@" "${!program}" "$dir/$input.maxmin" "$dir/$input.test" "$dir/$input.$program.out" \
      >"$dir/$input.$program.stdout" 2>"$dir/$input.$program.stderr" || status=$?
    if [ "$status" -ne 0 ]; then
      cat "$dir/$input.$program.stderr" >&2
      echo "$program exited with status $status on the $input input" >&2
      return 1
    fi
  done
  for stream in stdout out; do
    if ! cmp "$dir/$input.yardstick.$stream" "$dir/$input.densescale.$stream" >&2; then
      diff "$dir/$input.yardstick.$stream" "$dir/$input.densescale.$stream" |
        head -n 10 | cut -c 1-300 >&2 || true
      what=$([ "$stream" = out ] && echo "output files" || echo "standard outputs")
      echo "the $what differ on the $input input (< yardstick, > densescale)" >&2
      return 1
    fi
  done
}
