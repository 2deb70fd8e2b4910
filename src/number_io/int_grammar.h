// The grammar of "%d", written once for the reader's three scans of it:
// read_padded_int (int_shortcut.h), which takes the common token in the
// padded window; number_reader's read_short_int, which takes it near the end
// of the buffered bytes; and number_reader::read_int, which takes every
// token, across refills, and is the grammar in code.
//
// After the white space the reader skips first, a token is
//
//   [+-]? digit+
//
// and its value is that of the digits with the sign. The facts the scans
// rely on are numbered here, and each scan cites those it relies on as
// "fact N of the grammar of %d". A change to read_int that breaks one must
// change the scans citing it. (int_grammar_test holds all three scans to
// sscanf's "%d".)
//
//   1. White space (isspace in the C locale) before the token is skipped;
//      the end of the input there, with nothing but white space before it,
//      is the end of the file, not a failed number.
//   2. A token starts with at most one sign, '+' or '-', then a digit: any
//      other byte there, a second sign included, is no number (the sign is
//      consumed, as fscanf consumes it).
//   3. The token's digits are the whole run of decimal digits after the
//      sign: it ends at the first byte that is no digit, whatever that byte
//      is, and leaves it. So a scan that sees white space right after its
//      digits has taken the whole token.
//   4. Leading zeros count for nothing. A value outside the signed 32-bit
//      range, -2^31 to 2^31 - 1, is out of range, however long the run (what
//      fscanf stores there is undefined; the reader says so instead).
//   5. A run of at most max_unchecked_int_digits digits is below 10^9, well
//      within the range with either sign: a scan that takes no more needs no
//      range check.
#ifndef DENSESCALE_NUMBER_IO_INT_GRAMMAR_H_
#define DENSESCALE_NUMBER_IO_INT_GRAMMAR_H_

#include <cstdint>

#include "number_io/digit_words.h"

namespace densescale {

// The most digits of a token whose value is in range whatever they are
// (fact 5): 10^9 - 1 < 2^31 - 1.
inline constexpr int max_unchecked_int_digits = 9;
static_assert(pow10_u64[max_unchecked_int_digits] - 1 <= INT32_MAX, "fact 5 of the grammar of %d");

// The largest magnitude a token with the sign `negative` may have (fact 4).
constexpr uint64_t max_int_magnitude(bool negative) {
  return negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_INT_GRAMMAR_H_
