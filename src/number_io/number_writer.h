// Writing numbers exactly as printf's "%d" and "%f" write them.
//
// The usual cases are inline here: they run for every value of a run, and
// inlined into its loops they keep their constants in registers. The exact
// routes for everything else are out of line.
//
// The precision of "%f", six decimals, is named once: fixed_decimals, and
// its power of ten fixed_pow10. The writer works on `r`, the value in units
// of its last decimal (|value| * fixed_pow10 rounded half to even), and
// writes r / fixed_pow10 with that many decimals. fixed_decimals alone
// sets the precision; changing it touches:
// - nothing by hand in the room constants (max_fixed_length and the
//   others) and the factors of whole_part and whole_part_below_2_32: they
//   are derived from it;
// - whatever a static_assert then stops at, each beside its proof: the
//   divisions' shifts, the usual routes' bounds, the float route's
//   exactness and the exact route's 128-bit product (number_writer.cc);
// - the digit writers that lay the six decimals out as two triples
//   (write_units_below_one, write_point_decimals, and write_units_below_ten
//   with unit_point_triples), each stopped by a static_assert, and the
//   text point_zeros, whose length is checked; the
//   echo of whole numbers in data/read_samples.cc writes point_zeros;
// - beyond the code, the format "%f" itself: the tests' oracle (snprintf's
//   "%f" in tests/ and bench/, bench/yardstick.c) and the expected texts of
//   the tests, docs/ and the manual page.
#ifndef DENSESCALE_NUMBER_IO_NUMBER_WRITER_H_
#define DENSESCALE_NUMBER_IO_NUMBER_WRITER_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number_io/byte_order.h"
#include "number_io/contract.h"
#include "number_io/uint128.h"
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

// The decimals "%f" writes.
constexpr int fixed_decimals = 6;

static_assert(fixed_decimals >= 1 && fixed_decimals <= 9, "units of a value below one in 32 bits");

// 10^fixed_decimals: the units of the last decimal in one.
constexpr uint32_t fixed_pow10 = [] {
  uint32_t p = 1;
  for (int k = 0; k < fixed_decimals; ++k) p *= 10;
  return p;
}();

// How many decimal digits `n` has (1 for zero).
constexpr int count_digits(uint64_t n) {
  int count = 1;
  for (; n >= 100; n /= 100) count += 2;
  return count + (n >= 10);
}

// "." and fixed_decimals zeros, what a whole number ends with. A view of
// a literal, whose NUL follows it: a copy of a literal compiles to stores
// of constants, where a named array's bytes would be loaded from memory.
inline constexpr std::string_view point_zeros = ".000000";
static_assert(point_zeros.size() == 1 + fixed_decimals, "a point and the decimals' zeros");

// Room "%f" needs for any double: a sign, 309 integer digits, a point and
// the decimals, and three bytes to spare.
constexpr size_t max_fixed_length = 1 + 309 + 1 + fixed_decimals + 3;
// Room "%f" needs for any float: a sign, 39 integer digits, a point, the
// decimals, and one scratch byte.
constexpr size_t max_float_fixed_length = 1 + 39 + 1 + fixed_decimals + 1;
// Room "%d" needs for any 32-bit integer.
constexpr size_t max_int_length = 11;

// Writes `value` as "%d" does; returns the end of what was written. All of
// the max_int_length bytes at `out` may be used.
char* format_int(int32_t value, char* out);

// Writes `value` as "%f" does: every integer digit, fixed_decimals
// decimals rounded half to even on the exact binary value, "-" on negative
// zero, and "inf", "-inf", "nan" or "-nan". Returns the end of what was
// written. All of the max_fixed_length bytes at `out` may be used: a few
// past the end are scratch.
inline char* format_fixed(double value, char* out);

// Writes `value`, widened to double, as "%f" does: what format_fixed writes
// for it, by a shorter route that only a float's precision allows. All of
// the max_float_fixed_length bytes at `out` may be used.
inline char* format_float_fixed(float value, char* out);

// format_fixed by its usual route alone: what it writes, at most
// max_quick_fixed_length bytes with scratch, or nullptr for a value that
// needs the exact route, with scratch bytes written.
inline char* try_format_fixed(double value, char* out);

// try_format_fixed at an `out` that holds a '-' already, which a positive
// value's first digit overwrites: a loop that writes the '-' with the bytes
// before the value spares a store. nullptr for a value the usual route does
// not take, having written nothing.
inline char* try_format_fixed_after_minus(double value, char* out);

