#include "data/number_writer.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 uint128;

// Two decimal digits for every number below 100.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `n` < 100.
inline void write_pair(uint64_t n, char* out) { std::memcpy(out, digit_pairs + 2 * n, 2); }

// How many decimal digits `n` has (1 for zero).
inline int count_digits(uint64_t n) {
  int count = 1;
  for (; n >= 100; n /= 100) count += 2;
  return count + (n >= 10);
}

// Writes `n` in decimal, at least `min_digits` digits, two at a time from
// the right.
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

static_assert(std::endian::native == std::endian::little,
              "a digit triple is stored as one little-endian word");

// "000" to "999" as four-byte words, the first digit in the lowest byte, so
// that one load and one store write three digits. The fourth byte is zero.
constexpr std::array<uint32_t, 1000> make_triples() {
  std::array<uint32_t, 1000> triples{};
  for (uint32_t n = 0; n < 1000; ++n)
    triples[n] = ('0' + n / 100) | ('0' + n / 10 % 10) << 8 | ('0' + n % 10) << 16;
  return triples;
}

constexpr std::array<uint32_t, 1000> digit_triples = make_triples();

// Writes the three digits of `n` < 1000, and one scratch byte after them.
inline void write_triple(uint64_t n, char* out) { std::memcpy(out, &digit_triples[n], 4); }

// Writes `n` < 1000 without leading zeros, and scratch bytes after it.
inline char* write_leading_triple(uint64_t n, char* out) {
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  int zeros = n < 100;
  uint32_t word = digit_triples[n] >> (8 * zeros);
  std::memcpy(out, &word, 4);
  return out + 3 - zeros;
}

// Writes `n` in decimal, three digits at a time, and scratch bytes after
// it. Numbers written are mostly below 10^9: those take no loop.
[[gnu::always_inline]] inline char* write_unsigned(uint64_t n, char* out) {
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

// Writes `n` in decimal, at least `min_digits` digits.
char* write_digits(uint128 n, int min_digits, char* out) {
  if (n >> 64 == 0) return write_u64(static_cast<uint64_t>(n), min_digits, out);
  constexpr uint64_t e19 = 10'000'000'000'000'000'000u;
  out = write_digits(n / e19, min_digits > 19 ? min_digits - 19 : 1, out);
  return write_u64(static_cast<uint64_t>(n % e19), 19, out);
}

// Writes the integer m * 2^e (e >= 0) in decimal, limb by limb in base 10^9.
// Only values of 2^107 and more come here, where a double is an integer.
char* write_big_integer(uint64_t m, int e, char* out) {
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
    for (; carry != 0; carry /= limb_base)
      limbs[n++] = static_cast<uint32_t>(carry % limb_base);
  }
  out = write_u64(limbs[n - 1], 1, out);
  for (int i = n - 2; i >= 0; --i) out = write_u64(limbs[i], 9, out);
  return out;
}

// Writes `r` / 10^6 with six decimals.
[[gnu::always_inline]] inline char* write_millionths(uint64_t r, char* out) {
  uint32_t fraction;
  if (r < 1'000'000) {  // most scaled values: no division for the whole part
    *out++ = '0';
    fraction = static_cast<uint32_t>(r);
  } else {
    uint64_t whole = r / 1'000'000;
    fraction = static_cast<uint32_t>(r - whole * 1'000'000);
    out = write_unsigned(whole, out);
  }
  *out = '.';
  write_triple(fraction / 1000, out + 1);
  write_triple(fraction % 1000, out + 4);
  return out + 7;
}

// Everything the double route of format_fixed6 leaves: values of 2^32 and
// more, values too near a half-millionth to round in double, infinities and
// NaN. Kept out of line so that the usual case pays for none of its
// registers.
[[gnu::noinline]] char* format_fixed6_slowly(double value, char* out) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  if (bits >> 63) *out++ = '-';
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) {
    std::memcpy(out, fraction == 0 ? "inf" : "nan", 3);
    return out + 3;
  }
  // |value| = m * 2^e exactly.
  uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  int e = biased == 0 ? -1074 : biased - 1075;
  // |value| * 10^6 = m * 10^6 * 2^e, below 2^73 * 2^e; rounded half to even
  // to an integer, that holds the six decimals.
  uint128 scaled = uint128{m} * 1'000'000;
  uint128 rounded;
  if (e >= 0) {
    if (e > 127 - 73) {
      out = write_big_integer(m, e, out);
      std::memcpy(out, ".000000", 7);
      return out + 7;
    }
    rounded = scaled << e;
  } else if (e < -100) {
    rounded = 0;  // below 2^73 / 2^101, far under one half
  } else {
    int s = -e;
    rounded = scaled >> s;
    uint128 rest = scaled & ((uint128{1} << s) - 1);
    uint128 half = uint128{1} << (s - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }
  if (rounded >> 64 != 0) {
    out = write_digits(rounded / 1'000'000, 1, out);
    *out++ = '.';
    return write_digits(rounded % 1'000'000, 6, out);
  }
  return write_millionths(static_cast<uint64_t>(rounded), out);
}

}  // namespace

char* format_int(int32_t value, char* out) {
  int64_t v = value;
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  return write_unsigned(static_cast<uint64_t>(v), out);
}

// This runs twice for every value of a run; benchmark it.
//
// The usual case rounds in double: y = |value| * 10^6 is within y * 2^-53
// of the exact product, and n = y rounded to an integer. When y is clearly
// nearer n than one half, allowing for that error (and one unit of the
// bound itself), the exact product rounds to n too. Values near a half, and
// all others, take the exact route.
char* format_fixed6(double value, char* out) {
  double magnitude = std::fabs(value);
  if (magnitude < 0x1p32) {  // so y < 2^52: false for infinities and NaN
    double y = magnitude * 1e6;
    double n = (y + 0x1p52) - 0x1p52;  // to the nearest integer, ties to even
    if (std::fabs(y - n) < 0.5 - y * 0x1p-51) {
      char* p = out + std::signbit(value);
      *out = '-';
      return write_millionths(static_cast<uint64_t>(n), p);
    }
  }
  return format_fixed6_slowly(value, out);
}

// This runs for every value echoed; benchmark it.
//
// A float's 24-bit significand times 10^6 = 15625 * 2^6 needs at most 38
// bits, so y = |value| * 10^6 is exact in double, and rounding y to an
// integer, ties to even, is exactly what "%f" does to the six decimals. No
// margin is needed.
char* format_float_fixed6(float value, char* out) {
  double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude < 0x1p32) {  // so y < 2^52: false for infinities and NaN
    double y = magnitude * 1e6;
    double n = (y + 0x1p52) - 0x1p52;
    char* p = out + std::signbit(value);
    *out = '-';
    return write_millionths(static_cast<uint64_t>(n), p);
  }
  return format_fixed6_slowly(value, out);
}
