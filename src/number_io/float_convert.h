// Rounding a scanned real to single precision, as strtof rounds it: to
// nearest, ties to even, with subnormals, overflow to infinity and strtof's
// signs of zeros and NaNs.
//
// A decimal token goes down one ladder of routes, convert_decimal, each
// rung dearer and rarer than the one before, each either proving its float
// or handing the token on:
//
//   1. round_by_double_multiply: at most 19 digits and 10^-37 to 10^38, one
//      double multiply, when the product is clearly off every midpoint;
//   2. round_by_top_word: the top word of the 64 x 128-bit product with the
//      power of ten, when it alone places the round bit and what lies below;
//   3. round_by_full_product (float_convert.cc): the whole 192-bit product,
//      which decides all but values within 2^-64 of the product under a
//      midpoint;
//   4. round_by_both_ends: a token of more than 19 digits, from its first 19
//      (w) and from w plus one unit in the 19th, when both round alike;
//   5. round_exactly: the token against the midpoint it lies closest to,
//      exactly, through its binary fraction or as big integers.
//
// Where the nearest float is subnormal, strtof departs from rounding to
// nearest at a few points of more than 19 digits (round_binary tells which):
// after rungs 4 and 5, round_as_strtof_decimal gives its bits there.
//
// The order is the order of cost: rung 1 takes nearly every token that data
// files hold, and each later one only what the one before cannot tell. Rungs
// 1 and 2 are inline on the path of every value; the rest are out of line.
// Rungs 1 to 3 need the token to be
// w * 10^q exactly, a mantissa of at most 19 significant digits; a longer one
// starts at rung 4. So convert_decimal calls round_by_double_multiply and
// round_by_top_word inline, then out of line either round_past_top_word
// (rungs 3 and 5) or, for a longer token, round_long_token (rungs 4 and 5,
// then round_as_strtof_decimal). Hex tokens round straight from their bits
// (hex_rounding.h).
//
// What the scans rely on in the values, numbered on from the grammar's facts
// at the head of float_grammar.h and cited the same way, as "fact N". A
// change to the conversion that breaks one must change the scans citing it.
//
//  10. A hex token whose mantissa digits are all zero is zero, with the
//      token's sign, whatever its exponent: convert_plain gives it before
//      any rounding.
//  11. A hex token whose mantissa, its exponent left out, lies between
//      2^-64 and 2^64 is infinity for a written exponent above 990 and zero
//      for one below -990 (2^926 is past the largest float, 2^-926 below
//      half the least subnormal): such an exponent may be clamped to 990 or
//      -990, which keeps the binary exponent within round_one_point_inline's
//      range.
//  12. A decimal token's float is decided by its first 19 significant
//      digits, the next max_tail_digits (95) and whether any digit after
//      those is nonzero, a sticky bit (float_token.h proves it): a scan
//      keeps just these, in a float_token, and drops every later digit once
//      it has set the sticky bit.
#ifndef DENSESCALE_NUMBER_IO_FLOAT_CONVERT_H_
#define DENSESCALE_NUMBER_IO_FLOAT_CONVERT_H_

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "number_io/contract.h"
#include "number_io/float_token.h"
#include "number_io/hex_rounding.h"
#include "number_io/pow10_table.h"

