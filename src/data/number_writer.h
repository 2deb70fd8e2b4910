// Writing numbers exactly as printf's "%d" and "%f" write them.
#ifndef DENSESCALE_DATA_NUMBER_WRITER_H_
#define DENSESCALE_DATA_NUMBER_WRITER_H_

#include <cstddef>
#include <cstdint>

// Room "%f" needs for any double: a sign, 309 integer digits, a point and
// six decimals.
constexpr size_t max_fixed6_length = 320;
// Room "%d" needs for any 32-bit integer.
constexpr size_t max_int_length = 11;

// Writes `value` as "%d" does; returns the end of what was written. All of
// the max_int_length bytes at `out` may be used.
char* format_int(int32_t value, char* out);

// Writes `value` as "%f" does: every integer digit, six decimals rounded
// half to even on the exact binary value, "-" on negative zero, and "inf",
// "-inf", "nan" or "-nan". Returns the end of what was written. All of the
// max_fixed6_length bytes at `out` may be used: a few past the end are
// scratch.
char* format_fixed6(double value, char* out);

// Writes `value`, widened to double, as "%f" does: what format_fixed6 writes
// for it, by a shorter route that only a float's precision allows.
char* format_float_fixed6(float value, char* out);

#endif  // DENSESCALE_DATA_NUMBER_WRITER_H_
