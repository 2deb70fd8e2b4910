// The hex shortcuts: the common hex tokens taken whole, before the
// grammar, from a start with padded_window bytes buffered after it, where
// short_decimal leaves them (short_scan::digits_then_x). Each either takes
// the token, consuming it and setting what scan_float would set, or
// consumes nothing. The facts each relies on are those numbered at the head
// of float_grammar.h and float_convert.h, cited as "fact N".
#ifndef DENSESCALE_NUMBER_IO_HEX_SHORTCUTS_H_
#define DENSESCALE_NUMBER_IO_HEX_SHORTCUTS_H_

#include <algorithm>
#include <cstdint>

#include "number_io/char_classes.h"
#include "number_io/digit_words.h"
#include "number_io/float_token.h"
#include "number_io/hex_words.h"

namespace padded_detail {

// The position after an optional sign, '+' or '-' found as those bytes
// whose distance from '+' is 0 or 2: a form unlike short_decimal's, which
// the compiler would otherwise share, holding a register for it on the
// decimal route.
[[gnu::always_inline]] inline const char* after_sign(const char* p) {
  return p + (((static_cast<unsigned char>(*p) - '+') & ~2) == 0);
}

// short_hex's eight digits in `word`, a point among them, and the digits
// of the fraction after them, in the word at `next`. Those, as in a
// double's fraction, count only as nonzero or not: `sticky`, which needs
// `value` to be at least 2^24; a first digit of zero is left to the
// grammar. At most seven of them, `more`.
[[gnu::always_inline]] inline bool more_hex_digits(const char* next, uint64_t word, uint64_t& value,
                                                   int& more, bool& sticky) {
  value = hex_word_value(word);
  uint64_t after = load_digit_word(next);
  more = leading_hex_digits(classify_hex_bytes(after));
  if (more == 8 || value < (uint64_t{1} << 28)) return false;
  sticky = any_nonzero_hex(first_bytes(after, more));
  return true;
}

// The exponent of short_hex, its letter at `p`: a sign and one to seven
// digits (fact 8), added to `exponent` with a magnitude of at most 990
// (fact 11).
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
      // that keeps short_hex's binary exponent within round_binary_inline's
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

// Whether the token at `p` starts with an optional sign and "0x" or "0X",
// which makes it hex and no word (facts 2 and 4).
[[gnu::always_inline]] inline bool hex_prefix(const char* p) {
  p = padded_detail::after_sign(p);
  return p[0] == '0' && lower_letter(static_cast<unsigned char>(p[1])) == 'x';
}

// The common hex token whole at `at`, after hex_prefix(): an optional sign,
// "0x" or "0X", then one hex digit, a point and up to 15 hex digits, or one
// to seven hex digits and no point; then an optional "p" or "P" with an
// optional sign and one to seven digits. Whatever byte follows, the grammar
// ends the token there too (facts 7 and 8). Anything else consumes nothing
// and is for the grammar. `t` gets the sign and a significand below 2^63
// and exponent that round as the token does: the first eight digits, zeros
// standing for those missing, times two, and one unit more if any digit
// after them is nonzero, which needs their value to be at least 2^24 (here:
// a first digit other than zero). Then that and the token lie strictly
// between the same two multiples of the eighth digit's place, and every
// float and every point halfway between two lies on such a multiple at that
// size. The token starts a number, never a word (facts 2 and 4), and an
// all-zero mantissa is zero whatever the exponent (fact 10). This runs for
// every hex value short_hex_one leaves: bench/compare.sh counts its
// instructions on the hex input.
[[gnu::always_inline]] inline bool short_hex(const char*& at, plain_float_token& t) {
  using namespace padded_detail;
  const char* p = at;
  bool negative = *p == '-';
  p += 2 + (negative || *p == '+');
  // A digit, the point and the digits after it make one word, as the
  // decimal digits around a point do in short_decimal.
  bool dot = p[1] == '.';
  uint64_t word =
      dot ? static_cast<unsigned char>(p[0]) | load_digit_word(p + 2) << 8 : load_digit_word(p);
  uint64_t not_hex = classify_hex_bytes(word);
  int n = leading_hex_digits(not_hex);
  if (n == 0 || (!dot && (n == 8 || p[n] == '.'))) return false;
  int64_t exponent = dot ? -28 : 4 * n - 32;
  uint64_t value;
  int more = 0;
  bool sticky = false;
  if (not_hex != 0)
    value = hex_word_value(leading_hex_bytes(word, not_hex));
  else if (!more_hex_digits(p + 9, word, value, more, sticky))
    return false;
  p += n + dot + more;
  if (lower_letter(static_cast<unsigned char>(*p)) == 'p' && !hex_exponent(p, exponent))
    return false;
  t.kind = float_form::hex;
  t.negative = negative;
  t.significand = 2 * value + sticky;
  t.exponent = exponent - 1;
  at = p;
  return true;
}

// The commonest hex token whole, before short_hex, which takes it too: an
// optional sign, "0x1." or "0X1.", up to 15 hex digits and an optional
// exponent as short_hex has it, from `at` past the sign, where
// short_decimal leaves a hex token (facts 7 and 8). The leading one fixes
// the scale, so the first eight digits are read with no count of them and
// the rest only need to be digits, and nonzero or not. `t` gets the binary
// exponent and, as its significand, the 32 bits of fraction after the one,
// the lowest set also if a digit after the eighth is nonzero: what
// round_one_point_inline takes; the sign is the caller's. One sign at most
// and a lone "0" before the "x" make the token hex (facts 2 and 4).
// Anything else consumes nothing.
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

// Zero as "%a" and float.hex write it, at `at`: an optional sign, "0x0p" or
// "0x0.0p" in either case and an exponent as short_hex has it, which the
// grammar ends where short_hex does (facts 2, 4, 7 and 8). `t` gets the
// sign, whatever the exponent (fact 10). Anything else consumes nothing.
[[gnu::always_inline]] inline bool short_hex_zero(const char*& at, plain_float_token& t) {
  const char* p = padded_detail::after_sign(at);
  int length = hex_zero_length(load_digit_word(p));
  if (length == 0) return false;
  p += length - 1;
  int64_t exponent = 0;
  if (!padded_detail::hex_exponent(p, exponent)) return false;
  t.negative = *at == '-';
  at = p;
  return true;
}

#endif  // DENSESCALE_NUMBER_IO_HEX_SHORTCUTS_H_