namespace densescale {

// Exponents the double route takes: a value it takes is zero or at least
// 10^-37, a normal float, and a double's range is far wider.
constexpr int double_multiply_min_exponent = -37;
constexpr int double_multiply_max_exponent = 38;

// The doubles nearest to 10^-37 through 10^38, exact from 10^0 to 10^22.
// clang-format off
inline constexpr double nearest_pow10[] = {
    1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28,
    1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18,
    1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
    1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,
    1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
    1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
    1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32,
    1e33, 1e34, 1e35, 1e36, 1e37, 1e38};
// clang-format on

// Rung 1. Sets `out` to the float nearest to (-1)^negative * mantissa *
// 10^exponent when one double multiply gives it exactly; returns false when
// it cannot tell.
//
// The mantissa converted to double, the nearest double to 10^exponent and
// their rounded product each err by at most 2^-53 of their value (the first
// not at all below 2^53), so the product is within three units in its last
// place of the exact value, and surely within four. Rounding it to float
// gives what rounding the exact value gives unless a point halfway between
// two floats lies within those four units; those few go to the next rung.
// The float is normal (see double_multiply_min_exponent), so its round bit is
// 29 bits above the double's last one. One multiply, not a divide.
[[gnu::always_inline]] inline bool round_by_double_multiply(bool negative, uint64_t mantissa,
                                                            int64_t exponent, float& out) {
  if (exponent < double_multiply_min_exponent || exponent > double_multiply_max_exponent)
    return false;
  double r = static_cast<double>(mantissa) * nearest_pow10[exponent - double_multiply_min_exponent];
  // Doubles have 29 more fraction bits than floats; a halfway double has
  // exactly the top one of those set.
  uint64_t low = std::bit_cast<uint64_t>(r) & ((uint64_t{1} << 29) - 1);
  if (low - ((uint64_t{1} << 28) - 4) <= 8) return false;
  float f = static_cast<float>(r);
  out = negative ? -f : f;
  return true;
}

// The bits of a positive float, and whether they are the nearest float to
// the value converted or only the one just below it, the exact rung to tell.
struct float_rounding {
  uint32_t bits;
  bool decided;
};

// The product that rungs 2 to 4 read, for w * 10^q with 1 <= w < 2^64 and q
// in the range of pow10_table, laid out once for all of them.
//
// The table gives 10^q = (T + d) * 2^b with 0 <= d < 1, and d = 0 for q >= 0.
// Shifting w left by z to m, with its top bit set, the 192-bit product
// P = m * T approximates X = m * 10^q * 2^-b, X lying in [P, P + m) and so in
// [P, P + 2^64), and the value w * 10^q is X * 2^scale, scale = b - z.
// P lies in [2^190, 2^192); its top bit places the value's binade, which
// gives the place of the last significand bit, 23 bits down or at 2^-149
// for subnormals, and the round bit just below it, at bit k of P's top word
// (bit k + 128 of P).
struct decimal_product {
  const pow10_entry* row;  // T and b
  uint64_t m;              // w << z
  int z;                   // the leading zeros of w
  int scale;               // b - z

  [[gnu::always_inline]] decimal_product(uint64_t w, int q)
      : row(entry(w, q)),
        m(w << std::countl_zero(w)),
        z(std::countl_zero(w)),
        scale(row->binary_exponent - z) {}

