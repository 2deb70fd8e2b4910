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
//   bool exponent_digits(int64_t& value, bool& got)
//                consumes a run of decimal digits, their value in `value`,
//                saturated far beyond any float exponent
// The functions that return bool return false when the source gives up on
// the token: the reader then scans it again with a source that never does.
//
// What the shortcuts rely on. The padded shortcuts take the common forms
// whole, before the grammar, and must consume what scan_float consumes and
// give what it gives; each cites these facts by number. A change to
// scan_float that breaks one of them must change the shortcuts citing it.
// (padded_shortcuts_test holds every shortcut to scan_float.)
//
//   1. A byte at or below ' ' (white space, NUL, the control bytes) is in no
//      token: it ends every token where it stands.
//   2. A token starts with at most one sign, '+' or '-'; after it comes the
//      mantissa, a word's first letter, or nothing that counts.
//   3. The words start with 'n' or 'i' in either case, and no other token
//      does: after the sign, a digit or a point starts a number.
//   4. 'x' or 'X' counts only right after a lone leading '0' (past the
//      sign): "0x" makes the token hex. Any other 'x' ends a decimal token.
//   5. A decimal mantissa is digits, at most one point, digits; it ends at
//      the first byte that is neither a digit nor its first point. Zeros
//      before its first nonzero digit move only the exponent, each one
//      after the point by -1; the significant digits and the point's place
//      make the value.
//   6. A decimal exponent counts only after a digit of the mantissa: 'e' or
//      'E', an optional sign, then the whole run of digits and nothing after
//      it. With no digit after them, the letter and sign count for nothing.
//   7. A hex mantissa is hex digits, at most one point, hex digits; it ends
//      at 'p' or 'P', which starts its exponent, or at any other byte that
//      is no hex digit. Each hex digit after the point moves the binary
//      exponent by -4.
//   8. A hex exponent is 'p' or 'P', an optional sign, then the whole run of
//      decimal digits and nothing after it; it counts only after a hex
//      digit, as fact 6 has it for decimals.
//   9. A token's value comes from the bytes scan_float consumes alone: the
//      bytes after its end change nothing, so a shortcut may load them and
//      test them, as long as it ends where the grammar ends.
//
// Facts 10 to 12, on the values the conversion gives, are at the head of
// float_convert.h.
#ifndef DENSESCALE_NUMBER_IO_FLOAT_GRAMMAR_H_
#define DENSESCALE_NUMBER_IO_FLOAT_GRAMMAR_H_

#include <cstdint>

#include "number_io/char_classes.h"
#include "number_io/float_token.h"

namespace densescale {

// How a scan of the grammar ended.
enum class grammar_end { number, no_number, gave_up };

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
  if (!scan_mantissa(in, t, hex, got_digit, got_dot)) return grammar_end::gave_up;
  if (!got_digit) return hex && got_dot ? grammar_end::number : grammar_end::no_number;
  if (lower_letter(in.peek()) == (hex ? 'p' : 'e') && !scan_float_exponent(in, t))
    return grammar_end::gave_up;
  return grammar_end::number;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_FLOAT_GRAMMAR_H_
