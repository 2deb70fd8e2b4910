#!/usr/bin/env bash
# Runs the README's recipes for the max-min file, as the README shows them,
# on a small training and test split in dense form (tests/recipes/), then
# densescale on the files they make (the companion's recipe runs both
# programs itself): each max-min file must hold the test
# file's counts and the training split's bounds, so that every test value
# within those bounds scales into [-1, +1]. On a split with constant
# features (0, 3.5 and -2^25) each constant must scale to -1.000000, with no
# inf or nan anywhere. The recipe that moves the indices to count from 1
# runs on the output. examples/scale_past_limits.sh runs on files past each
# limit of one run, and past both, and must write what a single run writes
# for the same samples. The manual page must show the shell recipes. The
# recipe from a spreadsheet's CSV runs on a CSV with a byte-order mark,
# CRLF lines, text labels in the second column and empty cells, and must
# write the dense files the companion takes. Exit status 77 when python3
# with numpy is missing, once all that goes without it has passed.
#
#   recipes_test.sh BINARY MAXMIN SOURCE_DIR [PYTHON]
# DENSESCALE_EMULATOR, when set, is the command that runs BINARY and MAXMIN
# (densescale-maxmin), builds for another machine: its words, none with a
# blank in it.
set -euo pipefail
binary=$(realpath "$1")
maxmin=$(realpath "$2")
read -r -a emulator <<<"${DENSESCALE_EMULATOR:-}"
source_dir=$(realpath "$3")
python=${4:-}
readme=$source_dir/README.md
page=$source_dir/docs/densescale.1
fixture=$source_dir/tests/recipes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "recipes_test: $*" >&2
  exit 1
}

