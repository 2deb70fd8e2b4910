#include "number_io/float_convert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "number_io/contract.h"
#include "number_io/digit_words.h"
#include "number_io/pow10_table.h"

namespace densescale {

namespace {

// An unsigned integer of up to `capacity` 64-bit limbs, lowest first: just
// what the comparison of a token with a midpoint needs. The bound is proved
// where it is used.
class big_integer {
 public:
  static constexpr int capacity = 12;

  // 5^n for n from 0 to 26.
  static constexpr auto pow5_below_27 = [] {
    std::array<uint64_t, 27> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
  }();

  explicit big_integer(uint64_t v) {
    limb_[0] = v;
    size_ = v != 0 ? 1 : 0;
  }

  // *this = *this * factor + addend. No carry is lost: x below 2^128 since
  // limb * factor + carry <= (2^64 - 1)^2 + 2^64 - 1 < 2^128.
  void multiply_add(uint64_t factor, uint64_t addend) {
    uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      uint128 x = uint128{limb_[i]} * factor + carry;
      limb_[i] = static_cast<uint64_t>(x);
      carry = static_cast<uint64_t>(x >> 64);
    }
    DENSESCALE_ASSERT(carry == 0 || size_ < capacity);
    if (carry != 0 && size_ < capacity) limb_[size_++] = carry;
  }

  void multiply_by_pow5(int64_t n) {
    constexpr uint64_t five_to_27 = 7450580596923828125;  // below 2^63
    for (; n >= 27; n -= 27) multiply_add(five_to_27, 0);
    if (n > 0) multiply_add(pow5_below_27[n], 0);
  }

  // The caller's bound keeps the result within the capacity; a larger one
  // would be cut to it rather than written past the end.
  void shift_left(int64_t n) {
    if (size_ == 0) return;
    DENSESCALE_ASSERT(n >= 0 && size_ + n / 64 + 1 <= capacity);
    int words = static_cast<int>(std::min<int64_t>(n / 64, capacity - 1 - size_));
    int bits = static_cast<int>(n % 64);
    limb_[size_ + words] = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      uint128 wide = uint128{limb_[i]} << bits;
      limb_[i + words + 1] |= static_cast<uint64_t>(wide >> 64);
      limb_[i + words] = static_cast<uint64_t>(wide);
    }
    for (int i = 0; i < words; ++i) limb_[i] = 0;
    size_ += words + 1;
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  friend int compare(const big_integer& a, const big_integer& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i)
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    return 0;
  }

 private:
  // Limbs from size_ on are never read before they are written.
  uint64_t limb_[capacity];
  int size_ = 0;
};

// The kept digits of a decimal token, significand and tail, as one integer,
// taking the tail sixteen digits at a time: 10^16 and a value below it fit
// one limb. Each word read starts before t.ntail, so it lies within the room
// past the digits.
big_integer kept_digits(const float_token& t) {
  big_integer d(t.significand);
  for (int i = 0; i < t.ntail; i += 16) {
    int n = std::min(8, t.ntail - i);
    uint64_t value = digits_value(load_digit_word(t.tail + i), n);
    uint64_t factor = digit_word_pow10[n];
    int more = std::min(8, t.ntail - i - 8);
    if (more > 0) {
      value = value * digit_word_pow10[more] + digits_value(load_digit_word(t.tail + i + 8), more);
      factor *= digit_word_pow10[more];
    }
    d.multiply_add(factor, value);
  }
  return d;
}

