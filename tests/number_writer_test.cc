// The number writer against snprintf.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/scale_value.h"
#include "number_io/number_writer.h"
#include "number_test_support.h"

namespace densescale {

namespace {

// Bytes past the room a writer may use, which it must leave alone.
constexpr size_t guard_bytes = 16;
constexpr char guard = 0x7f;

// True if no byte of `text` from `room` on was written.
bool guard_intact(const char* text, size_t room) {
  for (size_t i = room; i < room + guard_bytes; ++i)
    if (text[i] != guard) return false;
  return true;
}

// Checks the "%f" writer `write`, called `name`, on `value` against "%f"
// of the value widened to double: the text, within `room`, and no byte
// written past it; a failure names the value in hexfloat. The writer takes
// the value in its own type, since narrowing a double NaN to float need not
// keep its sign (soft-float ARM drops it).
template <typename T>
void expect_like_printf(const char* name, size_t room, char* (*write)(T, char*), T value) {
  const double wide = static_cast<double>(value);
  char text[max_fixed_length + guard_bytes];
  std::memset(text, guard, sizeof text);
  std::string got(text, write(value, text));
  EXPECT_TRUE(guard_intact(text, room)) << name << " of " << wide << " wrote past its room";
  EXPECT_LE(got.size(), room) << name << " of " << wide;
  std::string want = c_format("%f", wide);
  if (got != want) {
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a (0x%016" PRIx64 ")", wide, std::bit_cast<uint64_t>(wide));
    ADD_FAILURE() << name << " of " << hex << "\n  wrote  " << got << "\n  printf " << want;
  }
}

// Checks format_fixed against "%f".
void expect_fixed_like_printf(double value) {
  expect_like_printf("format_fixed", max_fixed_length, format_fixed, value);
}

// Checks format_float_fixed against "%f" of the widened float.
void expect_float_fixed_like_printf(float value) {
  expect_like_printf("format_float_fixed", max_float_fixed_length, format_float_fixed, value);
}

void expect_int_like_printf(int32_t value) {
  char text[max_int_length + guard_bytes];
  std::memset(text, guard, sizeof text);
  char* end = format_int(value, text);
  EXPECT_TRUE(guard_intact(text, max_int_length)) << value << ": wrote past its room";
  char want[32];
  std::snprintf(want, sizeof want, "%d", value);
  EXPECT_LE(static_cast<size_t>(end - text), max_int_length) << value;
  EXPECT_EQ(std::string(text, static_cast<size_t>(end - text)), want) << value;
}

TEST(format_fixed, edge_values_write_as_printf_writes_them) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  std::vector<double> cases = {
      0.0, -0.0, INFINITY, -INFINITY, nan, -nan,
      std::bit_cast<double>(uint64_t{0x7ff0000000000001}),  // signalling NaN
      std::bit_cast<double>(uint64_t{0xfff8000000000000}),  // the default NaN
      DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN,
      0.5e-6, 1.5e-6, 2.5e-6, -2.5e-6, 0.4999999e-6, 0.5000001e-6, 1e-6, 9.999995e-1,
      0.0078125, -0.0078125, 0.0234375, 0.9921875, 1.0078125, 1e6 + 0.0078125,
      0.5, 1.0, -1.0, 0.1, 0.2, 0.3, 2.0 / 3, 999999.9999995, 0.9999995, 0.9999994999,
      1e15, 1e15 + 0.5, 1e16, 1e17, 1e22, 1e23,
      std::ldexp(1.0, 53), std::ldexp(1.0, 53) + 2, std::ldexp(1.0, 64), std::ldexp(1.0, 64) - 2048,
      std::ldexp(1.0, 73), std::ldexp(1.0, 100), std::ldexp(1.0, 106), std::ldexp(1.0, 107),
      std::nextafter(std::ldexp(1.0, 107), 0.0), std::ldexp(1.0, 108),
      std::nextafter(std::ldexp(1.0, 108), 0.0), std::nextafter(std::ldexp(1.0, 108), INFINITY),
      std::ldexp(1.0, 127), std::nextafter(std::ldexp(1.0, 127), 0.0),
      std::ldexp(1.0, 128), std::nextafter(std::ldexp(1.0, 128), 0.0),
      std::nextafter(std::ldexp(1.0, 128), INFINITY), std::ldexp(1.0, 129),
      -std::ldexp(1.0, 128), std::ldexp(1.0, 1023),
      1e300, -1e300, 1e308, static_cast<double>(FLT_MAX), -static_cast<double>(FLT_MAX),
      static_cast<double>(FLT_MIN), static_cast<double>(FLT_TRUE_MIN),
      static_cast<double>(0.1f), static_cast<double>(16777217.0f),
      INT32_MIN, INT32_MAX, static_cast<double>(INT32_MAX) + 0.5,
      std::ldexp(1.0, -20), std::ldexp(1.0, -21), std::ldexp(3.0, -21), std::ldexp(1.0, -100),
      std::ldexp(1.0, -101), std::ldexp(1.0, -1022), std::ldexp(0x1.fffffffffffffp0, -21),
      // 2^32 millionths ends the double route, and its neighbours and the
      // half millionths beside it sit on either side.
      4294.967296, std::nextafter(4294.967296, 0.0), std::nextafter(4294.967296, INFINITY),
      -4294.967296, 4294.9672955, 4294.9672965, -4294.9672965, 4294.9672945,
      std::nextafter(4294.9672955, 0.0), std::nextafter(4294.9672965, INFINITY),
      // 2^33 millionths, 2^52 millionths, where a double holds no half,
      // and 2^63 millionths, where rounding to a 64-bit integer ends.
      8589.934592, std::nextafter(8589.934592, 0.0), std::nextafter(8589.934592, INFINITY),
      -8589.9345925, 8589.9345915, std::ldexp(1.0, 52) / 1e6,
      std::nextafter(std::ldexp(1.0, 52) / 1e6, 0.0), std::ldexp(1.0, 63) / 1e6,
      std::nextafter(std::ldexp(1.0, 63) / 1e6, 0.0), -std::ldexp(1.0, 63) / 1e6,
  };
  // clang-format on
  for (double v : cases) expect_fixed_like_printf(v);
}

TEST(format_fixed, random_values_write_as_printf_writes_them) {
  std::mt19937_64 rng(0x9'f1'0a7'5eedULL);
  constexpr int per_kind = 700'000;
  for (int i = 0; i < per_kind && failures() < 40; ++i) {
    // Any double at all.
    expect_fixed_like_printf(std::bit_cast<double>(rng()));
    // Any float, widened as the echo widens it.
    expect_fixed_like_printf(
        static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(rng()))));
    // k * 2^-n: the odd multiples of 2^-7 are exact ties at six decimals,
    // and the neighbours of any such value sit right next to one.
    int n = static_cast<int>(rng() % 90);
    double v = std::ldexp(static_cast<double>(rng() >> (11 + rng() % 40)), -n);
    if (rng() % 2) v = -v;
    switch (rng() % 3) {
      case 0: break;
      case 1: v = std::nextafter(v, INFINITY); break;
      default: v = std::nextafter(v, -INFINITY); break;
    }
    expect_fixed_like_printf(v);
  }
}