  // The table's row for 10^q, for w * 10^q with w >= 1 and q in the
  // table's range.
  [[gnu::always_inline]] static const pow10_entry* entry(uint64_t w, int q) {
    DENSESCALE_ASSERT(w >= 1 && q >= pow10_min_exponent && q <= pow10_max_exponent);
    return &pow10_table[static_cast<size_t>(q - pow10_min_exponent)];
  }
  // The top word of m * high(T): P's top word less zero or one.
  [[gnu::always_inline]] uint64_t top_word() const {
    return static_cast<uint64_t>((uint128{m} * row->high) >> 64);
  }
  // The binade of the value, 2^binade <= value < 2^(binade + 1) as far as
  // `top`, P's top word or close under it, tells.
  [[gnu::always_inline]] int binade(uint64_t top) const {
    return 190 + static_cast<int>(top >> 63) + scale;
  }
  // The place of the value's last significand bit, as a power of two.
  static int ulp(int binade) { return std::max(binade - 23, -149); }
  // The round bit's place in P's top word for that last bit: 38 to 64 for
  // binades from -151 to 127.
  int round_bit(int ulp) const { return ulp - 1 - scale - 128; }
  // The bits of the float whose last significand bit is at 2^ulp and whose
  // significand, without the implicit bit, shifted in from above, is the
  // part of `top` over its round bit `k` (below 63).
  static uint32_t bits_above(uint64_t top, int k, int ulp) {
    return static_cast<uint32_t>(top >> (k + 1)) + (static_cast<uint32_t>(ulp + 149) << 23);
  }
};

// Rung 2: rung 3's result from the top word H of m * high(T) alone, which
// saves the product with T's low word; undecided where that cannot tell,
// for rung 3 to decide. With m * high(T) = H * 2^64 + L and T's low word
// t0, X - H * 2^128 < L * 2^64 + m * t0 + 2^64 <= (2^64 - 1) * 2^64 +
// (2^64 - 1)^2 + 2^64 < 2^129: X's bits from 128 up, as P's top word p2,
// are H or H + 1, never more. When the bits of H below its round bit
// are at most their all-ones value less one, adding one carries into
// neither the round bit nor the bits above it, the top bit included, so H
// places the binade, the round bit and the significand as p2 and X do, and
// X's bits below the round bit are at least H's. A clear round bit rounds
// down; a set one with some of H's bits below it set rounds up. Those are
// the cases rung 3 decides so too; it takes any other, and subnormals and
// overflows. A normal float has its round bit at k = 38 or 39 of p2, as its
// top bit is 62 or 63; H shifted so that its top bit is 63 has it at 39,
// the bits below it doubled when k = 38. The test asks those bits to be
// below their all-ones value less four: at most the all-ones value less two
// before the doubling for k = 38, less four for k = 39, a margin of one or
// more beyond the one that is needed. So "at most" for "below" (<= for <)
// changes no result, only which tokens rung 3 takes. This runs for every
// value that rung 1 leaves: bench/compare.sh counts its instructions.
[[gnu::always_inline]] inline float_rounding round_by_top_word(uint64_t w, int q) {
  decimal_product product(w, q);
  uint64_t h = product.top_word();
  int binade = product.binade(h);
  h <<= 1 - (h >> 63);
  uint64_t below = h << 25;  // the bits under the round bit, at the top
  uint64_t round = (h >> 39) & 1;
  bool normal = static_cast<unsigned>(binade + 126) < 254;  // -126 <= binade <= 127
  if (normal && below < ~uint64_t{0} << 27 && (round == 0 || below != 0)) {
    uint32_t bits = static_cast<uint32_t>(h >> 40) + (static_cast<uint32_t>(binade + 126) << 23) +
                    static_cast<uint32_t>(round);
    return {bits, true};
  }
  return {0, false};
}

// Rung 4, out of line: the nearest float to a decimal token with a nonzero
// significand w and a sticky tail, from w and w + 1; undecided, with the
// float just below the token, where those round apart.
float_rounding round_by_both_ends(const float_token& t);

// Rung 5, out of line: the nearest float to the decimal token `t`, given
// `low`, a finite float at or below it whose successor lies above it.
uint32_t round_exactly(const float_token& t, uint32_t low);

// The bits strtof gives for the long decimal token `t`, whose nearest float
// has the bits `nearest`: those, but for the three-quarter points of the top
// subnormal binade that round_binary's comment describes. Only a token of
// more than 19 digits can be such a point.
uint32_t round_as_strtof_decimal(const float_token& t, uint32_t nearest);

// Rungs 3 and 5 for w * 10^q exactly, w > 0, in one call out of line.
uint32_t round_past_top_word(uint64_t w, int q);

// Rungs 4 and 5 for a token of more than 19 digits, in one call out of
// line, and then strtof's departures (round_as_strtof_decimal).
uint32_t round_long_token(const float_token& t);

// The ladder: the float strtof gives for (-1)^negative * w * 10^q, or,
// with `long_token`, for the token of more than 19 digits whose first 19
// are w. Its rungs are tried in the order the head of this file gives, the
// first two inline. Inline: it runs for every decimal value read.
[[gnu::always_inline]] inline float convert_decimal(bool negative, uint64_t w, int64_t q,
                                                    const float_token* long_token) {
  float f;
  if (long_token == nullptr && round_by_double_multiply(negative, w, q, f)) return f;
  uint32_t bits;
  if (w == 0 || q < pow10_min_exponent) {
    bits = 0;
  } else if (q > pow10_max_exponent) {
    bits = infinity_bits;
  } else if (long_token != nullptr) {
    bits = round_long_token(*long_token);
  } else if (float_rounding r = round_by_top_word(w, static_cast<int>(q)); r.decided) {
    bits = r.bits;
  } else {
    bits = round_past_top_word(w, static_cast<int>(q));
  }
  f = std::bit_cast<float>(bits);
  return negative ? -f : f;
}

// The float nearest to `token`.
float convert_token(const float_token& token);

// The float nearest to a token with no digits past its significand: the
// fields of a plain_float_token, or of a float_token with nothing sticky.
// Inline: decimals go down the ladder from its first rung.
[[gnu::always_inline]] inline float convert_plain(float_form kind, bool negative,
                                                  uint64_t significand, int64_t exponent) {
  if (kind == float_form::decimal) return convert_decimal(negative, significand, exponent, nullptr);
  float f;
  if (kind == float_form::hex)
    f = significand == 0 ? 0.0f : std::bit_cast<float>(round_binary(significand, exponent, false));
  else
    f = kind == float_form::nan ? std::numeric_limits<float>::quiet_NaN()
                                : std::numeric_limits<float>::infinity();
  return negative ? -f : f;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_FLOAT_CONVERT_H_
