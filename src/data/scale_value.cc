#include "data/scale_value.h"

#include "number_io/arithmetic_checks.h"

namespace densescale {

// The order and precision of every operation here is part of the output
// format: keep the sum and difference in float, the rest in double.
scaling_line line_through(float first, float second) {
  float sum = first + second;
  float difference = second - first;
  return {0.5 * static_cast<double>(sum), 0.5 * static_cast<double>(difference)};
}

// The numerator, v less the half-sum. On 32-bit ARM the C library's callers
// are built by compilers that join the half-sum's multiply and this
// subtraction into one VMLS, which rounds each as its own operation but
// adds the product negated: a NaN half-sum (from an infinite or a NaN
// bound) comes out of it with its sign turned over, and printf writes that
// sign. So here too the half-sum is negated and added, the empty asm
// keeping the compiler from making the two a subtraction again.
[[gnu::always_inline]] inline double numerator_of(const scaling_line& line, float v) {
#if defined(__arm__) && defined(__ARM_FP) && !defined(__SOFTFP__)
  double minus_half_sum = -line.half_sum;
  __asm__("" : "+w"(minus_half_sum));
  return static_cast<double>(v) + minus_half_sum;
#else
  return static_cast<double>(v) - line.half_sum;
#endif
}

double scale_on(const scaling_line& line, float v) {
  return numerator_of(line, v) / line.half_difference;
}

}  // namespace densescale
