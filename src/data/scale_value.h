// The scaling rule: a value and its feature's two bounds onto -1..+1.
#ifndef DENSESCALE_DATA_SCALE_VALUE_H_
#define DENSESCALE_DATA_SCALE_VALUE_H_

namespace densescale {

// The terms of scale_value that depend on the bounds alone, worked out once
// for a feature.
struct scaling_line {
  double half_sum;         // half the sum of the bounds
  double half_difference;  // half the second bound less the first
};

// The terms of scale_value for these bounds.
scaling_line line_through(float first, float second);

// scale_value(v, first, second), bit for bit, from line_through(first, second).
double scale_on(const scaling_line& line, float v);

// Maps `v` onto the line through (first, -1) and (second, +1): the sum and
// the difference of the bounds are rounded to single precision, the rest is
// done in double. Equal bounds give an infinity, or NaN for v == first.
// The output's loop runs it in its two halves, line_through once for a
// feature and scale_on for each of its values: calling it for every value,
// bench/compare.sh ran 6% to 11% more instructions.
inline double scale_value(float v, float first, float second) {
  return scale_on(line_through(first, second), v);
}

}  // namespace densescale

#endif  // DENSESCALE_DATA_SCALE_VALUE_H_
