// The reader's shortcuts: the common forms of numbers taken whole, before
// the grammar, from a start with enough bytes buffered after it that none
// needs checking against the end (padded_window). Each either declines,
// consuming nothing, or ends where scan_float ends and sets what it would
// set; the facts of the grammar each relies on are those numbered at the
// head of float_grammar.h, cited as "fact N".
#ifndef DENSESCALE_NUMBER_IO_PADDED_SHORTCUTS_H_
#define DENSESCALE_NUMBER_IO_PADDED_SHORTCUTS_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "number_io/char_classes.h"
#include "number_io/digit_words.h"
#include "number_io/float_convert.h"

// Bytes a shortcut may look at from the start of a number, all of them
// buffered: more than the longest number it takes and the word it loads
// past it.
inline constexpr ptrdiff_t padded_window = 64;

// How short_decimal ended.
enum class short_scan {
  settled,        // a decimal token, its fields set
  whole_number,   // one to seven digits alone: the sign and significand set
  other,          // for the grammar
  long_mantissa,  // more than 19 digits, or near: for scan_long_decimal
  digits_then_x,  // for the hex shortcuts, the position past the sign
};

namespace padded_detail {

// The fraction's digits at `p`, the first of them `first`, after the
// mantissa's first `count` digits (16 or 17), while they make at most 19
// significant digits in all: at most four, byte by byte. Zeros that lead
// the mantissa, as after "0.", are no significant digits (fact 5), so the
// significand's size, not the count, tells where the room ends: three more
// fit below 10^16, four below 10^15, as "0.000" and 17 digits need.
[[gnu::always_inline]] inline bool last_digits(const char*& p, unsigned first,
                                               uint64_t& significand, int& count) {
  unsigned second = static_cast<unsigned char>(p[1]) - unsigned{'0'};
  if (second >= 10) {
    significand = significand * 10 + first;
    count += 1;
    p += 1;
    return true;
  }
  unsigned third = static_cast<unsigned char>(p[2]) - unsigned{'0'};
  if (third >= 10) {
    significand = significand * 100 + first * 10 + second;
    count += 2;
    p += 2;
    return true;
  }
  if (significand >= pow10_u64[16]) return false;
  unsigned fourth = static_cast<unsigned char>(p[3]) - unsigned{'0'};
  if (fourth >= 10) {
    significand = significand * 1000 + first * 100 + second * 10 + third;
    count += 3;
    p += 3;
    return true;
  }
  if (significand >= pow10_u64[15] || static_cast<unsigned char>(p[4]) - unsigned{'0'} < 10)
    return false;
  significand = significand * 10000 + first * 1000 + second * 100 + third * 10 + fourth;
  count += 4;
  p += 4;
  return true;
}

// The fraction's digits after the mantissa's first `count` (up to nine),
// while the mantissa holds at most 19 digits in all: a full word of them,
// then at most three or two more, or fewer than eight.
[[gnu::always_inline]] inline bool fraction_words(const char*& p, uint64_t& significand,
                                                  int& count) {
  uint64_t word = load_digit_word(p);
  if (non_digit_bytes(word) == 0) {
    significand = significand * digit_word_pow10[8] + eight_digits_value(word);
    p += 8;
    count += 8;
    // A full word mostly ends the mantissa, as in "%.16e": one byte tells.
    unsigned first = static_cast<unsigned char>(*p) - unsigned{'0'};
    return first >= 10 || last_digits(p, first, significand, count);
  }
  // Eight digits mostly end the mantissa, as in "%.8e"; nine or ten,
  // as "%.9g" and "%.9f" write a value below ten, leave one here, cheaper
  // alone than shifted into a word.
  int n = leading_digits(word);
  if (n == 0) return true;
  if (n == 1) {
    significand = significand * 10 + (static_cast<unsigned char>(*p) - unsigned{'0'});
    count += 1;
    p += 1;
    return true;
  }
  significand = append_digits(significand, word, n);
  count += n;
  p += n;
  return true;
}

// A mantissa of one digit, `first`, a point and a fraction, as "%e" and
// most shortest forms write it, from `p` at the digit up to the byte after
// them (fact 5): the fraction's words start right after the point, with no
// join. Fewer than eight digits after it, or a full word and what
// fraction_words takes after that, so 19 digits in all at most.
[[gnu::always_inline]] inline bool fraction_after_one_digit(const char*& p, uint64_t first,
                                                            uint64_t& significand, int& count) {
  p += 2;
  uint64_t word = load_digit_word(p);
  if (non_digit_bytes(word) != 0) {
    int n = leading_digits(word);
    significand = append_digits(first, word, n);
    count = 1 + n;
    p += n;
    return true;
  }
  significand = first * digit_word_pow10[8] + eight_digits_value(word);
  count = 9;
  p += 8;
  return fraction_words(p, significand, count);
}

// short_decimal's mantissa from `p`, past the sign, when it is not one
// digit and a point: one to seven digits, then a point and digits or not,
// up to the byte after them (fact 5). `settled` leaves the exponent and the
// end to the caller; a whole number is done here, its end at `at`.
[[gnu::always_inline]] inline short_scan whole_digits_first(const char*& at, const char*& p,
                                                            plain_float_token& t, bool negative,
                                                            uint64_t& significand, int& count,
                                                            int64_t& exponent) {
  uint64_t word = load_digit_word(p);
  int whole = leading_digits(word);
  if (whole == 0 || whole == 8) return short_scan::other;
  count = whole;
  if (p[whole] == '.') {
    // The digits on both sides of the point make one word: the bytes from
    // the point on are those one further.
    word = skip_byte(word, load_digit_word(p + 1), whole);
    count = leading_digits(word);
    ++p;
  } else if (static_cast<unsigned char>(p[whole]) <= ' ') {
    // Fact 1.
    t.negative = negative;
    t.significand = digits_value(word, whole);
    t.ndigits = whole;
    at = p + whole;
    return short_scan::whole_number;
  } else if (lower_letter(static_cast<unsigned char>(p[whole])) == 'x') {
    // A hex token leaves before its "0" is valued.
    at = p;
    return short_scan::digits_then_x;
  }
  p += count;
  if (count < 8) {
    significand = digits_value(word, count);
  } else {
    // Eight digits may go on: only a fraction can, its point behind them.
    significand = eight_digits_value(word);
    if (!fraction_words(p, significand, count)) return short_scan::long_mantissa;
  }
  exponent = whole - count;
  return short_scan::settled;
}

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
[[gnu::always_inline]] inline bool more_hex_digits(const char* next, uint64_t word,
                                                   uint64_t& value, int& more, bool& sticky) {
  value = hex_word_value(word);
  uint64_t after = load_digit_word(next);
  more = leading_hex_digits(classify_hex_bytes(after));
  if (more == 8 || value < (uint64_t{1} << 28)) return false;
  sticky = any_nonzero_hex(first_bytes(after, more));
  return true;
}

// The exponent of short_hex, its letter at `p`: a sign and one to seven
// digits (fact 8), added to `exponent` with a magnitude of at most 990.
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
      // Past 990 either way every float is infinity or zero: that keeps
      // short_hex's binary exponent within round_binary_inline's range.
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

// The rest of short_decimal's token, from a byte above a blank at `p`: an
// "e", a sign and one to seven digits, added to `exponent`, then a byte no
// higher than a blank (facts 6 and 1). It looks at most ten bytes past `p`.
// scan_long_decimal ends its tokens with it too.
[[gnu::always_inline]] inline bool short_exponent(const char*& p, int64_t& exponent) {
  if (lower_letter(static_cast<unsigned char>(*p)) != 'e') return false;
  const char* q = p + 1;
  bool negative = *q == '-';
  q += negative || *q == '+';
  // Mostly two digits or one, byte by byte; longer runs as a word.
  unsigned first = static_cast<unsigned char>(q[0]) - '0';
  unsigned second = static_cast<unsigned char>(q[1]) - '0';
  if (first >= 10) return false;
  int64_t written = first;
  if (second < 10 && static_cast<unsigned char>(q[2]) <= ' ') {
    written = first * 10 + second;
    p = q + 2;
  } else if (second >= 10) {
    if (static_cast<unsigned char>(q[1]) > ' ') return false;
    p = q + 1;
  } else {
    uint64_t word = load_digit_word(q);
    int n = leading_digits(word);
    if (n == 8 || static_cast<unsigned char>(q[n]) > ' ') return false;
    written = static_cast<int64_t>(digits_value(word, n));
    p = q + n;
  }
  exponent += negative ? -written : written;
  return true;
}

// The common decimal token whole, at `at`: an optional sign, a mantissa of
// at most 19 significant digits (one to seven before an optional point, or
// "0." and zeros before them), an optional "e" with an optional sign and
// one to seven digits, then a byte no higher than a blank. That byte ends
// the token where scan_float ends it (fact 1), and what is set here is what
// scan_float gives for it (facts 2, 5, 6). Anything else leaves `at` where
// it is: a mantissa of more than 19 digits is long, for scan_long_decimal
// to take at once, since the grammar's padded source would give up on it
// too, or nearly always; digits and then an "x", as every hex token starts,
// are for the hex shortcuts, `at` moved past the sign (fact 4); the rest is
// other, for the grammar. Digits alone are a whole number, which sets only
// the sign and the significand: its exponent is zero. This runs for every
// value; benchmark it.
[[gnu::always_inline]] inline short_scan short_decimal(const char*& at, plain_float_token& t) {
  using namespace padded_detail;
  const char* p = at;
  bool negative = *p == '-';
  // By a table, not two tests: the grammar's own test of the sign is then
  // not taken for the same value, which the loop would keep on the stack
  // for it on every read.
  p += sign_length[static_cast<unsigned char>(*p)];
  uint64_t significand;
  int count;
  int64_t exponent;
  // A digit and then a point, both bytes in one test: less '0' and '.'
  // they make a 16-bit number below 10, the digit's value, and no other
  // pair does (a byte below '0' borrows and leaves at least 0xd0).
  uint16_t pair = load_le16(p);
  unsigned first = static_cast<uint16_t>(pair - ('.' << 8 | '0'));
  if (first < 10) {
    const char* fraction = p + 2;
    if (!fraction_after_one_digit(p, first, significand, count)) return short_scan::long_mantissa;
    exponent = fraction - p;  // minus the count of digits after the point
  } else if (pair == ('x' << 8 | '0')) {
    // "0x", as "%a" starts every token: it leaves before any decimal
    // work. "0X" and the like leave after the digits before the "X".
    at = p;
    return short_scan::digits_then_x;
  } else {
    short_scan whole = whole_digits_first(at, p, t, negative, significand, count, exponent);
    if (whole != short_scan::settled) return whole;
  }
  if (static_cast<unsigned char>(*p) > ' ' && !short_exponent(p, exponent))
    return short_scan::other;
  t.negative = negative;
  t.significand = significand;
  t.ndigits = count;
  t.exponent = exponent;
  at = p;
  return short_scan::settled;
}

// Whether the token at `p` starts with an optional sign and "0x" or "0X".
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
// size. This runs for every hex value; benchmark it.
[[gnu::always_inline]] inline bool short_hex(const char*& at, plain_float_token& t) {
  using namespace padded_detail;
  const char* p = at;
  bool negative = *p == '-';
  p += 2 + (negative || *p == '+');
  // A digit, the point and the digits after it make one word, as the
  // decimal digits around a point do in short_decimal.
  bool dot = p[1] == '.';
  uint64_t word = dot ? static_cast<unsigned char>(p[0]) | load_digit_word(p + 2) << 8
                      : load_digit_word(p);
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
// round_one_point_inline takes; the sign is the caller's. Anything else
// consumes nothing.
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
// grammar ends where short_hex does (facts 7 and 8). `t` gets the sign.
// Anything else consumes nothing.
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

// A decimal token at `p`, scanned a word at a time and checked against
// `end` once a word: what the grammar gives for it, of any length. Returns
// where it ends, or null for what it leaves to the bounded scan: a token
// that comes within 32 bytes of `end`, and any form but an optional sign,
// digits with an optional point, an optional "e" with an optional sign and
// one to seven digits, then a byte no higher than a blank (facts 1, 2, 4,
// 5, 6).
const char* scan_long_decimal(float_token& t, const char* p, const char* end);

// The common integer at `start`, where padded_window bytes are buffered: an
// optional sign and one to seven digits, then white space. Returns where it
// ends, or null for what the reader's other scans take.
[[gnu::always_inline]] inline const char* read_padded_int(const char* start, int32_t& value) {
  bool negative = *start == '-';
  const char* p = start + (negative || *start == '+');
  uint64_t word = load_digit_word(p);
  int n = leading_digits(word);
  if (n == 0 || n == 8 || !is_c_space(p[n])) return nullptr;
  // Below 10^7: no sign and magnitude overflows.
  auto magnitude = static_cast<int32_t>(digits_value(word, n));
  value = negative ? -magnitude : magnitude;
  return p + n;
}

#endif  // DENSESCALE_NUMBER_IO_PADDED_SHORTCUTS_H_
