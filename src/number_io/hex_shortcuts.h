// The hex shortcut: the common hex token taken whole, before the grammar,
// from a start with padded_window bytes buffered after it, where
// short_decimal leaves it (short_scan::digits_then_x). It either takes the
// token, consuming it and setting what scan_float would set, or consumes
// nothing. The facts each relies on are those numbered at the head
// of float_grammar.h and float_convert.h, cited as "fact N".
#ifndef DENSESCALE_NUMBER_IO_HEX_SHORTCUTS_H_
#define DENSESCALE_NUMBER_IO_HEX_SHORTCUTS_H_

#include <algorithm>
#include <cstdint>

#include "number_io/char_classes.h"
#include "number_io/digit_words.h"
#include "number_io/float_token.h"
#include "number_io/hex_words.h"

namespace densescale {

namespace padded_detail {

// A hex exponent, its letter at `p`: a sign and one to seven digits (fact
// 8), added to `exponent` with a magnitude of at most 990 (fact 11).
// Mostly one or two digits, byte by byte; longer runs as a word.
[[gnu::always_inline]] inline bool hex_exponent(const char*& p, int64_t& exponent) {
  const char* q = p + 1;
  bool negative = *q == '-';
  q += negative || *q == '+';
  unsigned digits[3];
  for (int i = 0; i < 3; ++i) digits[i] = static_cast<unsigned char>(q[i]) - '0';
  if (digits[0] >= 10) return false;
  int64_t written = digits[0];
  int n = 1;
  if (digits[1] < 10) {
    written = written * 10 + digits[1];
    n = 2;
    if (digits[2] < 10) {
      uint64_t word = load_digit_word(q);
      n = leading_digits(word);
      if (n == 8) return false;
      // Past 990 either way every float is infinity or zero (fact 11):
      // that keeps the binary exponent within round_one_point_inline's
      // range.
      written = std::min<int64_t>(static_cast<int64_t>(digits_value(word, n)), 990);
    }
  }
  exponent += negative ? -written : written;
  p = q + n;
  return true;
}

// The exponent of short_hex_one, its letter at `p`, into `exponent`, zero
// before, as hex_exponent takes it. "%a" writes a sign and mostly one or
// two digits: those are taken here, byte by byte; the rest goes to
// hex_exponent.
[[gnu::always_inline]] inline bool signed_hex_exponent(const char*& p, int64_t& exponent) {
  unsigned sign = static_cast<unsigned char>(p[1]);
  unsigned first = static_cast<unsigned char>(p[2]) - unsigned{'0'};
  if (((sign - '+') & ~2u) != 0 || first >= 10) return hex_exponent(p, exponent);
  unsigned second = static_cast<unsigned char>(p[3]) - unsigned{'0'};
  if (second >= 10) {
    exponent = sign == '-' ? -int64_t{first} : first;
    p += 3;
    return true;
  }
  unsigned third = static_cast<unsigned char>(p[4]) - unsigned{'0'};
  if (third < 10) return hex_exponent(p, exponent);
  int64_t written = first * 10 + second;
  exponent = sign == '-' ? -written : written;
  p += 4;
  return true;
}

}  // namespace padded_detail

// The commonest hex token whole: an optional sign, "0x1." or "0X1.", up to
// 15 hex digits and an optional "p" or "P" with an optional sign and one to
// seven digits, from `at` past the sign, where
// short_decimal leaves a hex token (facts 7 and 8). The leading one fixes
// the scale, so the first eight digits are read with no count of them and
// the rest only need to be digits, and nonzero or not. `t` gets the binary
// exponent and, as its significand, the 32 bits of fraction after the one,
// the lowest set also if a digit after the eighth is nonzero: what
// round_one_point_inline takes; the sign is the caller's. One sign at most
// and a lone "0" before the "x" make the token hex (facts 2 and 4).
// Anything else consumes nothing. Left to the grammar, bench/compare.sh's
// hex floats ran 53% more instructions.
[[gnu::always_inline]] inline bool short_hex_one(const char*& at, plain_float_token& t) {
  const char* p = at;
  if (!starts_hex_one_point(load_digit_word(p))) return false;
  // "%a" writes 13 digits for most doubles, 6 for floats: one run of 16
  // bytes holds them and the letter after.
  hex_run run = scan_hex_run(p + 4);
  if (run.length == 16) return false;
  uint64_t fraction = run.value;
  bool sticky = run.sticky;
  p += 4 + run.length;
  int64_t exponent = 0;
  if (lower_letter(static_cast<unsigned char>(*p)) == 'p' &&
      !padded_detail::signed_hex_exponent(p, exponent))
    return false;
  t.kind = float_form::hex;
  // 32 bits of fraction after the one, the lowest also sticky.
  t.significand = fraction | sticky;
  t.exponent = exponent;
  at = p;
  return true;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_HEX_SHORTCUTS_H_