// The usual route of format_fixed takes values of fewer than
// quick_units_limit units: fewer than 2^32, so that they are below 10^4
// and the divisions by 1000 that write them are 32-bit.
constexpr uint64_t quick_units_limit = uint64_t{1} << 32;
static_assert((quick_units_limit - 1) / fixed_pow10 < 10'000,
              "whole parts below 10^4, for write_below_ten_thousand");

// Bytes try_format_fixed may use: a sign, the integer digits below 10^4, a
// point, the decimals and a scratch byte.
constexpr size_t max_quick_fixed_length =
    1 + count_digits((quick_units_limit - 1) / fixed_pow10) + 1 + fixed_decimals + 1;

// format_float_fixed by its usual route alone, for values below 2^32 in
// magnitude: what it writes, at most max_quick_float_fixed_length bytes
// with scratch, or nullptr, having written nothing, for any other.
inline char* try_format_float_fixed(float value, char* out);

// try_format_float_fixed at an `out` that holds a '-' already, which a
// positive value's first digit overwrites: a loop that writes the '-' with
// the bytes before the value spares a store. nullptr, having written
// nothing, for a value the usual route does not take.
inline char* try_format_float_fixed_after_minus(float value, char* out);

// The usual route of format_float_fixed takes values below 2^32: fewer
// than float_quick_units_limit units, a number exact in double and below
// 2^52, the reach of write_units_below_2_52.
constexpr uint64_t float_quick_units_limit = (uint64_t{1} << 32) * fixed_pow10;
static_assert(float_quick_units_limit <= uint64_t{1} << 52, "below 2^52: write_units_below_2_52");

// Bytes try_format_float_fixed may use: a sign, the integer digits below
// 2^32, a point, the decimals and a scratch byte.
constexpr size_t max_quick_float_fixed_length =
    1 + count_digits(UINT32_MAX) + 1 + fixed_decimals + 1;

// format_fixed by the exact route alone, for any value.
char* format_fixed_slowly(double value, char* out);

// format_fixed_slowly of `value` widened to double by the processor, at
// run time, as printf's caller widens it.
char* format_float_fixed_slowly(float value, char* out);

// Writes `n` in decimal, at least `min_digits` digits, and nothing past the
// end.
char* write_u64(uint64_t n, int min_digits, char* out);

// "000" to "999" as four-byte words, the first digit in the lowest byte, so
// that one load and one store write three digits. The fourth byte is zero.
constexpr std::array<uint32_t, 1000> make_digit_triples() {
  std::array<uint32_t, 1000> triples{};
  for (uint32_t n = 0; n < 1000; ++n)
    triples[n] = ('0' + n / 100) | ('0' + n / 10 % 10) << 8 | ('0' + n % 10) << 16;
  return triples;
}

inline constexpr std::array<uint32_t, 1000> digit_triples = make_digit_triples();

// Writes the three digits of `n` < 1000, and one scratch byte after them.
inline void write_triple(uint64_t n, char* out) {
  DENSESCALE_ASSERT(n < 1000);
  store_le32(out, digit_triples[n]);
}

// "0" to "999" without leading zeros as four-byte words, the first digit in
// the lowest byte and the digit count in the highest, so that one load, one
// store and one add write a number below 1000, with no branch on its size.
constexpr std::array<uint32_t, 1000> make_leading_triples() {
  std::array<uint32_t, 1000> words{};
  for (uint32_t n = 0; n < 1000; ++n) {
    uint32_t count = n < 10 ? 1 : n < 100 ? 2 : 3;
    words[n] = digit_triples[n] >> (8 * (3 - count)) | count << 24;
  }
  return words;
}

inline constexpr std::array<uint32_t, 1000> leading_triples = make_leading_triples();

// Writes `n` < 1000 without leading zeros, and scratch bytes after it: four
// bytes in all.
inline char* write_leading_triple(uint64_t n, char* out) {
  DENSESCALE_ASSERT(n < 1000);
  uint32_t word = leading_triples[n];
  store_le32(out, word);
  return out + (word >> 24);
}

