#include "number_io/float_convert.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Applies the token's sign to a magnitude.
float with_sign(bool negative, float magnitude) {
  return negative ? -magnitude : magnitude;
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
  if (!hex && !t.sticky && t.ndigits <= 15) {
    uint64_t mantissa = 0;
    for (int i = 0; i < t.ndigits; ++i)
      mantissa = mantissa * 10 + static_cast<uint64_t>(t.digits[i] - '0');
    if (convert_short_decimal(t.negative, mantissa, t.exponent, fast)) return fast;
  }
  // The value lies in [10^(top-1), 10^top), or for hex in [2^(top-4),
  // 2^top), the first digit being nonzero. Far outside the float range the
  // answer is plain.
  int64_t top = t.exponent + (hex ? 4 : 1) * int64_t{t.ndigits};
  int64_t too_big = hex ? 133 : 40;      // at least 2^129 or 10^40 > FLT_MAX
  int64_t too_small = hex ? -152 : -46;  // under half the least subnormal
  if (top > too_big) return with_sign(t.negative, limits::infinity());
  if (top < too_small) return with_sign(t.negative, 0.0f);
  return convert_with_libc(t, hex);
}