TEST(format_fixed, scaled_values_write_as_printf_writes_them) {
  std::mt19937_64 rng(0x5ca1edULL);
  auto any_float = [&rng] { return std::bit_cast<float>(static_cast<uint32_t>(rng())); };
  // Plain values over plain bounds, as a run sees them.
  std::uniform_real_distribution<float> plain(-1000.0f, 1000.0f);
  for (int i = 0; i < 500'000 && failures() < 40; ++i) {
    expect_fixed_like_printf(scale_value(any_float(), any_float(), any_float()));
    float a = plain(rng), b = plain(rng);
    expect_fixed_like_printf(scale_value(plain(rng), a, b));
    expect_fixed_like_printf(scale_value(a, a, a));  // 0/0
  }
}

TEST(format_float_fixed, writes_floats_as_printf_writes_them) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // clang-format off
  const float cases[] = {
      0.0f, -0.0f, INFINITY, -INFINITY, nan, -nan, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN,
      -FLT_TRUE_MIN, 0.1f, -0.1f, 0.5f, 1.0f, 9.9999995e-7f, 4.9999997e-7f, 5.0000004e-7f,
      // Odd multiples of 2^-7 are exact ties at six decimals.
      0.0078125f, -0.0078125f, 0.0234375f, 0.9921875f, 1.0078125f, 8388607.5f,
      16777215.0f, 16777216.0f, 999999.94f, 9999999.0f, 1e9f, 999999940.0f,
      // The largest float below 2^32, then 2^32: the last on the short route, the first off it.
      4294967040.0f, 4294967296.0f, -4294967040.0f, -4294967296.0f, 1e10f, 1e38f,
  };
  // clang-format on
  for (float v : cases) expect_float_fixed_like_printf(v);
  std::mt19937_64 rng(0xf10a7ULL);
  for (int i = 0; i < 1'000'000 && failures() < 40; ++i) {
    expect_float_fixed_like_printf(std::bit_cast<float>(static_cast<uint32_t>(rng())));
    // Near a tie: an odd multiple of 2^-7 of up to 31 bits, or a neighbour.
    float tie = std::ldexp(static_cast<float>((rng() >> (40 + rng() % 24)) | 1), -7);
    expect_float_fixed_like_printf(tie);
    expect_float_fixed_like_printf(std::nextafter(tie, 0.0f));
    expect_float_fixed_like_printf(-std::nextafter(tie, INFINITY));
  }
}

