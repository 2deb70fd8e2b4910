// The padded scan: the reader's scan of a number with padded_window bytes
// buffered after its start, so that no byte needs checking against the end
// of the buffer. The shortcuts (decimal_shortcuts.h, hex_shortcuts.h,
// int_shortcut.h) take the common forms whole within that window; the
// grammar's padded source below takes the rest of what fits it.
#ifndef DENSESCALE_NUMBER_IO_PADDED_SOURCE_H_
#define DENSESCALE_NUMBER_IO_PADDED_SOURCE_H_

#include <cstddef>
#include <cstdint>

#include "number_io/digit_words.h"
#include "number_io/float_token.h"
#include "number_io/hex_words.h"

namespace densescale {

// Bytes the padded scan may look at from the start of a number, all of them
// buffered: more than the longest number it takes and the word it loads
// past it.
inline constexpr ptrdiff_t padded_window = 64;

// The grammar's source over a buffer that holds at least padded_window
// bytes from `start`, the start of a number: no byte is checked against the
// end of the buffer. It takes at most 19 mantissa digits, 16 hex digits and
// seven exponent digits, and gives up on longer runs, so it never looks
// past start + 48; the reader's bounded scan then takes the number.
class padded_source {
 public:
  explicit padded_source(const char* start) : p_(start) {}
  int peek() const { return static_cast<unsigned char>(*p_); }
  void skip() { ++p_; }
  const char* position() const { return p_; }

  // Decimal digits a word at a time, counting leading zeros among them:
  // the value is the same (fact 5), the count only gives up sooner.
  [[gnu::always_inline]] bool mantissa_digits(plain_float_token& t, bool hex, bool after_dot,
                                              bool& got) {
    if (hex) return hex_digits(t, after_dot, got);
    for (;;) {
      uint64_t word = load_digit_word(p_);
      int n = leading_digits(word);
      if (n == 0) return true;
      if (t.ndigits + n > max_significand_digits) return false;
      t.significand = t.significand * digit_word_pow10[n] + digits_value(word, n);
      t.ndigits += n;
      if (after_dot) t.exponent -= n;
      got = true;
      p_ += n;
      if (n < 8) return true;
    }
  }

  // At most seven digits, as one word: a longer run gives up, since the
  // grammar takes the whole run (facts 6 and 8).
  [[gnu::always_inline]] bool exponent_digits(int64_t& value, bool& got) {
    uint64_t word = load_digit_word(p_);
    int n = leading_digits(word);
    if (n == 8) return false;
    if (n > 0) value = static_cast<int64_t>(digits_value(word, n));
    got = n > 0;
    p_ += n;
    return true;
  }

 private:
  // Hex digits a word at a time, counting leading zeros among them; the run
  // ends at the first byte that is no hex digit (fact 7).
  [[gnu::always_inline]] bool hex_digits(plain_float_token& t, bool after_dot, bool& got) {
    for (;;) {
      uint64_t word = load_digit_word(p_);
      uint64_t not_hex = classify_hex_bytes(word);
      int n = leading_hex_digits(not_hex);
      if (n == 0) return true;
      if (t.ndigits + n > max_hex_significand_digits) return false;
      t.significand = t.significand << (4 * n) | hex_digits_value(word, not_hex, n);
      t.ndigits += n;
      if (after_dot) t.exponent -= 4 * n;
      got = true;
      p_ += n;
      if (n < 8) return true;
    }
  }

  const char* p_;
};

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_PADDED_SOURCE_H_