// 5^n modulo 2^128, for n from 0 to 64.
constexpr auto pow5_mod_2_128 = [] {
  std::array<uint128, 65> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// The sign of f - g, f being the tail of `t` as a fraction 0.d1 d2 d3...
// (and more if `tail_sticky`) and g = `fraction` / 2^128, eight digits at a
// time: g times 10^8 puts its next eight digits in the word above it. A
// `fraction` with its low 64 bits clear has at most 64 digits, fewer than
// the tail keeps, so the loop ends once both have no more digits to give.
int compare_tail_with_fraction(const float_token& t, uint128 fraction) {
  for (int i = 0; i < t.ntail || fraction != 0; i += 8) {
    int n = std::clamp(t.ntail - i, 0, 8);
    uint64_t mine =
        n == 0 ? 0 : digits_value(load_digit_word(t.tail + i), n) * digit_word_pow10[8 - n];
    uint128 low = uint128{static_cast<uint64_t>(fraction)} * digit_word_pow10[8];
    uint128 high = (fraction >> 64) * digit_word_pow10[8] + (low >> 64);
    auto theirs = static_cast<uint64_t>(high >> 64);
    fraction = high << 64 | static_cast<uint64_t>(low);
    if (mine != theirs) return mine < theirs ? -1 : 1;
  }
  return t.tail_sticky ? 1 : 0;
}

// The value of the tail of `t`, when it has at most 19 digits. Each word
// read starts before t.ntail, within the room past the digits.
uint64_t tail_value(const float_token& t) {
  uint64_t value = 0;
  for (int i = 0; i < t.ntail; i += 8) {
    int n = std::min(8, t.ntail - i);
    value = value * digit_word_pow10[n] + digits_value(load_digit_word(t.tail + i), n);
  }
  return value;
}

// The sign of token - m as compare_with_midpoint has it, or 2 when this
// route cannot tell: for m = odd * 2^j within one float of the token, which
// is (w + f) * 10^q with 0 <= f < 1, q < 0.
//
// m / 10^q = odd * 5^-q / 2^s, s = q - j. Its whole part is w or w + 1 when
// m lies between w * 10^q and (w + 1) * 10^q; then the token lies below m
// if it is w + 1, since f < 1, and otherwise the fraction decides. Modulo
// 2^128 the product keeps the fraction's s bits and the whole part's low
// 64 bits for s <= 64; those bits can match w or w + 1 by chance only if m
// were far from the token. Most tokens close to midpoints have a short
// fraction: it is about 2.3 * -q - 35 bits for a 19-digit w.
int compare_by_fraction(const float_token& t, uint64_t odd, int64_t j) {
  int64_t q = t.exponent, s = t.exponent - j;
  if (q >= 0 || q < -64 || s > 64 || s < -63) return 2;
  uint128 x = pow5_mod_2_128[static_cast<size_t>(-q)] * odd;
  uint64_t whole = s <= 0 ? static_cast<uint64_t>(x) << -s : static_cast<uint64_t>(x >> s);
  // A whole part a few units above w lies past the token too.
  if (whole - t.significand - 1 < 16) return -1;
  if (whole != t.significand) return 2;
  // m = w * 10^q: the token lies above it if any digit after w is nonzero.
  if (s <= 0) return t.sticky ? 1 : 0;
  uint64_t fraction = static_cast<uint64_t>(x) & (~uint64_t{0} >> (64 - s));
  if (t.ntail > max_significand_digits || t.tail_sticky)
    return compare_tail_with_fraction(t, uint128{fraction} << (128 - s));
  // Mostly: the tail's n digits D, below 10^19, against fraction / 2^s, as
  // D * 2^s against fraction * 10^n, each below 2^128.
  uint128 mine = uint128{tail_value(t)} << s;
  uint128 theirs = uint128{fraction} * pow10_u64[static_cast<size_t>(t.ntail)];
  return mine < theirs ? -1 : mine > theirs ? 1 : 0;
}

// The sign of token - m, for the decimal token `t` and m = odd * 2^j.
//
// The token is D * 10^e plus, with `tail_sticky`, less than 10^e more, D
// being the kept digits. With both sides times 5^-e (or 10^e times 2^-j),
// the comparison is between integers: D * 5^max(e,0) against odd *
// 5^max(-e,0), one of them shifted by the difference of the powers of two.
// The caller's m lies within one float of the token, so both sides end up
// of about the size of D * 2^(something small): D has at most 114 digits
// (379 bits), 5^-e at most 5^160 (372 bits) with odd below 2^26, well
// inside 12 limbs of 64 bits (768 bits). When D * 10^e equals m, a sticky
// tail lies above it; when it is below, it is below by at least 10^e, since
// m, of at most 113 significant digits (see max_tail_digits), or 114 for
// the points round_as_strtof_decimal asks about, is a multiple of 10^e, so
// the tail cannot lift it past m. (A sticky tail means 114 kept digits;
// when D * 10^e < m, m's first digit is no lower than D's, so its 114th,
// or its last if it has fewer, is no lower than D's last.)
[[gnu::noinline]] int compare_as_integers(const float_token& t, uint64_t odd, int64_t j) {
  big_integer lhs = kept_digits(t);
  big_integer rhs(odd);
  int64_t e = t.exponent - t.ntail;
  if (e >= 0)
    lhs.multiply_by_pow5(e);
  else
    rhs.multiply_by_pow5(-e);
  int64_t shift = j - e;
  if (shift > 0)
    rhs.shift_left(shift);
  else
    lhs.shift_left(-shift);
  int c = compare(lhs, rhs);
  return c != 0 ? c : t.tail_sticky ? 1 : 0;
}

// compare_as_integers after the cheaper route where that can tell: without
// it bench/compare.sh's midpoints ran 27% more instructions.
int compare_with_midpoint(const float_token& t, uint64_t odd, int64_t j) {
  DENSESCALE_ASSERT(odd % 2 == 1);
  int quick = compare_by_fraction(t, odd, j);
  return quick != 2 ? quick : compare_as_integers(t, odd, j);
}

// Rung 3: the nearest float to w * 10^q from the whole product. Inline in
// the conversions of this file.
//
// Call the bits of P from 64 to k + 127 the field. Unless the field is all
// ones, X's significand and round bit are P's, since X - P < 2^64 cannot
// carry into them. Then a clear round bit rounds down; a set one rounds up
// unless the rest of X below it is zero, which needs P's rest to be zero and
// X = P, d = 0: the tie, which goes to the even significand. When the field
// is all ones, a set round bit rounds up whether or not X carries into it; a
// clear one leaves X close under a midpoint, maybe at or past it: undecided,
// and P's significand is the float just below the value either way.
[[gnu::always_inline]] inline float_rounding round_by_full_product(uint64_t w, int q) {
  decimal_product product(w, q);
  uint128 high = uint128{product.m} * product.row->high;
  uint128 low = uint128{product.m} * product.row->low;
  uint128 middle = uint128{static_cast<uint64_t>(high)} + (low >> 64);
  uint64_t p2 = static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(middle >> 64);
  uint64_t p1 = static_cast<uint64_t>(middle);
  uint64_t p0 = static_cast<uint64_t>(low);
  int binade = product.binade(p2);
  if (binade >= 128) return {infinity_bits, true};
  // Below 2^-151 even with the error: under half the least subnormal.
  if (binade < -151) return {0, true};
  int ulp = decimal_product::ulp(binade);
  int k = product.round_bit(ulp);
  uint32_t bits =
      k >= 63 ? static_cast<uint32_t>(ulp + 149) << 23 : decimal_product::bits_above(p2, k, ulp);
  uint64_t round = k == 64 ? 0 : (p2 >> k) & 1;
  uint64_t below_mask = k == 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
  uint64_t below = p2 & below_mask;
  if (below == below_mask && p1 == ~uint64_t{0})
    return {bits + static_cast<uint32_t>(round), round != 0};
  if (round == 0) return {bits, true};
  bool above_half = below != 0 || p1 != 0 || p0 != 0 || q < 0;
  return {bits + (above_half || (bits & 1) ? 1u : 0u), true};
}

// How the values from w * 10^q to (w + 1) * 10^q round, the top word of
// the product telling.
enum class range_rounding {
  alike,      // all to `bits`
  straddled,  // to `bits` below the midpoint above it, to its successor above
  unknown,    // the top word cannot tell
};

struct range_result {
  uint32_t bits;
  range_rounding how;
};

// round_by_top_word's reading of H, the top word of m * high(T), widened to
// a range. With the notation of decimal_product, w * 10^q is X * 2^(b - z)
// and (w + 1) * 10^q is X plus 2^z * (T + d) < 2^(z + 128); since X < P +
// 2^64 and P's top word is H or H + 1, every value of the range has its bits
// from 128 up within [H, H + 1 + 2^z]. With H's round bit set, every value
// past the lower end lies above the midpoint below H's significand plus one
// and short of the next: it rounds up. With the round bit clear and 2^z + 2
// more leaving it clear, all round down. Otherwise the range may reach the
// midpoint just above H's significand, and no other. The caller's token
// lies past the lower end. Subnormals far down go to the full route.
range_result round_range(uint64_t w, int q) {
  decimal_product product(w, q);
  uint64_t h = product.top_word();
  int binade = product.binade(h);
  int ulp = decimal_product::ulp(binade);
  int k = product.round_bit(ulp);
  if (binade >= 128 || binade < -151 || k >= 63 || product.z > 32)
    return {0, range_rounding::unknown};
  uint64_t below_mask = (uint64_t{1} << k) - 1;
  uint32_t bits = decimal_product::bits_above(h, k, ulp);
  if ((h >> k) & 1) return {bits + 1, range_rounding::alike};
  bool clear = (h & below_mask) + (uint64_t{1} << product.z) + 2 <= below_mask;
  return {bits, clear ? range_rounding::alike : range_rounding::straddled};
}

// round_by_both_ends by the full products of both ends: out of line,
// since the top word settles nearly every token.
[[gnu::noinline]] float_rounding both_ends_fully(const float_token& t, int q) {
  float_rounding r = round_by_full_product(t.significand, q);
  float_rounding up = round_by_full_product(t.significand + 1, q);
  if (r.decided && up.decided && r.bits == up.bits) return r;
  return {!r.decided || up.decided ? r.bits : up.bits, false};
}

float with_sign(bool negative, float magnitude) { return negative ? -magnitude : magnitude; }

}  // namespace

