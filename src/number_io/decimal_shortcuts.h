// The decimal shortcuts: the common decimal tokens taken whole, before the
// grammar, from a start with padded_window bytes buffered after it, so that
// no byte needs checking against the end. short_decimal runs for every
// value and either takes the token, consuming it and setting what scan_float
// would set, or consumes nothing and says which route it is for. The facts
// of the grammar it relies on are those numbered at the head of
// float_grammar.h, cited as "fact N".
#ifndef DENSESCALE_NUMBER_IO_DECIMAL_SHORTCUTS_H_
#define DENSESCALE_NUMBER_IO_DECIMAL_SHORTCUTS_H_

#include <cstdint>

#include "number_io/char_classes.h"
#include "number_io/contract.h"
#include "number_io/digit_words.h"
#include "number_io/float_token.h"

namespace densescale {

// How short_decimal ended.
enum class short_scan {
  settled,          // a decimal token, its fields set
  whole_number,     // one to seven digits alone: the sign and significand set
  left_to_grammar,  // any other form: for the grammar over padded_source
  long_mantissa,    // more than 19 digits, or near: for scan_long_decimal
  digits_then_x,    // for the hex shortcuts, the position past the sign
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
  DENSESCALE_ASSERT(count == 16 || count == 17);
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

// The fraction's digits after the mantissa's first `count` (eight or nine),
// while the mantissa holds at most 19 digits in all: a full word of them,
// then at most three or two more, or fewer than eight.
[[gnu::always_inline]] inline bool fraction_words(const char*& p, uint64_t& significand,
                                                  int& count) {
  DENSESCALE_ASSERT(count >= 8 && count <= 9);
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
  if (whole == 0 || whole == 8) return short_scan::left_to_grammar;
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
// scan_float gives for it (facts 2, 5, 6): a token that starts with a digit
// or a point after the sign is a number, never a word (fact 3). Anything else leaves `at` where
// it is: a mantissa of more than 19 digits is long, for scan_long_decimal
// to take at once, since the grammar's padded source would give up on it
// too, or nearly always; digits and then an "x", as every hex token starts,
// are for the hex shortcuts, `at` moved past the sign (fact 4); the rest is
// left to the grammar. Digits alone are a whole number, which sets only the
// sign and the significand: its exponent is zero. This runs for every
// value: bench/compare.sh counts its instructions.
[[gnu::always_inline]] inline short_scan short_decimal(const char*& at, plain_float_token& t) {
  using namespace padded_detail;
  const char* p = at;
  bool negative = *p == '-';
  // By a table, not two tests, which ran 0.8% to 1.7% more of
  // bench/compare.sh's instructions.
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
    return short_scan::left_to_grammar;
  t.negative = negative;
  t.significand = significand;
  t.ndigits = count;
  t.exponent = exponent;
  at = p;
  return short_scan::settled;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_DECIMAL_SHORTCUTS_H_
