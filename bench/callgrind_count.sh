# Sourced by the benchmark scripts, which define fail().

# callgrind_count LOG WHAT COMMAND...: the total instructions callgrind
# collects while running COMMAND, the dynamic loader's included, with its
# standard output discarded and valgrind's log in LOG. Fails through fail(),
# naming WHAT, when the command fails or the log holds no count.
callgrind_count() {
  local log=$1 what=$2 count
  shift 2
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log" "$@" >/dev/null ||
    fail "$what failed under valgrind: see $(cat "$log")"
  count=$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$log")
  [ -n "$count" ] || fail "no instruction count in the callgrind log: $(cat "$log")"
  echo "$count"
}