// The token lies strictly between w * 10^q and (w + 1) * 10^q. Those differ
// by one unit in the 19th digit, under 10^-18 of either, while neighbouring
// floats and midpoints lie at least 2^-25 of their size apart; so at most
// one of them lies in between. If the two ends round alike, so does
// everything between them. Otherwise a midpoint lies between the ends, the
// token rounds to one of the two floats beside it, and the lower of those
// is the float below either end that is still undecided, or else the lower
// end's nearest float. The top word mostly tells which; the full products
// tell the rest.
float_rounding round_by_both_ends(const float_token& t) {
  DENSESCALE_ASSERT(t.kind == float_form::decimal && t.significand != 0 && t.sticky);
  int q = static_cast<int>(t.exponent);
  range_result range = round_range(t.significand, q);
  if (range.how == range_rounding::alike) return {range.bits, true};
  if (range.how == range_rounding::straddled) return {range.bits, false};
  return both_ends_fully(t, q);
}

// Rung 5: the nearest float to the decimal token `t`, given `low`,
// a finite float at or below it whose successor lies above it. The answer
// is `low` or its successor, as the token lies below or above the point
// halfway between them; on the point itself, the one with an even
// significand, whose bits are even.
uint32_t round_exactly(const float_token& t, uint32_t low) {
  DENSESCALE_ASSERT(t.kind == float_form::decimal && t.significand != 0 && low < infinity_bits);
  uint32_t exponent_field = low >> 23;
  uint64_t significand = low & 0x7fffff;
  int64_t ulp = -149;
  if (exponent_field != 0) {
    significand |= 0x800000;
    ulp = int64_t{exponent_field} - 150;
  }
  int c = compare_with_midpoint(t, 2 * significand + 1, ulp - 1);
  if (c < 0) return low;
  if (c > 0) return low + 1;
  return low + (low & 1);
}

