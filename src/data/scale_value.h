// The scaling rule: a value and its feature's two bounds onto -1..+1.
#ifndef DENSESCALE_DATA_SCALE_VALUE_H_
#define DENSESCALE_DATA_SCALE_VALUE_H_

// Maps `v` onto the line through (first, -1) and (second, +1): the sum and
// the difference of the bounds are rounded to single precision, the rest is
// done in double. Equal bounds give an infinity, or NaN for v == first.
double scale_value(float v, float first, float second);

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

#endif  // DENSESCALE_DATA_SCALE_VALUE_H_
