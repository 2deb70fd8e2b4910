#!/usr/bin/env bash
# Runs examples/train_and_score.py, the README's example from arrays to a
# trained model, on the build's binary: both splits scaled by densescale
# must come back within the output's six decimals of scikit-learn's
# MinMaxScaler onto [-1, +1], and the classifier fitted on them must score
# as a scaled split lets it. Exit status 77 when python3 with numpy and
# scikit-learn is missing.
#
#   example_test.sh BINARY SOURCE_DIR [PYTHON]
# DENSESCALE_EMULATOR, when set, is the command that runs BINARY, a build
# for another machine: its words, none with a blank in it.
set -euo pipefail
binary=$(realpath "$1")
read -r -a emulator <<<"${DENSESCALE_EMULATOR:-}"
example=$(realpath "$2")/examples/train_and_score.py
python=${3:-}

if [ -z "$python" ] || ! "$python" -c 'import numpy, sklearn' 2>/dev/null; then
  echo "python3 with numpy and scikit-learn not found (Debian packages python3-numpy, python3-sklearn): the example was not run"
  exit 77
fi
report=$("$python" "$example" "${emulator[@]}" "$binary") || { echo "example_test: the example failed"; exit 1; }
printf '%s\n' "$report"
awk '
  function bad(why) { print "example_test: " why; failed = 1; exit 1 }
  /^largest difference from MinMaxScaler/ { seen_difference = 1
    if ($NF + 0 > 1e-6) bad("densescale scaled " $NF " away from MinMaxScaler") }
  /^accuracy on the 450 test samples: / { seen_accuracy = 1
    if ($NF + 0 < 0.95) bad("an accuracy of " $NF ", where scaled digits give above 0.95") }
  END { if (failed) exit 1
        if (!seen_difference || !seen_accuracy) bad("the example did not print its difference and its accuracy") }
' <<<"$report"
