// The conversion of scanned reals to float against exact arithmetic and
// against strtof: the table of powers of ten, every route of the decimal
// conversion (short tokens, long ones, midpoints, the range's ends) and the
// hex route, each read through the reader both with plenty of bytes after
// it and at the very end of its input.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "number_io/float_convert.h"
#include "number_io/hex_rounding.h"
#include "number_io/long_decimal_scan.h"
#include "number_io/number_reader.h"
#include "number_io/pow10_table.h"
#include "number_test_support.h"

namespace densescale {

namespace {

// A plain unsigned big integer, lowest 32-bit limb first, for checking the
// table with arithmetic of the test's own.
using big = std::vector<uint32_t>;

big times(big x, uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : x) {
    uint64_t t = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) x.push_back(static_cast<uint32_t>(carry));
  return x;
}

big shifted(big x, int bits) {
  for (; bits > 0; --bits) x = times(x, 2);
  return x;
}

big times_all(const big& a, const big& b) {
  big out(a.size() + b.size() + 1, 0);
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      uint64_t t = uint64_t{a[i]} * b[j] + out[i + j] + carry;
      out[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    for (size_t k = i + b.size(); carry != 0; ++k) {
      uint64_t t = uint64_t{out[k]} + carry;
      out[k] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  return out;
}

big plus_one(big x) {
  for (uint32_t& limb : x)
    if (++limb != 0) return x;
  x.push_back(1);
  return x;
}

// -1, 0 or 1 as `a` is less than, equal to or greater than `b`.
int compare_big(big a, big b) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  while (!b.empty() && b.back() == 0) b.pop_back();
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

big power_of_ten(int n) {
  big x{1};
  for (int i = 0; i < n; ++i) x = times(x, 10);
  return x;
}

// `n` copies of `c`.
std::string repeated(size_t n, char c) { return std::string(n, c); }

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out.append(part);
  return out;
}

TEST(pow10_table, holds_the_powers_of_ten_to_128_bits) {
  for (int q = pow10_min_exponent; q <= pow10_max_exponent; ++q) {
    const pow10_entry& p = pow10_table[static_cast<size_t>(q - pow10_min_exponent)];
    big t{static_cast<uint32_t>(p.low), static_cast<uint32_t>(p.low >> 32),
          static_cast<uint32_t>(p.high), static_cast<uint32_t>(p.high >> 32)};
    EXPECT_EQ(p.high >> 63, 1u) << "q = " << q;
    int b = p.binary_exponent;
    if (q >= 0) {
      // 10^q = T * 2^b exactly.
      EXPECT_EQ(compare_big(shifted(t, std::max(b, 0)), shifted(power_of_ten(q), std::max(-b, 0))),
                0)
          << "q = " << q;
    } else {
      // T = floor(2^-b / 10^-q).
      ASSERT_GT(-b, 0) << "q = " << q;
      big two_to_minus_b = shifted(big{1}, -b);
      EXPECT_LE(compare_big(times_all(t, power_of_ten(-q)), two_to_minus_b), 0) << "q = " << q;
      EXPECT_GT(compare_big(times_all(plus_one(t), power_of_ten(-q)), two_to_minus_b), 0)
          << "q = " << q;
    }
  }
}

// The ends of the float range and the edges inside it, each as strtof
// reads it.
TEST(float_convert, edges_of_the_range_read_as_strtof_reads_them) {
  // clang-format off
  const std::vector<std::string> cases = {
      // The largest float, the midpoint above it (which rounds to infinity)
      // and its neighbours one unit away in the last digit.
      "3.40282346638528859811704183484516925440e+38",
      "340282356779733661637539395458142568448", "340282356779733661637539395458142568447",
      "340282356779733661637539395458142568449", "3.4028235677973366e38", "3.4028235e38",
      "3.4028236e38", "1e39", "9999999999999999999e19", "1e38",
      // The least subnormal, half of it (which rounds to zero), and around.
      "1.40129846432481707092372958328991613128e-45", "7.0064923216240853546186479164495807e-46",
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46",
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015626e-46",
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015624e-46",
      "1e-46", "1e-45", "2e-45", "1.1754942e-38", "1.17549435e-38", "1.1754943508222875e-38",
      "9999999999999999999e-65", "1e-65", "0.0000000000000000000000000000000000000000000007",
      // Short tokens near the double route's margin, and the 2^24 edge.
      "16777216", "16777217", "16777217.0", "16777218", "16777219", "33554435", "0.1", "0.3",
      "1e-1", "1e22", "1e23", "123456789012345678", "1234567890123456789",
      "12345678901234567890", "18446744073709551615", "18446744073709551616",
      // Tokens of hundreds of digits, zeros and others.
      joined({"1", repeated(300, '0')}), joined({"0.", repeated(300, '0'), "1"}),
      joined({"1.", repeated(300, '9')}), joined({repeated(200, '9'), "e-200"}),
      joined({"0.", repeated(40, '0'), repeated(250, '7')}), joined({"1", repeated(400, '0'), "e-400"}),
      joined({repeated(150, '3'), "e-160"}),
      // Hex at the ends of the range, rounding and sticky digits.
      "0x1.fffffep127", "0x1.ffffffp127", "0x1.fffffefp127", "0x1p128", "0x1p-149", "0x1p-150",
      "0x1.000001p-150", "0x0.8p-149", "0x3p-151", "0x1.000001p0", "0x1.0000011p0",
      "0x1.0000010000000000000000001p0", "0x1.000003p0", "0xffffffffffffffffffffp-80",
      "0x.0000000000000000000000000000001p100", "0x123456789abcdef0123p-20",
      // Below the least normal float, where strtof lets the 25th significant
      // bit count for nothing.
      "0x1.400001p-148", "0x1.4000008p-148", "0x2.800001p-149", "0x1.000001p-127",
      "0x1.800001p-127", "0x1.0000010000000000001p-150", "0x1.fffffep-127", "0x1.ffffffp-127",
  };
  // clang-format on
  for (const std::string& text : cases) {
    expect_reads_as_strtof(text);
    expect_reads_as_strtof("-" + text);
  }
}

// round_by_top_word settles most products from their top word, and every
// product it settles rounds as the rungs after it round it (round_past_top_word,
// rungs 3 and 5): for random significands, for significands with many
// trailing zeros (values a float holds exactly, and ties), for the ones next
// to them, and over the whole range of exponents.
TEST(float_convert, the_top_word_route_agrees_with_the_later_rungs) {
  std::mt19937_64 rng(0x70b'3'0d1ULL);
  uint64_t quick = 0;
  auto expect_same = [](uint64_t w, int q) {
    float_rounding top = round_by_top_word(w, q);
    if (top.decided) {
      EXPECT_EQ(top.bits, round_past_top_word(w, q)) << w << "e" << q;
    }
  };
  for (int i = 0; i < 400'000 && !HasFailure(); ++i) {
    int q = pow10_min_exponent +
            static_cast<int>(rng() % (pow10_max_exponent - pow10_min_exponent + 1));
    uint64_t w = rng() >> (rng() % 64);
    if (w == 0) w = 1;
    if (i % 4 == 1) w = (w | 1) << (rng() % 40);            // trailing zeros
    if (i % 4 == 2) q = static_cast<int>(rng() % 90) - 60;  // mostly normal floats
    for (uint64_t v : {w, w + 1, w - 1})
      if (v != 0) expect_same(v, q);
    quick += round_by_top_word(w, q).decided;
  }
  // Floats and the midpoints between them, as integers times 10^0 and times
  // powers of ten that leave them integers.
  for (int i = 0; i < 100'000 && !HasFailure(); ++i) {
    uint64_t odd = (rng() >> 39) | 1;  // under 2^25
    int shift = static_cast<int>(rng() % 39);
    uint64_t w = odd << shift;
    for (int q : {0, 1, -1, 5, -5, 19})
      for (uint64_t v : {w, w + 1, w - 1}) expect_same(v, q);
  }
  EXPECT_GT(quick, 0u);
}

// Whether the ladder takes the decimal token `text` to its exact rung,
// round_exactly: a token of more than 19 digits that round_by_both_ends
// leaves undecided, or one of at most 19 with a normal float that neither
// the double multiply nor the top word decides (the full product decides
// most of those too: this counts them all). The top word leaves every
// subnormal to the full product, which decides all but those within 2^-64
// of a midpoint: those are not counted.
bool reaches_exact_rung(const std::string& text) {
  std::string padded = text + std::string(64, ' ');
  float_token t;
  if (scan_long_decimal(t, padded.data(), padded.data() + padded.size()) == nullptr) {
    ADD_FAILURE() << text << ": no decimal token";
    return false;
  }
  if (t.significand == 0 || t.exponent < pow10_min_exponent || t.exponent > pow10_max_exponent)
    return false;
  if (t.sticky) return !round_by_both_ends(t).decided;
  float f;
  if (round_by_double_multiply(false, t.significand, t.exponent, f)) return false;
  int q = static_cast<int>(t.exponent);
  return !round_by_top_word(t.significand, q).decided &&
         round_past_top_word(t.significand, q) >= 0x800000;
}

// Random tokens of 17 to 25 significant digits, as data files hold them:
// each reads as strtof reads it, and almost none needs the exact rung.
TEST(float_convert, long_random_tokens_rarely_need_the_exact_rung) {
  std::mt19937_64 rng(0x17'25'd161'75ULL);
  constexpr int count = 100'000;
  int exact = 0;
  for (int i = 0; i < count && !HasFailure(); ++i) {
    int digits = 17 + static_cast<int>(rng() % 9);
    std::string text(1, static_cast<char>('1' + rng() % 9));
    text += '.';
    for (int k = 1; k < digits; ++k) text += static_cast<char>('0' + rng() % 10);
    text += "e" + std::to_string(static_cast<int>(rng() % 84) - 45);
    expect_reads_as_strtof(text);
    exact += reaches_exact_rung(text);
  }
  EXPECT_LT(exact, count / 10'000);
}

// Exact midpoints between neighbouring floats, the values one unit away in
// their last digit, and the midpoints cut short or carried on.
TEST(float_convert, midpoints_and_their_neighbours_read_as_strtof_reads_them) {
  std::mt19937_64 rng(0x3dd'7015ULL);
  int exact_rungs = 0;
  for (int i = 0; i < 4'000 && !HasFailure(); ++i) {
    float f;
    do {
      // Half of them subnormal or near the least normal.
      uint32_t bits = static_cast<uint32_t>(rng());
      if (i % 2 == 0) bits &= 0x80ffffff;
      f = std::bit_cast<float>(bits);
    } while (!std::isfinite(f));
    std::string exact = exact_decimal(midpoint_above(std::fabs(f)));
    for (const std::string& text :
         {exact, last_digit_moved(exact, 1), last_digit_moved(exact, -1),
          exact.substr(0, exact.find('e')) + std::string(200, '0') + "1" +
              exact.substr(exact.find('e')),
          exact.substr(0, std::min<size_t>(21, exact.find('e'))) + exact.substr(exact.find('e'))}) {
      expect_reads_as_strtof(text);
      exact_rungs += reaches_exact_rung(text);
    }
  }
  // The midpoints with more than 19 digits need it.
  EXPECT_GT(exact_rungs, 0);
}

// Midpoints cut short, and each cut moved one unit up or down in its last
// digit. Cut to 1 to 19 significant digits: values close to a midpoint that
// the double route takes or hands on, over exponents from -38 to +38, past
// the ends of its range of powers, and at the ends of the float range. Cut
// after every digit count from 20 on: tails of every length, so that the
// exact comparison takes the tail in groups of sixteen ending anywhere and
// its integers grow across every limb.
TEST(float_convert, midpoints_cut_short_read_as_strtof_reads_them) {
  struct {
    const char* name;
    uint64_t seed;
    int floats;
    int period;        // of the draws, which ...
    int near_largest;  // ... near the largest float at this place (-1: none)
    int near_least;    // ... subnormal or near the least normal at this one
    size_t first_cut;  // bytes kept of "d.ddd...", the first digit and the point
    size_t last_cut;   // included; 0: every digit
  } cases[] = {
      // 2 bytes are the first digit and the point, 20 hold 19 digits.
      {"1 to 19 digits", 0x5'40b7'c075ULL, 6'000, 5, 0, 1, 1, 20},
      // 21 bytes are the first digit, the point and 19 more.
      {"20 digits and more", 0x51d'4e7aULL, 300, 3, -1, 0, 21, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 rng(c.seed);
    for (int i = 0; i < c.floats && !HasFailure(); ++i) {
      float f;
      do {
        uint32_t bits = static_cast<uint32_t>(rng());
        if (i % c.period == c.near_largest) bits |= 0x7f000000;
        if (i % c.period == c.near_least) bits &= 0x80ffffff;
        f = std::bit_cast<float>(bits);
      } while (!std::isfinite(f));
      std::string exact = exact_decimal(midpoint_above(std::fabs(f)));
      size_t e = exact.find('e');
      size_t last = c.last_cut == 0 ? e : std::min(c.last_cut, e);
      for (size_t cut = c.first_cut; cut <= last && !HasFailure(); ++cut) {
        if (cut == 2) continue;  // a point with no digit after it is what cut 1 reads
        std::string text = exact.substr(0, cut) + exact.substr(e);
        expect_reads_as_strtof(text);
        expect_reads_as_strtof(last_digit_moved(text, 1));
        expect_reads_as_strtof(last_digit_moved(text, -1));
      }
    }
  }
}

// Hex tokens of every length from 1 to 40 digits, the point anywhere, and
// binary exponents across the float range and past both ends.
TEST(float_convert, hex_tokens_read_as_strtof_reads_them) {
  std::mt19937_64 rng(0x4e8'f10a7ULL);
  const char* digits = "0123456789abcdefABCDEF";
  for (int i = 0; i < 40'000 && !HasFailure(); ++i) {
    int length = 1 + i % 40;
    std::string mantissa;
    for (int k = 0; k < length; ++k) mantissa += digits[rng() % 22];
    // Runs of zeros or of fs, where rounding is closest to a tie.
    if (rng() % 3 == 0)
      for (int k = 1 + static_cast<int>(rng() % 8); k < length; ++k)
        mantissa[k] = rng() % 2 ? '0' : 'f';
    size_t point = rng() % (mantissa.size() + 1);
    std::string text = "0x" + mantissa.substr(0, point) + "." + mantissa.substr(point);
    // The value is about 16^point * 2^p: aim it anywhere from below the
    // least subnormal to past the largest float.
    int target = static_cast<int>(rng() % 310) - 170;
    text += "p" + std::to_string(target - 4 * static_cast<int>(point));
    expect_reads_as_strtof(text);
  }
}

// Expects `got`, a rounding of the value that `text` spells, to have the
// bits strtof gives `text`.
void expect_rounded_as_strtof(const char* text, float got) {
  float want = std::strtof(text, nullptr);
  EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
      << text << ": " << hexfloat(got) << ", strtof " << hexfloat(want);
}

// round_binary against strtof on the same value written "0x<m>p<e>":
// significands of every bit length up to 63, many ending in a tie or just
// off one, at exponents that put the result anywhere from below the least
// subnormal, across the edge of the normal range, to past the largest
// float and out to the ends of the exponents it takes.
TEST(float_convert, round_binary_rounds_as_strtof_does) {
  std::mt19937_64 rng(0xb1'4a'21e5ULL);
  struct {
    int low, high;  // where the value's top bit lands
  } ranges[] = {{-152, -148}, {-128, -124}, {-30, 30}, {125, 129}, {-260, 260}, {-1100, 1100}};
  for (int i = 0; i < 200'000 && !HasFailure(); ++i) {
    int bits = 1 + static_cast<int>(rng() % 63);
    uint64_t m = (rng() >> (64 - bits)) | uint64_t{1} << (bits - 1);
    if (bits > 26 && i % 3 == 0) {
      // The bits below the 25th: a half, a half and a little, or a little less.
      uint64_t half = uint64_t{1} << (bits - 26);
      m = (m & ~(2 * half - 1)) | (i % 2 ? half : half - 1) | (i % 5 == 0 ? 1 : 0);
    }
    const auto& r = ranges[i % 6];
    int64_t top = r.low + static_cast<int64_t>(rng() % static_cast<uint64_t>(r.high - r.low + 1));
    int64_t e = std::clamp<int64_t>(top - (bits - 1), -1023, 1023);
    char text[64];
    std::snprintf(text, sizeof text, "0x%llxp%lld", static_cast<unsigned long long>(m),
                  static_cast<long long>(e));
    expect_rounded_as_strtof(text, std::bit_cast<float>(round_binary(m, e, false)));
  }
}

// round_one_point_inline against strtof on "0x1.<f>p<e>": fractions near a
// tie, at one and at every 23-bit boundary, and random ones, at exponents
// about each end of the normal range, in it and far past both ends.
TEST(float_convert, round_one_point_inline_rounds_as_strtof_does) {
  std::mt19937_64 rng(0x1f'0a'7e57ULL);
  struct {
    int64_t low, high;  // the exponents
  } ranges[] = {{-152, -124}, {125, 129}, {-30, 30}, {-1023, 1023}};
  const uint64_t tails[] = {0x100, 0xff, 0x101, 0x1ff, 0x0, 0x1};
  for (int i = 0; i < 200'000 && !HasFailure(); ++i) {
    uint64_t f = rng() & 0xffffffff;
    if (i % 2 == 0) f = (f & ~uint64_t{0x1ff}) | tails[(i / 2) % 6];
    if (i % 7 == 0) f |= 0xfffffe00;  // a carry into the exponent
    const auto& r = ranges[i % 4];
    int64_t e = r.low + static_cast<int64_t>(rng() % static_cast<uint64_t>(r.high - r.low + 1));
    char text[64];
    std::snprintf(text, sizeof text, "0x1.%08llxp%lld", static_cast<unsigned long long>(f),
                  static_cast<long long>(e));
    expect_rounded_as_strtof(text, round_one_point_inline(f, e));
  }
}

}  // namespace

}  // namespace densescale
