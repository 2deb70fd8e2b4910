// The classes of bytes that the number grammars test, in the C locale, in
// one place for the grammar, its shortcuts and the reader.
#ifndef DENSESCALE_NUMBER_IO_CHAR_CLASSES_H_
#define DENSESCALE_NUMBER_IO_CHAR_CLASSES_H_

#include <array>
#include <cstdint>

namespace densescale {

// White space as isspace() has it in the C locale.
inline bool is_c_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 1 for the bytes of a sign, '+' and '-', and 0 for every other.
inline constexpr auto sign_length = [] {
  std::array<uint8_t, 256> length{};
  length['+'] = length['-'] = 1;
  return length;
}();

// Folds an ASCII letter to lower case; other bytes never compare equal to a
// lower-case letter after this, except their own lower-case forms.
[[gnu::always_inline]] inline int lower_letter(int c) { return c | 0x20; }

// Whether `c` is '0' to '9'.
[[gnu::always_inline]] inline bool is_decimal_digit(int c) {
  return static_cast<unsigned>(c - '0') < 10;
}

// The value of a hex digit, or -1.
[[gnu::always_inline]] inline int hex_digit_value(int c) {
  if (is_decimal_digit(c)) return c - '0';
  int l = lower_letter(c);
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_CHAR_CLASSES_H_
