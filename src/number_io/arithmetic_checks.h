// Refuses at compile time the flags under which float and double arithmetic
// stops rounding as IEEE 754 says: the scaling rule and the %f writer are
// defined to the last bit, so such a build would write other bytes.
#ifndef DENSESCALE_NUMBER_IO_ARITHMETIC_CHECKS_H_
#define DENSESCALE_NUMBER_IO_ARITHMETIC_CHECKS_H_

#include <cfloat>

// One message, for the first broken promise: each names the flag and what
// it would change in the output.
#if defined(__FAST_MATH__)
#error "densescale needs IEEE 754 arithmetic: -ffast-math (also set by -Ofast) lets the compiler reorder and reround float operations and drop the sign of -0, so the output bytes change; build without it"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "densescale needs IEEE 754 arithmetic: -ffinite-math-only assumes no inf or nan, yet the inputs may hold them and the output writes them; build without it"
#elif defined(__NO_SIGNED_ZEROS__) || defined(__ASSOCIATIVE_MATH__)
#error "densescale needs IEEE 754 arithmetic: -fno-signed-zeros and -fassociative-math (both set by -funsafe-math-optimizations) lose the sign of -0 and reround sums, so the output bytes change; build without them"
#elif defined(__RECIPROCAL_MATH__)
#error "densescale needs IEEE 754 arithmetic: -freciprocal-math turns the scaling division into a multiplication by a rounded reciprocal, so the output bytes change; build without it"
#elif !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "densescale needs every float and double operation rounded to its own type (FLT_EVAL_METHOD 0), but this build keeps excess precision (as x87 arithmetic does, -mfpmath=387); build with SSE arithmetic (-mfpmath=sse)"
#elif defined(__GCC_IEC_559) && __GCC_IEC_559 == 0
#error "densescale needs IEEE 754 arithmetic, and the compiler says these flags give some of it up; build without them"
#endif

#endif  // DENSESCALE_NUMBER_IO_ARITHMETIC_CHECKS_H_
