#include "number_io/number_writer.h"

#include <bit>
#include <cstring>

#include "number_io/arithmetic_checks.h"
#include "number_io/contract.h"

namespace densescale {

namespace {

// Two decimal digits for every number below 100.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `n` < 100.
inline void write_pair(uint64_t n, char* out) {
  DENSESCALE_ASSERT(n < 100);
  std::memcpy(out, digit_pairs + 2 * n, 2);
}

// Writes `n` in decimal, at least `min_digits` digits, and nothing past the
// end: two digits at a time from the right.
char* write_u64(uint64_t n, int min_digits, char* out) {
  int count = count_digits(n);
  if (count < min_digits) count = min_digits;
  char* p = out + count;
  for (; n >= 100; n /= 100) {
    p -= 2;
    write_pair(n % 100, p);
  }
  if (n >= 10) {
    p -= 2;
    write_pair(n, p);
  } else {
    *--p = static_cast<char>('0' + n);
  }
  while (p > out) *--p = '0';
  return out + count;
}

// Writes `n` in decimal, at least `min_digits` digits.
char* write_digits(uint128 n, int min_digits, char* out) {
  if (n >> 64 == 0) return write_u64(static_cast<uint64_t>(n), min_digits, out);
  constexpr uint64_t e19 = 10'000'000'000'000'000'000u;
  out = write_digits(n / e19, min_digits > 19 ? min_digits - 19 : 1, out);
  return write_u64(static_cast<uint64_t>(n % e19), 19, out);
}

// Writes the integer m * 2^e (e >= 0) in decimal, limb by limb in base 10^9.
// Only values too large for format_finite_fixed's 128-bit product come
// here, where a double is an integer.
char* write_big_integer(uint64_t m, int e, char* out) {
  DENSESCALE_ASSERT(m != 0 && e >= 0);
  constexpr uint32_t limb_base = 1'000'000'000;
  uint32_t limbs[40];  // 10^360 > 2^1024
  int n = 0;
  for (; m != 0; m /= limb_base) limbs[n++] = static_cast<uint32_t>(m % limb_base);
  while (e > 0) {
    int shift = e < 29 ? e : 29;  // limb * 2^29 + carry stays below 2^64
    e -= shift;
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      uint64_t x = (uint64_t{limbs[i]} << shift) + carry;
      limbs[i] = static_cast<uint32_t>(x % limb_base);
      carry = x / limb_base;
    }
    for (; carry != 0; carry /= limb_base) limbs[n++] = static_cast<uint32_t>(carry % limb_base);
  }
  out = write_u64(limbs[n - 1], 1, out);
  for (int i = n - 2; i >= 0; --i) out = write_u64(limbs[i], 9, out);
  return out;
}

// The bits of m * fixed_pow10, for a double's significand m below 2^53.
constexpr int scaled_bits = 73;
static_assert(fixed_pow10 <= uint64_t{1} << (scaled_bits - 53), "m * fixed_pow10 < 2^scaled_bits");
// Shifts past which m * fixed_pow10 * 2^e rounds to zero units.
constexpr int zero_shift = 100;
static_assert(scaled_bits - (zero_shift + 1) < -1 && zero_shift < 127,
              "below 2^scaled_bits / 2^(zero_shift + 1), far under one half");

// format_fixed_slowly for a finite value whose sign is written.
[[gnu::noinline]] char* format_finite_fixed(uint64_t bits, char* out) {
  DENSESCALE_ASSERT((bits >> 52 & 0x7ff) != 0x7ff);
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  // |value| = m * 2^e exactly.
  uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  int e = biased == 0 ? -1074 : biased - 1075;
  // |value| * fixed_pow10 = m * fixed_pow10 * 2^e, below 2^scaled_bits *
  // 2^e; rounded half to even to an integer, that holds the decimals.
  uint128 scaled = uint128{m} * fixed_pow10;
  uint128 rounded;
  if (e >= 0) {
    if (e > 127 - scaled_bits) {
      out = write_big_integer(m, e, out);
      std::memcpy(out, point_zeros.data(), point_zeros.size());
      return out + point_zeros.size();
    }
    rounded = scaled << e;
  } else if (e < -zero_shift) {
    rounded = 0;  // below 2^scaled_bits / 2^(zero_shift + 1), far under one half
  } else {
    int s = -e;
    rounded = scaled >> s;
    uint128 rest = scaled & ((uint128{1} << s) - 1);
    uint128 half = uint128{1} << (s - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }
  out = write_digits(rounded / fixed_pow10, 1, out);
  *out++ = '.';
  return write_digits(rounded % fixed_pow10, fixed_decimals, out);
}

}  // namespace

// Everything the usual routes leave comes here: values of 2^32 and more,
// values too near a half unit to round in double, infinities and NaN.
// Out of line: the usual routes leave few values to it. The words first.
[[gnu::noinline]] char* format_fixed_slowly(double value, char* out) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  if (bits >> 63) *out++ = '-';
  if ((bits >> 52 & 0x7ff) != 0x7ff) return format_finite_fixed(bits, out);
  std::memcpy(out, (bits << 12) == 0 ? "inf" : "nan", 4);
  return out + 3;
}

// A NaN keeps its sign when widened on most processors, but not on all:
// RISC-V gives its default NaN, which is positive, and printf then writes
// "nan" for every NaN float. The widening is the processor's only when it
// happens at run time: inline, the compiler would fold that of a NaN it can
// see, say one the reader made from the word "-nan", and keep the sign. Out
// of line it sees none; c_library_bytes_test checks it on each machine.
// Only values of 2^32 and more, infinities and NaN come here.
[[gnu::noinline]] char* format_float_fixed_slowly(float value, char* out) {
  return format_fixed_slowly(value, out);
}

char* format_int(int32_t value, char* out) {
  int64_t v = value;
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  return write_unsigned(static_cast<uint32_t>(v), out);
}

}  // namespace densescale