uint32_t round_past_top_word(uint64_t w, int q) {
  DENSESCALE_ASSERT(w != 0);
  float_rounding r = round_by_full_product(w, q);
  if (r.decided) return r.bits;
  float_token t;
  t.significand = w;
  t.exponent = q;
  return round_exactly(t, r.bits);
}

uint32_t round_long_token(const float_token& t) {
  float_rounding r = round_by_both_ends(t);
  return round_as_strtof_decimal(t, r.decided ? r.bits : round_exactly(t, r.bits));
}

// strtof's decimal conversion departs from rounding to nearest as
// round_binary does (hex_rounding.cc), but only in the top binade of the
// subnormals, 2^-127 to 2^-126: it behaves as if it worked out 25
// significant bits there, as for a normal float, and lost the last in
// shifting them to the subnormal's 23. Lower down it rounds to nearest.
// Losing the 25th bit changes a result only where what is left is a tie
// that goes the other way: exactly (s + 3/4) * 2^-149 with s even, which
// strtof reads as s * 2^-149, not the nearest (s + 1) * 2^-149. An odd s
// rounds up either way, and so does any value above the point, however
// little. Such a point has 113 or 114 significant digits, more than
// DECIMAL_DIG, which the C standard lets round either way; the reader gives
// the C library's bits, so it copies this too, in round_as_strtof_decimal.
// The tests and the exhaustive sweep compare these points with strtof.

namespace {

// round_as_strtof_decimal past its first test, out of line: few tokens come
// this far. The point (s + 3/4) * 2^-149 above an even s from 2^22 to
// 2^23 - 2 rounds to nearest = s + 1: odd, above 2^22 and below 2^23. As
// (4s + 3) * 5^151 * 10^-151 it has its last digit, a 5, at 10^-151 and
// its first at 10^-39 or 10^-38: 113 or 114 significant digits. A token
// equal to it keeps all of them, 19 in its significand and so 94 or more
// in its tail, with nothing nonzero past them. The point lies within one
// float of the token, as compare_as_integers asks; compare_by_fraction
// gives up on it for any exponent q of the token (q < -64, or a fraction
// of 151 + q bits, more than 64).
[[gnu::noinline]] uint32_t three_quarter_point_bits(const float_token& t, uint32_t nearest) {
  if (nearest <= 0x400000 || (nearest & 1) == 0 || t.ntail < 94 || t.tail_sticky) return nearest;
  uint64_t s = nearest - 1;
  return compare_as_integers(t, 4 * s + 3, -151) == 0 ? nearest - 1 : nearest;
}

}  // namespace

// A normal float, nearly every result, takes one compare.
uint32_t round_as_strtof_decimal(const float_token& t, uint32_t nearest) {
  if (nearest >= 0x800000) return nearest;
  return three_quarter_point_bits(t, nearest);
}

float convert_token(const float_token& t) {
  if (t.kind == float_form::decimal)
    return convert_decimal(t.negative, t.significand, t.exponent, t.sticky ? &t : nullptr);
  if (t.kind != float_form::hex || !t.sticky)
    return convert_plain(t.kind, t.negative, t.significand, t.exponent);
  return with_sign(t.negative, std::bit_cast<float>(round_binary(t.significand, t.exponent, true)));
}

}  // namespace densescale
