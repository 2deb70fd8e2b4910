// The bounds a max-min file gets for a constant feature: c and a second
// bound that scales c to what "%f" writes as -1.000000, by the tests'
// reference of the scaling rule and the C library, c + max(1, |c|)
// wherever that does.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "data/feature_bounds.h"
#include "test_support.h"

namespace densescale {

namespace {

// Whether bounds `first` and `second` scale `c` to -1.000000 as "%f" writes it.
bool writes_minus_one(float c, float first, float second) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", reference_scale(c, first, second));
  return std::string(text) == "-1.000000";
}

// "" when constant_bounds(c) is sound; otherwise what is wrong.
std::string check_constant(float c) {
  const bound_pair b = constant_bounds(c);
  if (std::bit_cast<uint32_t>(b.first) != std::bit_cast<uint32_t>(c))
    return hexfloat(c) + ": first bound " + hexfloat(b.first);
  if (!std::isfinite(b.second) || b.second == c)
    return hexfloat(c) + ": second bound " + hexfloat(b.second);
  if (!writes_minus_one(c, b.first, b.second))
    return hexfloat(c) + ": bounds " + hexfloat(b.first) + " " + hexfloat(b.second) +
           " scale it to " + std::to_string(reference_scale(c, b.first, b.second));
  // The README's width, where it serves.
  const float usual = static_cast<float>(c + std::fmax(1.0, std::fabs(static_cast<double>(c))));
  if (std::isfinite(usual) && usual != c && writes_minus_one(c, c, usual) && b.second != usual)
    return hexfloat(c) + ": second bound " + hexfloat(b.second) + " where " + hexfloat(usual) +
           " serves";
  return "";
}

TEST(FeatureBoundsTest, ConstantFeaturesScaleToMinusOne) {
  const float max = std::numeric_limits<float>::max();
  const float edges[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         0.1f,
                         3.5f,
                         -2.5f,
                         1.1f,
                         1e-40f,
                         -1e-40f,
                         1e-20f,
                         16777216.0f,
                         16777218.0f,
                         33554430.0f,
                         -33554432.0f,
                         1e30f,
                         max,
                         -max,
                         max / 2,
                         std::nextafter(max / 2, 0.0f),
                         max / 3,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::min()};
  for (float c : edges) EXPECT_EQ(check_constant(c), "");
  std::mt19937 random(28);
  int failures = 0;
  for (int k = 0; k < 200000 && failures < 10; ++k) {
    const float c = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(c)) continue;
    const std::string why = check_constant(c);
    EXPECT_EQ(why, "");
    failures += !why.empty();
  }
}

TEST(FeatureBoundsTest, PairsAreTheSmallestAndTheLargestValue) {
  feature_bounds bounds;
  const float rows[][3] = {{2, -1, 7}, {-3, -1, 7.5f}, {5, -1, -0.25f}};
  for (float v : rows[0]) bounds.start(v);
  for (int i = 1; i < 3; ++i)
    for (int j = 0; j < 3; ++j) bounds.take(j, rows[i][j]);
  ASSERT_EQ(bounds.size(), 3);
  EXPECT_EQ(bounds.pair(0).first, -3);
  EXPECT_EQ(bounds.pair(0).second, 5);
  EXPECT_EQ(bounds.pair(1).first, -1);
  EXPECT_EQ(bounds.pair(1).second, 0);
  EXPECT_EQ(bounds.pair(2).first, -0.25f);
  EXPECT_EQ(bounds.pair(2).second, 7.5f);
}

}  // namespace

}  // namespace densescale
