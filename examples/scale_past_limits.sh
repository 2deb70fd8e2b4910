#!/usr/bin/env bash
# Scales a test file past the limits of one run (100 features, 1999
# samples): in groups of at most 100 features and runs of at most 1999
# samples, each with a max-min file of its own (its features' bounds, its
# counts), then joins each sample's groups into one line, numbered from 0
# across them, and the runs in order. The output file holds the bytes a
# single run would write, were it large enough. As densescale does, it
# empties the output file before it reads, and leaves it empty when a run
# or the writing fails. The counts are the max-min file's, as for
# densescale; samples may be spread over lines in any way. Within both
# limits, or with a header that is not two counts of 0 or more, it runs
# densescale once on the files as they are.
#
#   scale_past_limits.sh maxminfile testfile_withoutcol outputfile
# DENSESCALE, when set, is the command that runs densescale (by default
# densescale on PATH), its words split at blanks. Standard output gets no
# echo.
set -euo pipefail
name=${0##*/}
[ $# -eq 3 ] || { echo "usage: $name maxminfile testfile_withoutcol outputfile" >&2; exit 2; }
read -r -a densescale <<<"${DENSESCALE:-densescale}"
max_features=100 max_samples=1999
for input in "$1" "$2"; do
  [ ! "$3" -ef "$input" ] || { echo "$name: $3: output file is an input file" >&2; exit 1; }
done

# words FILE: the numbers of FILE one a line, split at white space as densescale splits it.
words() { awk -F '[ \t\n\v\f\r]+' '{ for (i = 1; i <= NF; ++i) if ($i != "") print $i }' "$1"; }

read -r n m < <(words "$1" | awk 'NR == 1 { n = $1 } NR == 2 { print n, $1; exit }') || true
count='^[0-9]{1,9}$'
if ! [[ ${n:-} =~ $count && ${m:-} =~ $count ]] ||
   (( 10#$n <= max_features && 10#$m <= max_samples )); then
  exec "${densescale[@]}" "$1" "$2" "$3" >/dev/null
fi
n=$((10#$n)) m=$((10#$m)) test_file=$2
: >"$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The 2n bounds, one a line, and the first m samples, one a line.
words "$1" | sed -n "3,$((2 + 2 * n))p" >"$work/bounds"
words "$2" | awk -v per=$((n + 1)) -v m="$m" 'NR <= per * m { printf "%s%s", $1, (NR % per ? " " : "\n") }' \
  >"$work/samples"

# scale_group G: the features from 100 G, in runs of samples, into group.G.
scale_group() {
  local g=$1 first=$((max_features * $1)) features run
  features=$((n - first < max_features ? n - first : max_features))
  awk -v from=$((first + 2)) -v to=$((first + features + 1)) '
    { line = $1; for (j = from; j <= to && j <= NF; ++j) line = line " " $j; print line }
  ' "$work/samples" | split -l "$max_samples" -d -a 5 - "$work/g$g."
  : >"$work/group.$g"
  for ((s = 1, r = 0; s <= m; s += max_samples, ++r)); do
    run=$work/g$g.$(printf %05d "$r")
    [ -e "$run" ] || : >"$run"
    { echo "$features $((m - s + 1 < max_samples ? m - s + 1 : max_samples))"
      sed -n "$((2 * first + 1)),$((2 * (first + features)))p" "$work/bounds"; } >"$run.maxmin"
    "${densescale[@]}" "$run.maxmin" "$run" "$run.scaled" >/dev/null || {
      echo "$name: $test_file: the run of features $first to $((first + features - 1)), samples $s to $((s + max_samples - 1 < m ? s + max_samples - 1 : m)), failed" >&2
      return 1; }
    cat "$run.scaled" >>"$work/group.$g"
  done
}

groups=()
for ((g = 0; g == 0 || g * max_features < n; ++g)); do
  scale_group "$g" || exit 1
  groups+=("$work/group.$g")
done
# Each sample's line: its label, then every group's items, numbered on from the group's first feature.
paste -d '|' "${groups[@]}" | awk -F '|' -v per="$max_features" '
  { printf "%s  ", substr($1, 1, index($1, " ") - 1)
    for (g = 1; g <= NF; ++g) {
      k = split($g, item, " ")
      for (i = 2; i <= k; ++i) { split(item[i], p, ":"); printf "  %d:%s  ", p[1] + per * (g - 1), p[2] } }
    print "" }' >"$work/output"
cat "$work/output" >"$3" || { : >"$3"; exit 1; }
