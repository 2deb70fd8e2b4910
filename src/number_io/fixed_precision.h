// The precision of "%f", named once: fixed_decimals, six decimals, and its
// power of ten fixed_pow10. The writer works on `r`, the value in units of
// its last decimal (|value| * fixed_pow10 rounded half to even), and writes
// r / fixed_pow10 with that many decimals. fixed_decimals alone sets the
// precision; changing it touches:
// - nothing by hand in the room constants (max_fixed_length and the
//   others, number_writer.h) and the factor of whole_part
//   (fixed_units.h): they are derived from it;
// - whatever a static_assert then stops at, each beside its proof: the
//   divisions' shifts, the usual routes' bounds, the float route's
//   exactness and the exact route's 128-bit product (number_writer.cc);
// - the digit writers that lay the six decimals out as two triples
//   (write_point_decimals, and write_units_below_ten with
//   unit_point_triples, fixed_units.h), each stopped by a static_assert, and the text point_zeros,
//   whose length is checked; the echo of whole numbers in data/read_samples.cc writes point_zeros;
// - beyond the code, the format "%f" itself: the tests' oracle (snprintf's
//   "%f" in tests/ and bench/, bench/yardstick.c) and the expected texts of
//   the tests, docs/ and the manual page.
#ifndef DENSESCALE_NUMBER_IO_FIXED_PRECISION_H_
#define DENSESCALE_NUMBER_IO_FIXED_PRECISION_H_

#include <cstdint>
#include <string_view>

namespace densescale {

// The decimals "%f" writes.
constexpr int fixed_decimals = 6;

static_assert(fixed_decimals >= 1 && fixed_decimals <= 9, "units of a value below one in 32 bits");

// 10^fixed_decimals: the units of the last decimal in one.
constexpr uint32_t fixed_pow10 = [] {
  uint32_t p = 1;
  for (int k = 0; k < fixed_decimals; ++k) p *= 10;
  return p;
}();

// "." and fixed_decimals zeros, what a whole number ends with. A view of
// a literal, whose NUL follows it: a copy of a literal compiles to stores
// of constants, where a named array's bytes would be loaded from memory.
inline constexpr std::string_view point_zeros = ".000000";
static_assert(point_zeros.size() == 1 + fixed_decimals, "a point and the decimals' zeros");

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_FIXED_PRECISION_H_
