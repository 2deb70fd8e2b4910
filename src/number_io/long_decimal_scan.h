// The long-decimal scan: a decimal token of any length, its digits a word
// at a time and checked against the end of the buffer once a word, for the
// tokens of more than 19 digits that short_decimal hands on
// (short_scan::long_mantissa). It ends where scan_float ends and sets what
// scan_float would set, or leaves the token to the bounded scan.
#ifndef DENSESCALE_NUMBER_IO_LONG_DECIMAL_SCAN_H_
#define DENSESCALE_NUMBER_IO_LONG_DECIMAL_SCAN_H_

#include "number_io/float_token.h"

namespace densescale {

// A decimal token at `p`, scanned a word at a time and checked against
// `end` once a word: what the grammar gives for it, of any length. Returns
// where it ends, or null for what it leaves to the bounded scan: a token
// that comes within 32 bytes of `end`, and any form but an optional sign,
// digits with an optional point, an optional "e" with an optional sign and
// one to seven digits, then a byte no higher than a blank (facts 1 to 6:
// after the sign a digit or a point starts a number, never a word). Of the
// digits past the first 19 it keeps the next 95 and whether any later one
// is nonzero (fact 12).
const char* scan_long_decimal(float_token& t, const char* p, const char* end);

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_LONG_DECIMAL_SCAN_H_
