// Writing numbers exactly as printf's "%d" and "%f" write them.
//
// The usual cases are inline here: they run for every value of a run. The
// exact routes for everything else are out of line, in number_writer.cc. The
// precision of "%f" is named once, in fixed_precision.h.
#ifndef DENSESCALE_NUMBER_IO_NUMBER_WRITER_H_
#define DENSESCALE_NUMBER_IO_NUMBER_WRITER_H_

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "number_io/digit_writers.h"
#include "number_io/fixed_precision.h"
#include "number_io/fixed_units.h"

namespace densescale {

// Room "%f" needs for any double: a sign, 309 integer digits, a point and
// the decimals, and three bytes to spare.
constexpr size_t max_fixed_length = 1 + 309 + 1 + fixed_decimals + 3;
// Room "%f" needs for any float: a sign, 39 integer digits, a point, the
// decimals, and one scratch byte.
constexpr size_t max_float_fixed_length = 1 + 39 + 1 + fixed_decimals + 1;
// Room "%d" needs for any 32-bit integer: a sign, ten digits and a scratch
// byte.
constexpr size_t max_int_length = 12;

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
// quick_units_limit units, 2^32: values below 10^4, within the reach of
// write_units_below_2_52.
constexpr uint64_t quick_units_limit = uint64_t{1} << 32;
static_assert(quick_units_limit <= float_quick_units_limit, "within write_units_below_2_52");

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

// Bytes try_format_float_fixed may use: a sign, the integer digits below
// 2^32, a point, the decimals and a scratch byte.
constexpr size_t max_quick_float_fixed_length =
    1 + count_digits(UINT32_MAX) + 1 + fixed_decimals + 1;

// format_fixed by the exact route alone, for any value.
char* format_fixed_slowly(double value, char* out);

// format_fixed_slowly of `value` widened to double by the processor, at
// run time, as printf's caller widens it.
char* format_float_fixed_slowly(float value, char* out);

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
  // NaN passes this test and leaves at the 2^32 test, its n being -2^63.
  if (std::fabs(y - static_cast<double>(n)) >= 0.5 - quick_margin) return nullptr;
  auto r = static_cast<uint64_t>(n);
  char* p = out + std::signbit(value);
  // Scaled values inside their bounds are below one. No branch on that
  // (write_units_below_ten): branching by the size, bench/compare.sh's
  // integers ran 5.9% more instructions, the mix 1.8%.
  if (r < 10 * fixed_pow10) [[likely]]
    return write_units_below_ten(static_cast<uint32_t>(r), p);
  if (r < quick_units_limit) return write_units_below_2_52(r, p);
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
// be ten or more, where values below ten skip it.
[[gnu::always_inline]] inline char* try_format_float_fixed_after_minus(float value, char* out) {
  static_assert((fixed_pow10 >> fixed_decimals) < uint64_t{1} << (53 - 24),
                "a float's significand times 5^decimals is exact in double");
  double wide = value;
  double magnitude = std::fabs(wide);
  char* p = out + std::signbit(wide);
  auto r = static_cast<uint64_t>(rounded_to_integer(magnitude * static_cast<double>(fixed_pow10)));
  // As the double route: branching on values below one here, %.16e ran
  // 2.9% more of bench/compare.sh's instructions, the mix 1.7%.
  if (r < 10 * fixed_pow10) return write_units_below_ten(static_cast<uint32_t>(r), p);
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

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_NUMBER_WRITER_H_