// Writes `n` in decimal, three digits at a time, and scratch bytes after
// it. Numbers written are mostly below 10^9: those take no loop.
inline char* write_unsigned(uint64_t n, char* out) {
  if (n < 1000) return write_leading_triple(n, out);
  if (n < 1'000'000) {
    out = write_leading_triple(n / 1000, out);
  } else if (n < 1'000'000'000) {
    out = write_leading_triple(n / 1'000'000, out);
    write_triple(n / 1000 % 1000, out);
    out += 3;
  } else {
    return write_u64(n, 1, out);
  }
  write_triple(n % 1000, out);
  return out + 3;
}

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

// `r` / fixed_pow10, for any `r`, by a multiply (see division_factor): in
// code it deems cold the compiler may pick a slow divide instruction.
inline uint64_t whole_part(uint64_t r) {
  return static_cast<uint64_t>((static_cast<uint128>(r) * whole_part_factor) >> whole_part_shift);
}

// Writes `r` < fixed_pow10 units: "0." is one store, and no division is
// needed for the whole part.
inline char* write_units_below_one(uint64_t r, char* out) {
  DENSESCALE_ASSERT(r < fixed_pow10);
  static_assert(fixed_decimals == 2 * 3, "the decimals are written as two triples");
  auto fraction = static_cast<uint32_t>(r);  // divided by 1000 as 32 bits: a shorter multiply
  // Four bytes, which the digits then overwrite: a two-byte store of a
  // constant takes two instructions.
  std::memcpy(out, "0.00", 4);
  write_triple(fraction / 1000, out + 2);
  write_triple(fraction % 1000, out + 5);
  return out + 2 + fixed_decimals;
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

// write_unsigned for `n` < 2^32: its divisions by 1000 multiply 32-bit
// numbers by an immediate, where 64-bit ones take a full-width multiply.
inline char* write_below_2_32(uint32_t n, char* out) {
  if (n < 1000) return write_leading_triple(n, out);
  if (n >= 1'000'000) return write_unsigned(n, out);
  uint32_t high = n / 1000;
  out = write_leading_triple(high, out);
  write_triple(n - high * 1000, out);
  return out + 3;
}

// Writes `r` < float_quick_units_limit units (the echo's floats) with
// the decimals, and one scratch byte after them: below 2^52, and a whole
// part below 2^32.
inline char* write_units_below_2_52(uint64_t r, char* out) {
  DENSESCALE_ASSERT(r < float_quick_units_limit);
  auto whole = static_cast<uint32_t>(whole_part(r));
  auto fraction = static_cast<uint32_t>(r) - whole * fixed_pow10;
  return write_point_decimals(fraction, write_below_2_32(whole, out));
}

// Writes `n` < 10^4 without leading zeros, and scratch bytes after it.
inline char* write_below_ten_thousand(uint32_t n, char* out) {
  DENSESCALE_ASSERT(n < 10'000);
  if (n < 1000) return write_leading_triple(n, out);
  uint32_t high = n / 1000;
  *out = static_cast<char>('0' + high);
  write_triple(n - high * 1000, out + 1);
  return out + 4;
}

// The shift of whole_part_below_2_32's multiply: with it r * excess < 2^50
// for every r below 2^32, as division_factor needs, and the factor fits an
// immediate operand, below 2^31.
constexpr int whole_part_below_2_32_shift = 50;
constexpr uint32_t whole_part_below_2_32_factor =
    static_cast<uint32_t>(static_cast<uint64_t>(division_factor(whole_part_below_2_32_shift)));
static_assert(division_factor(whole_part_below_2_32_shift) < uint128{1} << 31,
              "a factor that fits an immediate operand");
static_assert(division_excess(whole_part_below_2_32_shift) <=
                  uint128{1} << (whole_part_below_2_32_shift - 32),
              "every 32-bit r times the excess is below 2^shift");

// whole_part() for `r` < 2^32, by a multiply whose factor fits an
// immediate. Checked for every such r.
inline uint32_t whole_part_below_2_32(uint32_t r) {
  return static_cast<uint32_t>((uint64_t{r} * whole_part_below_2_32_factor) >>
                               whole_part_below_2_32_shift);
}

// Writes `r` < 2^32 units, whose whole part is below 10^4, with the
// decimals, and one scratch byte after them.
inline char* write_units_below_2_32(uint32_t r, char* out) {
  uint32_t whole = whole_part_below_2_32(r);
  return write_point_decimals(r - whole * fixed_pow10, write_below_ten_thousand(whole, out));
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
// in place of two additions, a truncating conversion and a cap.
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

// How much nearer its integer than one half the usual route of
// format_fixed needs a rounded y: see try_format_fixed_after_minus.
constexpr double quick_margin = 0x1p-19;

// The usual case rounds in double: y = |value| * fixed_pow10 is within
// y * 2^-53 of the exact product, and n = y rounded to an integer. When y
// is clearly nearer n than one half, allowing for that error (and one unit
// of the bound itself), the exact product rounds to n too. Values near a
// half, and all others, take the exact route.
// Below quick_units_limit, 2^32, that allowance, y * 2^-51, stays under
// quick_margin, so one fixed margin does: no multiply. From 2^32 on, n
// goes to the exact route too. NaN fails the margin, and so do the
// infinities and all from 2^63 on, whose n is -2^63.
[[gnu::always_inline]] inline char* try_format_fixed_after_minus(double value, char* out) {
  static_assert(static_cast<double>(quick_units_limit) * 0x1p-51 <= quick_margin,
                "the allowance below the usual route's bound is within the margin");
  double y = std::fabs(value) * static_cast<double>(fixed_pow10);
  int64_t n = rounded_to_integer(y);
  // Not "!(... < margin)": NaN passes this test, which lets the margin be
  // an operand in memory, and leaves the route at the 2^32 test, its n
  // being -2^63.
  if (std::fabs(y - static_cast<double>(n)) >= 0.5 - quick_margin) return nullptr;
  auto r = static_cast<uint64_t>(n);
  char* p = out + std::signbit(value);
  // Scaled values inside their bounds are below one: without the hint the
  // compiler makes this the taken jump, and a jump back.
  if (r < 10 * fixed_pow10) [[likely]]
    return write_units_below_ten(static_cast<uint32_t>(r), p);
  if (r < quick_units_limit) return write_units_below_2_32(static_cast<uint32_t>(r), p);
  return nullptr;
}

[[gnu::always_inline]] inline char* try_format_fixed(double value, char* out) {
  *out = '-';  // a positive value's first digit overwrites it
  return try_format_fixed_after_minus(value, out);
}

[[gnu::always_inline]] inline char* format_fixed(double value, char* out) {
  char* end = try_format_fixed(value, out);
  return end != nullptr ? end : format_fixed_slowly(value, out);
}

// A float's 24-bit significand times fixed_pow10 = 5^6 * 2^6 needs at most
// 24 + 14 bits, so y = |value| * fixed_pow10 is exact in double, and
// rounding y to an integer, ties to even, is exactly what "%f" does to the
// decimals. No margin is needed.
// |value| < 2^32 just when r < float_quick_units_limit, 2^32 * fixed_pow10,
// which is exact in double: a larger value has y at least that, and
// infinities and NaN have r = 2^63. So the test waits until r is known to
// be one or more, where values below one skip it.
[[gnu::always_inline]] inline char* try_format_float_fixed_after_minus(float value, char* out) {
  static_assert((fixed_pow10 >> fixed_decimals) < uint64_t{1} << (53 - 24),
                "a float's significand times 5^decimals is exact in double");
  double wide = value;
  double magnitude = std::fabs(wide);
  // An echoed value is seldom exactly one: no test of its own for it. The
  // sign comes from the double: one instruction fewer than from the float.
  char* p = out + std::signbit(wide);
  auto r = static_cast<uint64_t>(rounded_to_integer(magnitude * static_cast<double>(fixed_pow10)));
  // Branches on the size, not write_units_below_ten: that one runs
  // fewer instructions here, but the reading loop takes a third longer with
  // it (the wall time of bench/compare.sh's mix).
  if (r < fixed_pow10) return write_units_below_one(r, p);
  if (r >= float_quick_units_limit) return nullptr;  // so r < 2^52
  return write_units_below_2_52(r, p);
}

// For the echo's checked loop, where values of 2^32 or more, infinities and
// NaN go: a value for the exact route leaves by one test, before any work.
[[gnu::always_inline]] inline char* try_format_float_fixed(float value, char* out) {
  if (!(std::fabs(value) < 0x1p32f)) return nullptr;
  *out = '-';  // a positive value's first digit overwrites it
  return try_format_float_fixed_after_minus(value, out);
}

[[gnu::always_inline]] inline char* format_float_fixed(float value, char* out) {
  char* end = try_format_float_fixed(value, out);
  return end != nullptr ? end : format_float_fixed_slowly(value, out);
}

#endif  // DENSESCALE_NUMBER_IO_NUMBER_WRITER_H_
