// The integer shortcut: the common "%d" token taken whole, from a start with
// padded_window bytes buffered after it (padded_source.h), so that no byte
// needs checking against the end. The facts of the grammar of "%d" it
// relies on are those numbered at the head of int_grammar.h.
#ifndef DENSESCALE_NUMBER_IO_INT_SHORTCUT_H_
#define DENSESCALE_NUMBER_IO_INT_SHORTCUT_H_

#include <cstdint>

#include "number_io/char_classes.h"
#include "number_io/digit_words.h"
#include "number_io/int_grammar.h"

namespace densescale {

// The common integer at `start`, where padded_window bytes are buffered: an
// optional sign and one to seven digits, then white space, which ends the
// token there (facts 2 and 3 of the grammar of %d). Returns where it ends,
// or null for what the reader's other scans take. Leading white space is
// the caller's (fact 1).
[[gnu::always_inline]] inline const char* read_padded_int(const char* start, int32_t& value) {
  bool negative = *start == '-';
  const char* p = start + (negative || *start == '+');
  uint64_t word = load_digit_word(p);
  int n = leading_digits(word);
  if (n == 0 || n == 8 || !is_c_space(p[n])) return nullptr;
  // Below 10^7: in range, and no sign and magnitude overflows (fact 5).
  auto magnitude = static_cast<int32_t>(digits_value(word, n));
  value = negative ? -magnitude : magnitude;
  return p + n;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_INT_SHORTCUT_H_
