#!/usr/bin/env bash
# Runs the README's recipes for the max-min file, as the README shows them,
# on a small training and test split in dense form (tests/recipes/), then
# densescale on the files they make: each max-min file must hold the test
# file's counts and the training split's bounds, so that every test value
# within those bounds scales into [-1, +1]. The recipe that moves the
# indices to count from 1 runs on the output. The manual page must show the
# same recipes. Exit status 77 when python3 with numpy is missing, once all
# that goes without it has passed.
#
#   recipes_test.sh BINARY SOURCE_DIR [PYTHON]
# DENSESCALE_EMULATOR, when set, is the command that runs BINARY, a build
# for another machine: its words, none with a blank in it.
set -euo pipefail
binary=$(realpath "$1")
read -r -a emulator <<<"${DENSESCALE_EMULATOR:-}"
source_dir=$(realpath "$2")
python=${3:-}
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

# The awk recipe, in a directory of the two splits.
mkdir "$work/awk"
cp "$fixture/train.txt" "$fixture/test.txt" "$work/awk/"
awk_recipe=$(recipe awk)
(cd "$work/awk" && bash -c "$awk_recipe") || fail "the awk recipe failed"
scale "$work/awk"
check_scaled "$work/awk"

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

# The manual page shows each recipe line for line, blanks aside.
if command -v man >/dev/null; then
  squeeze() { sed 's/^[[:space:]]*//; s/[[:space:]][[:space:]]*/ /g; /^$/d'; }
  rendered=$(MANWIDTH=400 LC_ALL=C man -P cat -l "$page" 2>/dev/null | squeeze)
  for name in numpy awk one-based; do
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
mkdir "$work/numpy"
{
  echo 'import numpy as np'
  echo "train = np.loadtxt('$fixture/train.txt')"
  echo "test = np.loadtxt('$fixture/test.txt')"
  echo 'X_train, X_test, y_test = train[:, 1:], test[:, 1:], test[:, 0]'
} >"$work/numpy/recipe.py"
recipe numpy >>"$work/numpy/recipe.py"
(cd "$work/numpy" && "$python" recipe.py) || fail "the numpy recipe failed"
scale "$work/numpy"
check_scaled "$work/numpy"
# Both recipes make the same bounds, so densescale writes the same bytes.
cmp "$work/awk/test.scaled" "$work/numpy/test.scaled" ||
  fail "the two recipes' files scale differently"
echo "both recipes make max-min files that scale the test split as they should"
