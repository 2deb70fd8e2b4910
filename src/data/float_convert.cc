#include "data/float_convert.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Powers of ten exact in double precision.
constexpr double exact_pow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Applies the token's sign to a magnitude.
float with_sign(bool negative, float magnitude) {
  return negative ? -magnitude : magnitude;
}

// Tries the cheap exact route: an integer below 2^53 times an exact power of
// ten is rounded once to double; rounding that double to float is the same
// as rounding the exact value unless the double lies exactly halfway between
// two floats, which is left to the slow path. Returns false then.
bool convert_short_decimal(const float_token& t, float& out) {
  if (t.sticky || t.ndigits > 15 || t.exponent < -22 || t.exponent > 22)
    return false;
  uint64_t mantissa = 0;
  for (int i = 0; i < t.ndigits; ++i)
    mantissa = mantissa * 10 + static_cast<uint64_t>(t.digits[i] - '0');
  double m = static_cast<double>(mantissa);
  double r = t.exponent >= 0 ? m * exact_pow10[t.exponent]
                             : m / exact_pow10[-t.exponent];
  // Doubles have 29 more fraction bits than floats; a halfway double has
  // exactly the top one of those set.
  uint64_t low = std::bit_cast<uint64_t>(r) & ((uint64_t{1} << 29) - 1);
  if (low == (uint64_t{1} << 28)) return false;
  out = with_sign(t.negative, static_cast<float>(r));
  return true;
}

// Writes "-" and the kept digits (plus a sticky digit) and the exponent into
// `text` in a form strtof reads, and returns strtof's result.
float convert_with_libc(const float_token& t, bool hex) {
  char text[max_token_digits + 40];
  char* p = text;
  if (t.negative) *p++ = '-';
  if (hex) {
    *p++ = '0';
    *p++ = 'x';
  }
  std::memcpy(p, t.digits, static_cast<size_t>(t.ndigits));
  p += t.ndigits;
  int64_t exponent = t.exponent;
  if (t.sticky) {
    // One more nonzero digit stands for everything that was cut off.
    *p++ = '1';
    exponent -= hex ? 4 : 1;
  }
  *p++ = hex ? 'p' : 'e';
  // The caller has bounded the exponent, so it fits in an int.
  std::snprintf(p, sizeof text - static_cast<size_t>(p - text), "%d",
                static_cast<int>(exponent));
  return std::strtof(text, nullptr);
}

}  // namespace

float convert_token(const float_token& t) {
  using limits = std::numeric_limits<float>;
  switch (t.kind) {
    case float_token::form::infinity:
      return with_sign(t.negative, limits::infinity());
    case float_token::form::nan:
      return with_sign(t.negative, limits::quiet_NaN());
    case float_token::form::decimal:
    case float_token::form::hex:
      break;
  }
  if (t.ndigits == 0) return with_sign(t.negative, 0.0f);
  bool hex = t.kind == float_token::form::hex;
  float fast;
  if (!hex && convert_short_decimal(t, fast)) return fast;
  // The value lies in [base^(top-1), base^top) (base 10, or 2 with four
  // bits a hex digit). Far outside the float range the answer is plain.
  int64_t top = t.exponent + (hex ? 4 : 1) * int64_t{t.ndigits};
  int64_t too_big = hex ? 130 : 40;     // 2^129, 10^39 > FLT_MAX
  int64_t too_small = hex ? -152 : -46;  // under half the least subnormal
  if (top > too_big) return with_sign(t.negative, limits::infinity());
  if (top < too_small) return with_sign(t.negative, 0.0f);
  return convert_with_libc(t, hex);
}
