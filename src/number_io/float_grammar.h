// The grammar of "%f", written once for both scans of the reader.
//
// scan_float reads, from a source, what glibc's scanf consumes for "%f" and
// fills a float_token with what strtof makes of those bytes:
//
//   [+-] ( [Nn][Aa][Nn] | [Ii][Nn][Ff] ([Ii][Nn][Ii][Tt][Yy])?
//        | 0[Xx] hex* (. hex*)? ([Pp] [+-]? digit*)?
//        | digit* (. digit*)? ([Ee] [+-]? digit*)? )
//
// An exponent letter counts only after a digit of the mantissa. The scanner
// takes it, and a sign after it, even when no digit follows; strtof then
// ignores them ("1e+" followed by a blank is 1, and the blank is left). No
// digit at all, or "0x" with nothing after it that counts, is no number;
// "0x." is zero. Bytes are consumed as the grammar takes them, also when it
// ends in no number.
//
// A source offers, for a token type (float_token or plain_float_token):
//   int peek()   the next byte, or -1 where the input ends
//   void skip()  consumes it
//   bool mantissa_digits(Token&, bool hex, bool after_dot, bool& got)
//                consumes a run of digits (hex digits when `hex`) into the
//                token, setting `got` if there was one
//   bool mantissa(Token&, bool hex, bool& got_digit, bool& got_dot)
//                the mantissa: scan_mantissa, or a shortcut that consumes
//                and gives exactly what it would
//   bool exponent_digits(int64_t& value, bool& got)
//                consumes a run of decimal digits, their value in `value`,
//                saturated far beyond any float exponent
// The functions that return bool return false when the source gives up on
// the token: the reader then scans it again with a source that never does.
#ifndef DENSESCALE_NUMBER_IO_FLOAT_GRAMMAR_H_
#define DENSESCALE_NUMBER_IO_FLOAT_GRAMMAR_H_

#include <cstdint>

#include "number_io/float_convert.h"

// How a scan of the grammar ended.
enum class grammar_end { number, no_number, gave_up };

// Folds an ASCII letter to lower case; other bytes never compare equal to a
// lower-case letter after this, except their own lower-case forms.
[[gnu::always_inline]] inline int lower_letter(int c) { return c | 0x20; }

[[gnu::always_inline]] inline bool is_decimal_digit(int c) {
  return static_cast<unsigned>(c - '0') < 10;
}

// The value of a hex digit, or -1.
[[gnu::always_inline]] inline int hex_digit_value(int c) {
  if (is_decimal_digit(c)) return c - '0';
  int l = lower_letter(c);
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// Consumes the letters of `lower_word` in any case; false at the first byte
// that differs.
template <class Source>
[[gnu::always_inline]] inline bool take_letters(Source& in, const char* lower_word) {
  for (; *lower_word != '\0'; ++lower_word) {
    int c = in.peek();
    if (c < 0 || lower_letter(c) != *lower_word) return false;
    in.skip();
  }
  return true;
}

// "nan", "inf" or "infinity", its first letter next.
template <class Source, class Token>
[[gnu::always_inline]] inline grammar_end scan_float_word(Source& in, Token& t) {
  bool nan = lower_letter(in.peek()) == 'n';
  in.skip();
  if (!take_letters(in, nan ? "an" : "nf")) return grammar_end::no_number;
  // "inf" may go on to "infinity", but then it must be all of it.
  if (!nan && lower_letter(in.peek()) == 'i') {
    in.skip();
    if (!take_letters(in, "nity")) return grammar_end::no_number;
  }
  t.kind = nan ? float_form::nan : float_form::infinity;
  return grammar_end::number;
}

// The exponent, its letter next: the sign and digits after it, if any.
template <class Source, class Token>
[[gnu::always_inline]] inline bool scan_float_exponent(Source& in, Token& t) {
  in.skip();
  int c = in.peek();
  bool negative = c == '-';
  if (c == '-' || c == '+') in.skip();
  int64_t written = 0;
  bool got = false;
  if (!in.exponent_digits(written, got)) return false;
  if (got) t.exponent += negative ? -written : written;
  return true;
}

// The mantissa: digits, a point, digits, each part optional.
template <class Source, class Token>
[[gnu::always_inline]] inline bool scan_mantissa(Source& in, Token& t, bool hex, bool& got_digit,
                                                 bool& got_dot) {
  if (!in.mantissa_digits(t, hex, false, got_digit)) return false;
  got_dot = in.peek() == '.';
  if (!got_dot) return true;
  in.skip();
  return in.mantissa_digits(t, hex, true, got_digit);
}

// Scans one real into `t`, which holds a decimal zero on entry.
template <class Source, class Token>
[[gnu::always_inline]] inline grammar_end scan_float(Source& in, Token& t) {
  int c = in.peek();
  t.negative = c == '-';
  if (c == '-' || c == '+') {
    in.skip();
    c = in.peek();
  }
  // Digits first: they are what the reader mostly sees.
  if (!is_decimal_digit(c) && (lower_letter(c) == 'n' || lower_letter(c) == 'i'))
    return scan_float_word(in, t);
  bool hex = false, got_digit = false, got_dot = false;
  if (c == '0') {
    in.skip();
    if (lower_letter(in.peek()) == 'x') {
      in.skip();
      hex = true;
      t.kind = float_form::hex;
    } else {
      got_digit = true;  // a leading zero: it moves nothing
    }
  }
  if (!in.mantissa(t, hex, got_digit, got_dot)) return grammar_end::gave_up;
  if (!got_digit) return hex && got_dot ? grammar_end::number : grammar_end::no_number;
  if (lower_letter(in.peek()) == (hex ? 'p' : 'e') && !scan_float_exponent(in, t))
    return grammar_end::gave_up;
  return grammar_end::number;
}

#endif  // DENSESCALE_NUMBER_IO_FLOAT_GRAMMAR_H_
