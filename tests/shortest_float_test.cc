// format_shortest_float against the C library: every text reads back, by
// strtof and by the project's reader, as the float it was written from, and
// is no longer than the shortest "%.Ng" that strtof reads back so.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "number_io/number_reader.h"
#include "number_io/shortest_float.h"
#include "test_support.h"

namespace densescale {

namespace {

// The shortest "%.Ng" of `f`, N from 1 to 9, that strtof reads back as `f`.
std::string libc_shortest(float f) {
  char text[32];
  for (int n = 1; n <= 9; ++n) {
    std::snprintf(text, sizeof text, "%.*g", n, static_cast<double>(f));
    if (std::strtof(text, nullptr) == f) break;
  }
  return text;
}

// "" when `f` is written well; otherwise what went wrong.
std::string check_shortest(float f) {
  char text[max_shortest_float_length];
  const std::string written(text, format_shortest_float(f, text));
  const float by_libc = std::strtof(written.c_str(), nullptr);
  if (std::bit_cast<uint32_t>(by_libc) != std::bit_cast<uint32_t>(f))
    return hexfloat(f) + " written as \"" + written + "\", which strtof reads as " +
           hexfloat(by_libc);
  number_reader in(written);
  float by_reader;
  if (in.read_float(by_reader) != scan_result::ok ||
      in.offset() != static_cast<int64_t>(written.size()) ||
      std::bit_cast<uint32_t>(by_reader) != std::bit_cast<uint32_t>(f))
    return hexfloat(f) + " written as \"" + written + "\", which the reader does not read back";
  const std::string shortest = libc_shortest(f);
  if (written.size() > shortest.size())
    return hexfloat(f) + " written as \"" + written + "\", longer than \"" + shortest + "\"";
  return "";
}

TEST(ShortestFloatTest, EdgesReadBackNoLongerThanTheCLibrarysShortest) {
  const float edges[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         0.1f,
                         0.5f,
                         3e-10f,
                         100.0f,
                         1e20f,
                         16777216.0f,
                         16777217.0f,
                         33554432.0f,
                         123456789.0f,
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::min(),
                         std::numeric_limits<float>::denorm_min(),
                         std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                         9.999999e-5f,
                         1e-5f,
                         1e5f,
                         1e6f,
                         1e7f,
                         8.589973e9f,
                         0.3f,
                         2.0f / 3.0f};
  for (float f : edges) EXPECT_EQ(check_shortest(f), "");
  // Every power of two, where the gap below is half the gap above.
  for (int e = -149; e <= 127; ++e) EXPECT_EQ(check_shortest(std::ldexp(1.0f, e)), "");
}

TEST(ShortestFloatTest, SeededBitPatternsReadBackNoLongerThanTheCLibrarysShortest) {
  std::mt19937 random(28);
  int failures = 0;
  for (int k = 0; k < 200000 && failures < 10; ++k) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(f)) continue;
    const std::string why = check_shortest(f);
    EXPECT_EQ(why, "");
    failures += !why.empty();
  }
}

TEST(ShortestFloatTest, ShortFormsAreTheUsualOnes) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.0f, "0"},
               {-0.0f, "-0"},
               {0.1f, "0.1"},
               {-2.5f, "-2.5"},
               {100.0f, "100"},
               {3e-10f, "3e-10"},
               {16777216.0f, "16777216"},
               {1e20f, "1e+20"}};
  for (const auto& c : cases) {
    char text[max_shortest_float_length];
    EXPECT_EQ(std::string(text, format_shortest_float(c.value, text)), c.text) << c.text;
  }
}

}  // namespace

}  // namespace densescale