TEST(format_float_fixed, writes_whole_numbers_and_hundredths_as_printf_writes_them) {
  // Whole numbers take a route of their own; hundredths, as inputs often
  // spell them, are mostly not whole. Both signs, up to past 10^6.
  for (int32_t k = 0; k <= 1 << 20 && failures() < 40; ++k) {
    expect_float_fixed_like_printf(static_cast<float>(k));
    expect_float_fixed_like_printf(-static_cast<float>(k));
    expect_float_fixed_like_printf(static_cast<float>(k) / 100.0f);
    expect_float_fixed_like_printf(-static_cast<float>(k) / 100.0f);
  }
}

TEST(format_fixed, writes_whole_numbers_and_millionths_as_printf_writes_them) {
  // Whole numbers and exact millionths near them: ".000000" is one store,
  // a value below one writes "0." as one store, and 1 and -1 are what
  // scaling to the bounds gives.
  for (int64_t k = 0; k <= 1 << 19 && failures() < 40; ++k) {
    double v = static_cast<double>(k);
    for (double d : {v, -v, v / 1e6, -v / 1e6, v + 1e-6, v - 1e-6, std::nextafter(v, 0.0),
                     std::nextafter(v, INFINITY)})
      expect_fixed_like_printf(d);
  }
}

// Runs a usual route, `format(out) -> end or nullptr`, at an `out` that
// holds a '-' already, as the loops call it: it writes what "%f" writes
// within `room` bytes, or nothing at all past that '-'. True if it declined.
template <typename Format>
bool expect_after_minus_like_printf(double value, const char* hex, size_t room, Format format) {
  char text[64];
  static_assert(sizeof text >= max_quick_float_fixed_length + guard_bytes);
  std::memset(text, guard, sizeof text);
  text[0] = '-';
  char* end = format(text);
  EXPECT_TRUE(guard_intact(text, room)) << hex << ": wrote past its room";
  if (end == nullptr) {
    EXPECT_TRUE(guard_intact(text + 1, 0)) << hex << ": declined, but wrote";
    return true;
  }
  std::string got(text, end);
  EXPECT_EQ(got, c_format("%f", value)) << hex;
  return false;
}

TEST(try_format_fixed_after_minus, writes_after_a_written_minus_as_printf_writes_them) {
  // clang-format off
  const double cases[] = {0.0,      -0.0,     0.5e-6,   1.5e-6,   -2.5e-6,    0.9999995, -0.9999995,
                          1.0,      -1.0,     9.9999995, 9.99999949, 10.0,     -4294.967295,
                          4294.9673, 1e300,   -INFINITY, std::numeric_limits<double>::quiet_NaN()};
  // clang-format on
  std::mt19937_64 rng(0xa1f7e5ULL);
  std::uniform_real_distribution<double> scaled(-12.0, 12.0);
  std::vector<double> values(std::begin(cases), std::end(cases));
  for (int i = 0; i < 300'000; ++i) values.push_back(scaled(rng));
  for (double v : values) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%a", v);
    expect_after_minus_like_printf(v, hex, max_quick_fixed_length,
                                   [v](char* out) { return try_format_fixed_after_minus(v, out); });
    if (failures() >= 20) break;
  }
}

