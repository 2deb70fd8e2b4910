// The scaling rule against the plain C run's, and against bits worked out
// by hand.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "data/scale_value.h"
#include "test_support.h"

namespace densescale {

namespace {

// scale_value as "%f" writes it, on values known only at run time, as
// those the tool reads are.
std::string scaled(float v, float first, float second) {
  return c_format("%f", scale_value(at_run_time(v), at_run_time(first), at_run_time(second)));
}

// Each case's value and bounds map as the text says, or, where it is null,
// as snprintf writes the plain C run's scaling rule on this machine: 0 / 0
// is the processor's default NaN, whose sign differs between machines, and
// an infinite or NaN bound makes a NaN half-sum, whose sign the order of
// the C run's operations decides.
TEST(scale_value, maps_bounds_onto_minus_one_and_one) {
  struct {
    float v, first, second;
    const char* written;
  } cases[] = {
      // clang-format off
      {5, 0, 10, "0.000000"},     {1, -1, 1, "1.000000"},     {0, 0, 10, "-1.000000"},
      {10, 0, 10, "1.000000"},    {20, 0, 10, "3.000000"},    {-10, 0, 10, "-3.000000"},
      {10, 10, 0, "-1.000000"},   {0, 10, 0, "1.000000"},     {5, 10, 0, "-0.000000"},
      {5, 4, 4, "inf"},           {3, 4, 4, "-inf"},          {4, 4, 4, nullptr},
      {2.5f, 0, 10, "-0.500000"}, {7.5f, 0, 10, "0.500000"},
      // The sum 2^25 + 2 rounds to 2^25 in single precision.
      {16777216.0f, 16777216.0f, 16777218.0f, "0.000000"},
      {16777218.0f, 16777216.0f, 16777218.0f, "2.000000"},
      {1, -INFINITY, INFINITY, nullptr}, {1, INFINITY, INFINITY, nullptr},
      {1, NAN, 1, nullptr},               {1, 1, -NAN, nullptr},
      {NAN, 0, 1, nullptr},               {-INFINITY, 1, INFINITY, nullptr},
      // clang-format on
  };
  for (auto& c : cases) {
    const std::string machine = c_format(
        "%f", reference_scale(at_run_time(c.v), at_run_time(c.first), at_run_time(c.second)));
    EXPECT_EQ(scaled(c.v, c.first, c.second), c.written != nullptr ? c.written : machine)
        << c.v << " in [" << c.first << ", " << c.second << "]";
  }
}

TEST(scale_value, rounds_sum_and_difference_in_float_only) {
  // Bits worked out by hand from the rule. Every row but the first two
  // gives other bits when the sum, the difference or both stay in double.
  struct {
    float v, first, second;
    double scaled;
  } cases[] = {
      {0x1.99999ap-4f, 0x1.333334p-2f, 0x1.666666p-1f, -0x1.000000f00000fp+1},
      {0x1.edd2f2p+6f, -0x1.dp+2f, 0x1.8c8p+6f, 0x1.751be923323ccp+0},
      // The sum rounds in float.
      {0x1.5798eep-27f, 0x1p+0f, 0x1.000002p+0f, -0x1.ffffffaa19c48p+23},
      {0x1p-1f, 0x1.99999ap-4f, 0x1.99999ap-3f, 0x1.bfffff1000004p+2},
      {0x1p+24f, 0x1p+24f, 0x1.000002p+24f, 0x0p+0},
      // The difference overflows to infinity in float.
      {0x1.c363ccp+127f, -0x1.c363ccp+127f, 0x1.c363ccp+127f, 0x0p+0},
      // Both round.
      {0x1.4p+2f, 0x1.19999ap+0f, 0x1.366666p+3f, -0x1.7d05fbb53c42ap-4},
      {0x1p+1f, 0x1.312dp+23f, 0x1.333334p-2f, 0x1.fffff29406b2ap-1},
      {0x1.666666p-1f, 0x1.99999ap-4f, 0x1.7d784p+26f, -0x1.ffffff87bdacdp-1},
      {-0x1.a66666p+1f, -0x1.0624dep-10f, 0x1.f147aep+2f, -0x1.d95b9d93e2cd7p+0},
  };
  for (auto& c : cases) {
    double got = scale_value(c.v, c.first, c.second);
    EXPECT_EQ(std::memcmp(&got, &c.scaled, sizeof got), 0)
        << std::hexfloat << c.v << " in [" << c.first << ", " << c.second << "]: " << got
        << " != " << c.scaled;
  }
}

}  // namespace

}  // namespace densescale
