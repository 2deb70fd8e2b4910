// Writing a value as "%f" does from `r`, its units of the last decimal
// (fixed_precision.h): the whole part by a multiply, the decimals as two
// triples, and the rounding of a double to its units.
#ifndef DENSESCALE_NUMBER_IO_FIXED_UNITS_H_
#define DENSESCALE_NUMBER_IO_FIXED_UNITS_H_

#include <array>
#include <cstdint>
#include <cstring>

#include "number_io/byte_order.h"
#include "number_io/contract.h"
#include "number_io/digit_writers.h"
#include "number_io/fixed_precision.h"
#include "number_io/uint128.h"
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace densescale {

// The factor by which a multiply and a right shift by `shift` divide by
// fixed_pow10: 2^shift / fixed_pow10 rounded up. It times fixed_pow10
// exceeds 2^shift by division_excess(shift), less than fixed_pow10, so
// r * factor / 2^shift exceeds r / fixed_pow10 by r * excess / 2^shift /
// fixed_pow10. While r * excess < 2^shift that is under 1 / fixed_pow10,
// and the remainder's part of the quotient, at most 1 - 1 / fixed_pow10,
// never reaches the next integer: the quotient is exact.
constexpr uint128 division_factor(int shift) {
  return ((uint128{1} << shift) + (fixed_pow10 - 1)) / fixed_pow10;
}
// division_factor(shift) * fixed_pow10 - 2^shift.
constexpr uint128 division_excess(int shift) {
  return division_factor(shift) * fixed_pow10 - (uint128{1} << shift);
}

// The shift of whole_part's multiply: with it r * excess < 2^82 for every
// 64-bit r, as division_factor needs, and the factor fits 64 bits.
constexpr int whole_part_shift = 82;
constexpr uint64_t whole_part_factor = static_cast<uint64_t>(division_factor(whole_part_shift));
static_assert(division_factor(whole_part_shift) >> 64 == 0, "a 64-bit factor");
static_assert(division_excess(whole_part_shift) <= uint128{1} << (whole_part_shift - 64),
              "every 64-bit r times the excess is below 2^shift");

// `r` / fixed_pow10, for any `r`, by a multiply (see division_factor).
inline uint64_t whole_part(uint64_t r) {
  return static_cast<uint64_t>((static_cast<uint128>(r) * whole_part_factor) >> whole_part_shift);
}

// Writes "." and the decimals of `fraction` < fixed_pow10, and one scratch
// byte after them. Whole numbers, which many inputs are, write point_zeros
// with one store.
inline char* write_point_decimals(uint32_t fraction, char* out) {
  DENSESCALE_ASSERT(fraction < fixed_pow10);
  static_assert(fixed_decimals == 2 * 3, "the decimals are written as two triples");
  static_assert(point_zeros.size() + 1 == 8, "point_zeros and its NUL are one 8-byte store");
  if (fraction == 0) {
    std::memcpy(out, point_zeros.data(), 8);  // and a scratch NUL
    return out + fixed_decimals + 1;
  }
  *out = '.';
  write_triple(fraction / 1000, out + 1);
  write_triple(fraction % 1000, out + 4);
  return out + fixed_decimals + 1;
}

// The units of values below 2^32, which the float route of the writer
// takes: a number exact in double and below 2^52.
constexpr uint64_t float_quick_units_limit = (uint64_t{1} << 32) * fixed_pow10;
static_assert(float_quick_units_limit <= uint64_t{1} << 52, "below 2^52: write_units_below_2_52");

// Writes `r` < float_quick_units_limit units (the echo's floats) with
// the decimals, and one scratch byte after them: below 2^52, and a whole
// part below 2^32.
inline char* write_units_below_2_52(uint64_t r, char* out) {
  DENSESCALE_ASSERT(r < float_quick_units_limit);
  auto whole = static_cast<uint32_t>(whole_part(r));
  auto fraction = static_cast<uint32_t>(r) - whole * fixed_pow10;
  return write_point_decimals(fraction, write_unsigned(whole, out));
}

// The whole digit, the point and the first three decimals of `t`
// thousandths, for every t < 10^4, "0.000" to "9.999", as little-endian
// words with three zero bytes after them: one load and one store write
// them. 80 KB, of which values below one, as most scaled values are, use
// the first 8 KB.
constexpr std::array<uint64_t, 10'000> make_unit_point_triples() {
  std::array<uint64_t, 10'000> words{};
  for (uint32_t t = 0; t < 10'000; ++t)
    words[t] =
        uint64_t{'0' + t / 1000} | uint64_t{'.'} << 8 | uint64_t{digit_triples[t % 1000]} << 16;
  return words;
}

inline constexpr std::array<uint64_t, 10'000> unit_point_triples = make_unit_point_triples();

// Writes `r` < 10 * fixed_pow10 units with the decimals, and one scratch
// byte after them, with no branch on whether the value is below one, one,
// or more: scaled values are all three, in random order.
inline char* write_units_below_ten(uint32_t r, char* out) {
  DENSESCALE_ASSERT(r < 10 * fixed_pow10);
  static_assert(fixed_decimals == 2 * 3, "unit_point_triples holds the first three decimals");
  uint32_t thousandths = r / 1000;
  store_le64(out, unit_point_triples[thousandths]);
  write_triple(r - thousandths * 1000, out + 5);
  return out + 2 + fixed_decimals;
}

// `y`, below 2^52, rounded to the nearest integer, ties to even.
inline double nearest_integer(double y) {
  DENSESCALE_ASSERT(y < 0x1p52);
  return (y + 0x1p52) - 0x1p52;
}

// `y` >= 0 rounded to the nearest integer, ties to even; INT64_MIN for NaN
// and for 2^63 and more. Both routes round in the rounding mode in force,
// which nothing here changes from to-nearest. On x86-64 it is one
// conversion, which rounds by that mode and gives INT64_MIN out of range,
// in place of two additions, a truncating conversion and a cap: by
// additions there, bench/compare.sh's mix ran 5.6% more instructions.
inline int64_t rounded_to_integer(double y);

// rounded_to_integer by additions, for any machine.
inline int64_t rounded_to_integer_portably(double y) {
  DENSESCALE_ASSERT(!(y < 0));
  if (y < 0x1p52) return static_cast<int64_t>(nearest_integer(y));
  if (y < 0x1p63) return static_cast<int64_t>(y);  // an integer already
  return INT64_MIN;
}

inline int64_t rounded_to_integer(double y) {
  DENSESCALE_ASSERT(!(y < 0));
#if defined(__x86_64__) && defined(__SSE2__)
  return _mm_cvtsd_si64(_mm_set_sd(y));
#else
  return rounded_to_integer_portably(y);
#endif
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_FIXED_UNITS_H_
