// Rounding a scanned real to single precision, as strtof rounds it.
#ifndef DENSESCALE_DATA_FLOAT_CONVERT_H_
#define DENSESCALE_DATA_FLOAT_CONVERT_H_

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

// The float nearest to `token`, ties to even, with strtof's infinities,
// zeros, underflow and NaN signs.
float convert_token(const float_token& token);

#endif  // DENSESCALE_DATA_FLOAT_CONVERT_H_
