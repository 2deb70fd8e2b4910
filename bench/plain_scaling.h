/*
 * The scaling rule written the plain way, in C: the sum and the difference
 * of the bounds rounded to float, the rest in double. The yardstick scales
 * with it, and the tests take their expected values from it, built by the
 * C compiler as the yardstick is, apart from densescale's own code.
 */
#ifndef DENSESCALE_BENCH_PLAIN_SCALING_H_
#define DENSESCALE_BENCH_PLAIN_SCALING_H_

/* `v` scaled onto the line that takes `a` to -1 and `b` to +1. */
static inline double plain_scaled(float v, float a, float b) {
  float sum = a + b;
  float difference = b - a;
  return ((double)v - 0.5 * (double)sum) / (0.5 * (double)difference);
}

#endif /* DENSESCALE_BENCH_PLAIN_SCALING_H_ */
