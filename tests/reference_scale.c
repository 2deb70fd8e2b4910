/*
 * The tests' reference for the scaling rule: the plain C run's own
 * expression (bench/plain_scaling.h), built by the C compiler with the
 * tool's flags, so that the expected values come from the C design and not
 * from a copy of densescale's code.
 */
#include "plain_scaling.h"

double reference_scale(float v, float first, float second);

double reference_scale(float v, float first, float second) {
  return plain_scaled(v, first, second);
}
