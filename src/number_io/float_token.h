// The tokens the reader's scans fill and the conversion rounds: a real as
// scanned, before rounding, in the two forms the scans give.
#ifndef DENSESCALE_NUMBER_IO_FLOAT_TOKEN_H_
#define DENSESCALE_NUMBER_IO_FLOAT_TOKEN_H_

#include <cstdint>

namespace densescale {

// Significant decimal digits the significand of a token holds: any 19 fit
// in 64 bits.
constexpr int max_significand_digits = 19;
// Significant hex digits the significand of a token holds: 64 bits.
constexpr int max_hex_significand_digits = 16;
// Decimal digits a token keeps after its significand, for the exact rung.
// A point halfway between two floats is odd * 2^j, odd < 2^26 and -150 <= j
// <= 103: an integer of at most 39 digits, or odd * 5^-j / 10^-j, whose
// significant digits are those of odd * 5^-j < 2^26 * 5^150 < 10^113. So it
// has at most 113 significant decimal digits. The kept digits must reach as
// far as its last one: then a token that agrees with the midpoint on every
// kept digit and has a nonzero digit after them lies above it. A token with
// a tail has 19 significant digits in its significand, and 19 + 95 = 114
// reach far enough.
constexpr int max_tail_digits = 95;

// What a scanned real is.
enum class float_form { decimal, hex, infinity, nan };

// A real the reader scanned, before rounding.
//
// For `decimal` the value is (significand + 0.d1 d2 d3...) * 10^exponent,
// where d1... are the `ntail` kept digits of `tail` and a set `tail_sticky`
// stands for nonzero digits after them. For `hex` it is significand *
// 2^exponent, and `sticky` stands for nonzero digits after it. For both,
// `sticky` is set when anything nonzero follows the significand.
struct float_token {
  using form = float_form;
  form kind = form::decimal;
  bool negative = false;
  bool sticky = false;
  bool tail_sticky = false;
  // Digits that went into the significand. A scan that takes digits a word
  // at a time may count leading zeros among them; it takes no more than 19
  // digits in all, and leaves longer runs to a scan that counts from the
  // first nonzero digit on, the only kind that fills the tail.
  int ndigits = 0;
  int ntail = 0;
  uint64_t significand = 0;
  int64_t exponent = 0;  // saturated far beyond the float range
  // ASCII digits, not terminated, and room for a word's store past them.
  char tail[max_tail_digits + 8];
};

// A real the padded scan took: at most 19 decimal or 16 hex digits, with no
// more digits after them. The fields mean what float_token's do.
struct plain_float_token {
  using form = float_form;
  form kind = form::decimal;
  bool negative = false;
  int ndigits = 0;
  uint64_t significand = 0;
  int64_t exponent = 0;
};

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_FLOAT_TOKEN_H_