# recipe NAME: the fenced block after the README's line "<!-- recipe: NAME -->".
recipe() {
  local text
  text=$(awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```/ { exit }
    state == 2 { print }' "$readme")
  [ -n "$text" ] || fail "no recipe \"$1\" in $readme"
  printf '%s\n' "$text"
}

# scale DIR: densescale on DIR/maxmin.txt and DIR/test.txt, into DIR/test.scaled.
scale() {
  "${emulator[@]}" "$binary" "$1/maxmin.txt" "$1/test.txt" "$1/test.scaled" >"$1/echo" 2>"$1/errors" ||
    fail "densescale failed on the files of $1: $(cat "$1/errors")"
  [ ! -s "$1/errors" ] || fail "densescale wrote on standard error: $(cat "$1/errors")"
}

# check_scaled DIR: DIR/test.scaled holds every sample of the fixture's test
# file, its label and every value scaled through the training split's
# bounds, as DIR/maxmin.txt gives them; those within the bounds lie in
# [-1, +1].
check_scaled() {
  awk -v dir="$1" '
    function bad(why) { print dir ": " why; failed = 1; exit 1 }
    FILENAME == ARGV[1] { if (NF > 1) { n = NF - 1; for (j = 0; j < n; ++j) {
                            v = $(j + 2) + 0
                            if (!(j in lo) || v < lo[j]) lo[j] = v
                            if (!(j in hi) || v > hi[j]) hi[j] = v } }
                          next }
    FILENAME == ARGV[2] { if (NF) { ++m; label[m] = $1; for (j = 0; j < NF - 1; ++j) x[m, j] = $(j + 2) } next }
    FILENAME == ARGV[3] && FNR == 1 {
      if ($1 != n || $2 != m) bad("the count line is \"" $0 "\", not \"" n " " m "\"")
      next }
    FILENAME == ARGV[3] { j = FNR - 2
                          if ($1 + 0 != lo[j] || $2 + 0 != hi[j])
                            bad("bounds of feature " j " are " $1 " " $2 ", not " lo[j] " " hi[j])
                          next }
    { ++k
      if ($1 != label[k] + 0) bad("sample " k " has the label " $1 ", not " label[k])
      if (NF != n + 1) bad("sample " k " has " NF - 1 " items, not " n)
      for (j = 0; j < n; ++j) {
        split($(j + 2), item, ":")
        if (item[1] != j) bad("sample " k " has the index " item[1] " in place of " j)
        want = 2 * (x[k, j] - lo[j]) / (hi[j] - lo[j]) - 1
        got = item[2] + 0
        if (got - want > 1e-5 || want - got > 1e-5) bad("sample " k ", feature " j ": " got ", not " want)
        if (x[k, j] >= lo[j] && x[k, j] <= hi[j] && (got < -1 || got > 1))
          bad("sample " k ", feature " j ": " got " is outside [-1, 1] for a value within the bounds")
        if (got < -1 || got > 1) ++outside
      }
    }
    END { if (failed) exit 1
          if (k != m) bad(k " samples scaled, not " m)
          if (!outside) bad("no test value outside the bounds: the fixture checks less than it should") }
  ' "$fixture/train.txt" "$fixture/test.txt" "$1/maxmin.txt" "$1/test.scaled" || exit 1
}

# check_constant DIR: DIR/test.scaled, from the split with constant
# features, writes each of features 1 and up as -1.000000, and no inf or nan.
check_constant() {
  awk -v dir="$1" '
    function bad(why) { print dir ": " why; failed = 1; exit 1 }
    /inf|nan/ { bad("line " NR " holds inf or nan: " $0) }
    { for (i = 3; i <= NF; ++i) if ($i != i - 2 ":-1.000000") bad("line " NR ": " $i " for a constant feature") }
    END { if (failed) exit 1
          if (NR != 3) bad(NR " samples scaled, not 3") }
  ' "$1/test.scaled" || exit 1
}

# awk_recipe DIR TRAIN TEST: the awk recipe in DIR, on copies of the two splits.
awk_recipe() {
  mkdir "$1"
  cp "$2" "$1/train.txt"
  cp "$3" "$1/test.txt"
  (cd "$1" && bash -c "$(recipe awk)") || fail "the awk recipe failed in $1"
  scale "$1"
}

awk_recipe "$work/awk" "$fixture/train.txt" "$fixture/test.txt"
check_scaled "$work/awk"
awk_recipe "$work/awk_constant" "$fixture/constant_train.txt" "$fixture/constant_test.txt"
check_constant "$work/awk_constant"

# The companion's recipe, with both programs on PATH as the README names them.
programs=$work/bin
mkdir "$programs"
printf '#!/bin/sh\nexec %s "$@"\n' "${emulator[*]} '$binary'" >"$programs/densescale"
printf '#!/bin/sh\nexec %s "$@"\n' "${emulator[*]} '$maxmin'" >"$programs/densescale-maxmin"
chmod +x "$programs/densescale" "$programs/densescale-maxmin"
# companion_recipe DIR TRAIN TEST: the companion's recipe in DIR, on copies of the two splits.
companion_recipe() {
  mkdir "$1"
  cp "$2" "$1/train.txt"
  cp "$3" "$1/test.txt"
  (cd "$1" && PATH=$programs:$PATH bash -c "$(recipe companion)") 2>"$1/errors" ||
    fail "the companion's recipe failed in $1: $(cat "$1/errors")"
  [ ! -s "$1/errors" ] || fail "the companion's recipe wrote on standard error: $(cat "$1/errors")"
}
companion_recipe "$work/companion" "$fixture/train.txt" "$fixture/test.txt"
check_scaled "$work/companion"
companion_recipe "$work/companion_constant" "$fixture/constant_train.txt" "$fixture/constant_test.txt"
check_constant "$work/companion_constant"
# The training split scaled with its own bounds: every value within [-1, +1].
awk '{ for (i = 2; i <= NF; ++i) { split($i, p, ":"); if (p[2] < -1 || p[2] > 1) { print "train.scaled: " $i; exit 1 } } }
     END { if (NR != 30) { print "train.scaled holds " NR " samples, not 30"; exit 1 } }' \
  "$work/companion/train.scaled" || fail "the companion's max-min file does not scale the training split into [-1, +1]"

# The indices moved to count from 1, on the awk recipe's output.
one_based_recipe=$(recipe one-based)
(cd "$work/awk" && bash -c "$one_based_recipe") || fail "the one-based recipe failed"
paste -d '\n' "$work/awk/test.scaled" "$work/awk/test.scaled1" | awk '
  NR % 2 { n = split($0, from); next }
  { split($0, to); if (to[1] != from[1]) { print "label " to[1] " not " from[1]; exit 1 }
    for (i = 2; i <= n; ++i) {
      split(from[i], f, ":"); split(to[i], t, ":")
      if (t[1] != f[1] + 1 || t[2] != f[2]) { print "item " to[i] " from " from[i]; exit 1 } } }' ||
  fail "the one-based recipe wrote the wrong indices"

# Past the limits: a wide file of FEATURES features and SAMPLES samples,
# each feature j a copy of feature j % 61 of a base of 37 samples, with its
# bounds, and sample i labelled i with the values of base sample
# (i - 1) % 37 + 1. One densescale run scales the base; what it writes for
# each base value is what a single run would write for its copies.
limits=$work/limits
mkdir -p "$limits/bin"
printf '#!/bin/sh\nexec %s "$@"\n' "${emulator[*]} '$binary'" >"$limits/bin/densescale"
chmod +x "$limits/bin/densescale"
awk 'BEGIN { srand(23); for (i = 1; i <= 37; ++i) { line = i % 3
               for (j = 0; j < 61; ++j) line = line " " int(rand() * 2e6 - 1e6) / 1000 * (j + 1)
               print line } }' >"$limits/base.txt"
awk '{ for (j = 2; j <= NF; ++j) { if (NR == 1 || $j < lo[j]) lo[j] = $j
                                  if (NR == 1 || $j > hi[j]) hi[j] = $j } }
     END { print NF - 1, NR; for (j = 2; j <= NF; ++j) print lo[j], hi[j] }' "$limits/base.txt" >"$limits/base.maxmin"
"$limits/bin/densescale" "$limits/base.maxmin" "$limits/base.txt" "$limits/base.scaled" >/dev/null ||
  fail "densescale failed on the base of the wide files"

# past_limits NAME FEATURES SAMPLES [EXTRA]: the wide file, scaled by the
# example script into NAME/test.scaled, holds the bytes of the single run's
# rule. The test file ends without a newline, after EXTRA samples more than
# the max-min file asks for, which are never scaled.
past_limits() {
  local dir=$limits/$1
  mkdir "$dir"
  awk -v features="$2" 'NR > 1 { bound[NR - 2] = $0 }
    END { print features, '"$3"'; for (j = 0; j < features; ++j) print bound[j % 61] }' \
    "$limits/base.maxmin" >"$dir/maxmin.txt"
  awk -v features="$2" -v samples=$(($3 + ${4:-0})) '{ for (j = 0; j < 61; ++j) x[NR, j] = $(j + 2) }
    END { for (i = 1; i <= samples; ++i) { line = i
            for (j = 0; j < features; ++j) line = line " " x[(i - 1) % 37 + 1, j % 61]
            printf "%s%s", line, (i < samples ? "\n" : "") } }' "$limits/base.txt" >"$dir/test.txt"
  awk -v features="$2" -v samples="$3" '{ for (k = 2; k <= NF; ++k) { split($k, p, ":"); v[NR, p[1]] = p[2] } }
    END { for (i = 1; i <= samples; ++i) { printf "%d  ", i
            for (j = 0; j < features; ++j) printf "  %d:%s  ", j, v[(i - 1) % 37 + 1, j % 61]
            print "" } }' "$limits/base.scaled" >"$dir/expected"
  DENSESCALE=$limits/bin/densescale bash "$source_dir/examples/scale_past_limits.sh" \
    "$dir/maxmin.txt" "$dir/test.txt" "$dir/test.scaled" >"$dir/echo" 2>"$dir/errors" ||
    fail "$1: scale_past_limits.sh failed: $(cat "$dir/errors")"
  [ ! -s "$dir/echo" ] && [ ! -s "$dir/errors" ] || fail "$1: scale_past_limits.sh wrote on standard output or error"
  cmp "$dir/expected" "$dir/test.scaled" >&2 ||
    fail "$1: $2 features of $3 samples are not scaled as a single run would scale them"
}
past_limits runs 4 4500 3000
past_limits groups 250 12
past_limits both 150 2100
past_limits within 61 37

# The manual page shows each shell recipe line for line, blanks aside.
if command -v man >/dev/null; then
  squeeze() { sed 's/^[[:space:]]*//; s/[[:space:]][[:space:]]*/ /g; /^$/d'; }
  rendered=$(MANWIDTH=400 LC_ALL=C man -P cat -l "$page" 2>/dev/null | squeeze)
  for name in awk one-based; do
    lines=$(recipe "$name" | squeeze)
    while IFS= read -r line; do
      grep -qxF -- "$line" <<<"$rendered" || fail "the manual page lacks this line of the $name recipe: $line"
    done <<<"$lines"
  done
else
  echo "man is not installed (Debian package man-db): the manual's recipes were not compared"
fi

# The numpy recipe, with the arrays it starts from loaded from the splits.
if [ -z "$python" ] || ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "python3 with numpy not found (Debian package python3-numpy): the numpy recipe was not run"
  exit 77
fi
# numpy_recipe DIR TRAIN TEST: the numpy recipe in DIR, on arrays of the two splits.
numpy_recipe() {
  mkdir "$1"
  {
    echo 'import numpy as np'
    echo "train = np.loadtxt('$2')"
    echo "test = np.loadtxt('$3')"
    echo 'X_train, X_test, y_test = train[:, 1:], test[:, 1:], test[:, 0]'
    recipe numpy
  } >"$1/recipe.py"
  (cd "$1" && "$python" recipe.py) || fail "the numpy recipe failed in $1"
  scale "$1"
}
numpy_recipe "$work/numpy" "$fixture/train.txt" "$fixture/test.txt"
check_scaled "$work/numpy"
numpy_recipe "$work/numpy_constant" "$fixture/constant_train.txt" "$fixture/constant_test.txt"
check_constant "$work/numpy_constant"
# The recipe from a spreadsheet's CSV, then the companion on what it writes.
csv=$work/csv
mkdir "$csv"
cp "$fixture/train.csv" "$fixture/test.csv" "$csv/"
recipe csv >"$csv/recipe.py"
(cd "$csv" && "$python" recipe.py) || fail "the CSV recipe failed"
printf '0 5.1 1.4 0.2\n1 7 1.5 1.4\n2 6.3 6 0.2\n0 4.9 1.5 0.1\n' >"$csv/expected_train.txt"
printf '0 5 1.5 0.3\n2 6.7 5.2 2.3\n' >"$csv/expected_test.txt"
printf '0 setosa\n1 versicolor\n2 virginica\n' >"$csv/expected_classes.txt"
for name in train test classes; do
  cmp "$csv/expected_$name.txt" "$csv/$name.txt" || fail "the CSV recipe wrote another $name.txt: $(cat "$csv/$name.txt")"
done
(cd "$csv" && PATH=$programs:$PATH densescale-maxmin train.txt test.txt) >"$csv/maxmin.txt" ||
  fail "the companion refused the CSV recipe's files"
printf '3 2\n4.9 7\n1.4 6\n0.1 1.4\n' | cmp - "$csv/maxmin.txt" ||
  fail "the companion wrote another max-min file for the CSV recipe's files: $(cat "$csv/maxmin.txt")"

# Both recipes make the same bounds, so densescale writes the same bytes.
cmp "$work/awk/test.scaled" "$work/numpy/test.scaled" ||
  fail "the two recipes' files scale differently"
echo "the companion's, awk's and numpy's recipes make max-min files that scale the test split as they should, constant features too;"
echo "the CSV recipe writes the dense files the companion takes;"
echo "scale_past_limits.sh writes what a single run would"
