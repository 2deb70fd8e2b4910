// Refuses at compile time a build whose float and double operations would
// not round as IEEE 754 says in its default rounding mode (to nearest, ties
// to even): the scaling rule and the %f writer are defined to the last bit,
// so such a build would write other bytes. densescale never reads the
// exception flags nor changes the rounding mode, so neither is asked for.
// The checks, in order, each with its own message:
//   - no flag lets the compiler reorder or reround operations, assume away
//     inf, nan or the sign of -0, or round double constants to float
//     (-ffast-math, -Ofast, -ffinite-math-only, -fno-signed-zeros,
//     -fassociative-math, -freciprocal-math, -funsafe-math-optimizations,
//     -fsingle-precision-constant);
//   - every operation is rounded to its own type (FLT_EVAL_METHOD 0), which
//     the x87 unit's excess precision is not;
//   - float and double are IEEE 754 binary32 and binary64, subnormals
//     included;
//   - with GCC, the compiler's own verdict (__GCC_IEC_559 above 0), which
//     also covers flags not named above. GCC gives 0 on a soft-float target
//     (ARM's __SOFTFP__, MIPS's __mips_soft_float) for want of exception
//     flags and rounding modes alone; there libgcc rounds every operation as
//     IEEE 754 says, and the checks by name stand in for that verdict.
#ifndef DENSESCALE_NUMBER_IO_ARITHMETIC_CHECKS_H_
#define DENSESCALE_NUMBER_IO_ARITHMETIC_CHECKS_H_

#include <cfloat>

namespace densescale {

// Floating-point operations done in software, with no exception flags or
// rounding modes: GCC's __GCC_IEC_559 is 0 there whatever the flags.
#if defined(__SOFTFP__) || defined(__mips_soft_float)
#define DENSESCALE_SOFT_FLOAT 1
#else
#define DENSESCALE_SOFT_FLOAT 0
#endif

// One message, for the first broken promise: each names the flag or the
// property and what it would change in the output.
// clang-format off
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
#elif FLT_RADIX != 2 || FLT_MANT_DIG != 24 || FLT_MIN_EXP != -125 || FLT_MAX_EXP != 128 || \
    DBL_MANT_DIG != 53 || DBL_MIN_EXP != -1021 || DBL_MAX_EXP != 1024 ||                \
    !defined(FLT_HAS_SUBNORM) || FLT_HAS_SUBNORM != 1 || DBL_HAS_SUBNORM != 1
#error "densescale needs float and double to be IEEE 754 binary32 and binary64, subnormals included, but this machine's are not"
#elif defined(__GCC_IEC_559) && __GCC_IEC_559 == 0 && !DENSESCALE_SOFT_FLOAT
// Told after the constant check below, which names its flag.
#define DENSESCALE_GCC_DENIES_IEEE 1
#endif
// clang-format on

// Out of the preprocessor's sight: -fsingle-precision-constant makes 0.1 a
// float, so that double constants lose their last 29 bits.
static_assert(sizeof(0.1) == sizeof(double),
              "densescale needs IEEE 754 arithmetic: -fsingle-precision-constant rounds double "
              "constants to float, so the output bytes change; build without it");
#ifdef DENSESCALE_GCC_DENIES_IEEE
static_assert(sizeof(0.1) != sizeof(double),
              "densescale needs IEEE 754 arithmetic, and GCC says (__GCC_IEC_559 is 0) that a "
              "flag not checked by name here gives some of it up; build without it");
#undef DENSESCALE_GCC_DENIES_IEEE
#endif

#undef DENSESCALE_SOFT_FLOAT

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_ARITHMETIC_CHECKS_H_
