#!/usr/bin/env bash
# densescale-maxmin end to end, on generated splits in dense form with
# constant columns (0, 3.5, -7, 2^24 + 2, -2^25, 1e-3 and values equal
# only in single precision): its bounds must be numpy's float32 minimum and
# maximum of the training split, its counts the scaled file's; densescale
# must scale each constant to -1.000000 on the training split; and with its
# max-min files densescale must write, echo and output alike, the bytes of
# the yardstick, the same run written on the C library's fscanf and printf
# (bench/yardstick.c). The same bytes first on the files the README uses:
# examples/test.txt and the recipes' splits (tests/recipes/), each its own
# training file and the test splits with their training splits' bounds.
# Exit status 77 when python3 with numpy is missing, once those have passed.
#
#   maxmin_end_to_end_test.sh MAXMIN DENSESCALE YARDSTICK SOURCE_DIR [PYTHON]
# DENSESCALE_EMULATOR, when set, is the command that runs the binaries,
# builds for another machine: its words, none with a blank in it.
set -euo pipefail
maxmin=$(realpath "$1")
densescale=$(realpath "$2")
yardstick=$(realpath "$3")
source_dir=$(realpath "$4")
python=${5:-}
read -r -a emulator <<<"${DENSESCALE_EMULATOR:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "maxmin_end_to_end_test: $*" >&2
  exit 1
}

run() {
  "${emulator[@]}" "$@"
}

# scaled_as_c_library NAME FILE: densescale and the yardstick on FILE with
# the max-min file NAME.maxmin: the same echo and output, byte for byte.
scaled_as_c_library() {
  local name=$1 file=$2
  run "$densescale" "$work/$name.maxmin" "$file" "$work/$name.scaled" >"$work/$name.echo" ||
    fail "densescale failed on $file"
  run "$yardstick" "$work/$name.maxmin" "$file" "$work/$name.expected" >"$work/$name.expected_echo" ||
    fail "the yardstick failed on $file"
  cmp "$work/$name.echo" "$work/$name.expected_echo" || fail "$file: the echo differs from the C library's"
  cmp "$work/$name.scaled" "$work/$name.expected" || fail "$file: the output differs from the C library's"
}

# same_as_c_library NAME TRAIN [FILE]: the companion's max-min file for FILE
# (TRAIN itself by default), then scaled_as_c_library on it.
same_as_c_library() {
  local name=$1 train=$2 file=${3:-$2}
  run "$maxmin" "$train" ${3:+"$file"} >"$work/$name.maxmin" 2>"$work/errors" ||
    fail "the companion failed on $file: $(cat "$work/errors")"
  scaled_as_c_library "$name" "$file"
}

same_as_c_library example "$source_dir/examples/test.txt"
same_as_c_library recipes_train "$source_dir/tests/recipes/train.txt"
same_as_c_library recipes_test "$source_dir/tests/recipes/train.txt" "$source_dir/tests/recipes/test.txt"
same_as_c_library constant_test "$source_dir/tests/recipes/constant_train.txt" "$source_dir/tests/recipes/constant_test.txt"

if [ -z "$python" ] || ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "python3 with numpy not found (Debian package python3-numpy): the companion was not checked against numpy"
  exit 77
fi

# The splits, and numpy's float32 bounds of the training split, one
# feature a line.
"$python" - "$work" <<'PY'
import sys
import numpy as np

work = sys.argv[1]
rng = np.random.default_rng(28)
n_train, n_test = 400, 150
columns = [
    rng.normal(0, 1, n_train + n_test),
    rng.uniform(-1e6, 1e6, n_train + n_test),
    rng.integers(-50, 50, n_train + n_test),
    np.exp(rng.uniform(-40, 40, n_train + n_test)),
    -np.exp(rng.uniform(-20, 20, n_train + n_test)),
    16777216 + rng.integers(-64, 64, n_train + n_test) * 2,
]
constants = [0, 3.5, -7, 2**24 + 2, -(2**25), 1e-3]
X = np.column_stack(columns + [np.full(n_train + n_test, c) for c in constants]).astype(np.float32)
# Values equal only in single precision: 2^24 and 2^24 + 1.
alias = np.where(np.arange(n_train + n_test) % 2 == 0, "16777216", "16777217")
y = rng.integers(-3, 4, n_train + n_test)

def write(path, rows, labels, aliases):
    with open(path, "w") as f:
        for label, row, a in zip(labels, rows, aliases):
            # The shortest text of each float32, or nine digits of it.
            words = [repr(float(v)) if k % 2 else "%.9g" % v for k, v in enumerate(row)]
            f.write(" ".join([str(label)] + words + [a]) + "\n")

write(work + "/train.txt", X[:n_train], y[:n_train], alias[:n_train])
write(work + "/test.txt", X[n_train:], y[n_train:], alias[n_train:])
low = np.append(X[:n_train].min(axis=0), np.float32(16777216))
high = np.append(X[:n_train].max(axis=0), np.float32(16777216))
np.savetxt(work + "/numpy_bounds.txt", np.column_stack([low, high]), fmt="%r")
PY

run "$maxmin" "$work/train.txt" >"$work/train.maxmin" 2>"$work/errors" ||
  fail "the companion failed on the training split: $(cat "$work/errors")"
run "$maxmin" "$work/train.txt" "$work/test.txt" >"$work/test.maxmin" 2>"$work/errors" ||
  fail "the companion failed on the test split: $(cat "$work/errors")"
[ ! -s "$work/errors" ] || fail "the companion wrote on standard error: $(cat "$work/errors")"

# Bounds: numpy's, or for a constant c, c and a second bound apart from it.
"$python" - "$work" <<'PY' || exit 1
import sys
import numpy as np

work = sys.argv[1]
expected = np.loadtxt(work + "/numpy_bounds.txt", dtype=np.float64).astype(np.float32)
for name, count in (("train", 400), ("test", 150)):
    lines = open(f"{work}/{name}.maxmin").read().split("\n")
    if lines[0] != f"{len(expected)} {count}" or lines[-1] != "" or len(lines) != len(expected) + 2:
        sys.exit(f"maxmin_end_to_end_test: {name}.maxmin: the counts are \"{lines[0]}\", not \"{len(expected)} {count}\"")
    for j, (line, (low, high)) in enumerate(zip(lines[1:], expected)):
        first, second = (np.float32(w) for w in line.split(" "))
        if first != low or (second != high if low != high else second == low):
            sys.exit(f"maxmin_end_to_end_test: feature {j}: bounds \"{line}\", numpy's {low!r} {high!r}")
PY

# densescale with the companion's max-min files, against the C library.
for split in train test; do
  scaled_as_c_library "$split" "$work/$split.txt"
done

# Every constant of the training split, features 6 to 12, scales to -1.000000.
awk '{ for (j = 8; j <= 14; ++j) { split($j, item, ":")
         if (item[2] != "-1.000000") { print "maxmin_end_to_end_test: sample " NR ", feature " item[1] " scales to " item[2]; exit 1 } } }' \
  "$work/train.scaled"
echo "maxmin_end_to_end_test: bounds as numpy's float32, bytes as the C library's, constants at -1.000000"
