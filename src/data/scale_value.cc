#include "data/feature_tables.h"

// The order and precision of every operation here is part of the output
// format: keep the sum and difference in float, the rest in double.
double scale_value(float v, float first, float second) {
  float sum = first + second;
  float difference = second - first;
  double numerator = static_cast<double>(v) - 0.5 * static_cast<double>(sum);
  double denominator = 0.5 * static_cast<double>(difference);
  return numerator / denominator;
}