TEST(try_format_float_fixed_after_minus, writes_after_a_written_minus_as_printf_writes_them) {
  const float cases[] = {
      0.0f,           -0.0f,         1.0f,    -0.0078125f, 999999.94f,
      -4294967040.0f, 4294967296.0f, FLT_MAX, -INFINITY,   std::numeric_limits<float>::quiet_NaN()};
  std::mt19937_64 rng(0xf1ea7ULL);
  std::vector<float> values(std::begin(cases), std::end(cases));
  for (int i = 0; i < 300'000; ++i)
    values.push_back(std::bit_cast<float>(static_cast<uint32_t>(rng())));
  for (float v : values) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%a", static_cast<double>(v));
    bool declined = expect_after_minus_like_printf(
        v, hex, max_quick_float_fixed_length,
        [v](char* out) { return try_format_float_fixed_after_minus(v, out); });
    // Every float below 2^32 takes the usual route.
    EXPECT_EQ(declined, !(std::fabs(v) < 0x1p32f)) << hex;
    if (failures() >= 20) break;
  }
}

TEST(write_units_below_ten, writes_every_thousandth_as_printf_writes_it) {
  // One table word for each thousandth below ten: every one of them, with
  // the last three decimals at both ends and in between.
  const uint32_t cases[] = {0, 1, 9, 10, 99, 100, 500, 998, 999};
  for (uint32_t t = 0; t < 10'000 && failures() < 20; ++t)
    for (uint32_t low : cases) {
      uint32_t r = t * 1000 + low;
      char text[16 + guard_bytes];
      std::memset(text, guard, sizeof text);
      char* end = write_units_below_ten(r, text);
      EXPECT_TRUE(guard_intact(text, 9)) << r << ": wrote past its room";
      EXPECT_EQ(std::string(text, end), c_format("%f", r / 1e6)) << r;
    }
}

TEST(rounded_to_integer, rounds_half_to_even_and_marks_what_does_not_fit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const struct {
    double y;
    int64_t want;
  } cases[] = {
      {0.0, 0}, {0.5, 0}, {std::nextafter(0.5, 1.0), 1}, {1.5, 2}, {2.5, 2}, {3.5, 4},
      {999999.5, 1000000}, {1000000.5, 1000000}, {std::ldexp(1.0, 32) - 0.5, INT64_C(1) << 32},
      {std::ldexp(1.0, 52) - 0.5, INT64_C(1) << 52},
      {std::ldexp(1.0, 52) - 1.5, (INT64_C(1) << 52) - 2},
      {std::ldexp(1.0, 52) + 1, (INT64_C(1) << 52) + 1},
      {std::nextafter(std::ldexp(1.0, 63), 0.0), INT64_MAX - 1023},
      {std::ldexp(1.0, 63), INT64_MIN},
      {DBL_MAX, INT64_MIN}, {INFINITY, INT64_MIN}, {nan, INT64_MIN},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(rounded_to_integer(c.y), c.want) << std::hexfloat << c.y;
    EXPECT_EQ(rounded_to_integer_portably(c.y), c.want) << "portably: " << std::hexfloat << c.y;
  }
}

TEST(format_int, writes_as_printf_writes_it) {
  for (int32_t v : {0, 1, -1, 9, 10, -10, 99, 100, 999999999, 1000000000, -1000000000, INT32_MAX,
                    INT32_MIN, INT32_MIN + 1, INT32_MAX - 1})
    expect_int_like_printf(v);
  // Every leading group of one to three digits, alone and before another.
  for (int32_t v = -100'000; v <= 100'000 && failures() < 40; ++v) expect_int_like_printf(v);
  std::mt19937_64 rng(0x1'47ULL);
  for (int i = 0; i < 1'000'000 && failures() < 40; ++i) {
    uint32_t bits = static_cast<uint32_t>(rng());
    expect_int_like_printf(static_cast<int32_t>(bits >> (rng() % 32)));
    expect_int_like_printf(static_cast<int32_t>(bits));
  }
}

}  // namespace

}  // namespace densescale
