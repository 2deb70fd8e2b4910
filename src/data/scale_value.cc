#include "data/feature_tables.h"
#include "number_io/arithmetic_checks.h"

// The order and precision of every operation here is part of the output
// format: keep the sum and difference in float, the rest in double.
scaling_line line_through(float first, float second) {
  float sum = first + second;
  float difference = second - first;
  return {0.5 * static_cast<double>(sum), 0.5 * static_cast<double>(difference)};
}

double scale_on(const scaling_line& line, float v) {
  double numerator = static_cast<double>(v) - line.half_sum;
  return numerator / line.half_difference;
}

double scale_value(float v, float first, float second) {
  return scale_on(line_through(first, second), v);
}
