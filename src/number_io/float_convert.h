// Rounding a scanned real to single precision, as strtof rounds it.
#ifndef DENSESCALE_NUMBER_IO_FLOAT_CONVERT_H_
#define DENSESCALE_NUMBER_IO_FLOAT_CONVERT_H_

#include <bit>
#include <cstdint>

// Significant digits a token keeps; later ones only set `sticky`. 800
// decimal digits are far more than any float needs to round correctly.
constexpr int max_token_digits = 800;
// Significant hex digits a token keeps: 160 bits against float's 24.
constexpr int max_hex_token_digits = 40;

// A real as the reader scanned it, before rounding. For `decimal` the value
// is digits * 10^exponent, for `hex` digits * 2^exponent, where digits is
// the integer the kept digits spell and a set `sticky` adds a nonzero
// amount below the last of them.
struct float_token {
  enum class form { decimal, hex, infinity, nan };
  form kind = form::decimal;
  bool negative = false;
  bool sticky = false;
  int ndigits = 0;        // kept digits, the first one nonzero
  int64_t exponent = 0;   // saturated far beyond the float range
  char digits[max_token_digits];  // ASCII, not terminated
};

// The doubles nearest to 10^-22 through 10^22, exact from 10^0 on.
inline constexpr double nearest_pow10[] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

// Sets `out` to the float nearest to (-1)^negative * mantissa * 10^exponent
// when a cheap route gives it exactly; returns false when it cannot tell.
//
// An integer below 2^53 times the nearest double to 10^exponent, rounded to
// double, is within two units in the last place of the exact value: half a
// unit from the factor, half from the product, each unit counted in the
// product's binade at most twice. Rounding that double to float is the same
// as rounding the exact value unless a point halfway between two floats lies
// within those two units. Those few go to the slow path. One multiply, not
// a divide, and inline: this is on the path of every value read.
[[gnu::always_inline]] inline bool convert_short_decimal(bool negative, uint64_t mantissa,
                                                         int64_t exponent, float& out) {
  if (mantissa >= (uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
  double r = static_cast<double>(mantissa) * nearest_pow10[exponent + 22];
  // Doubles have 29 more fraction bits than floats; a halfway double has
  // exactly the top one of those set.
  uint64_t low = std::bit_cast<uint64_t>(r) & ((uint64_t{1} << 29) - 1);
  if (low - ((uint64_t{1} << 28) - 2) <= 4) return false;
  float f = static_cast<float>(r);
  out = negative ? -f : f;
  return true;
}

// The float nearest to `token`, ties to even, with strtof's infinities,
// zeros, underflow and NaN signs.
float convert_token(const float_token& token);

#endif  // DENSESCALE_NUMBER_IO_FLOAT_CONVERT_H_
