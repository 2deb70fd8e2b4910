#include "data/number_writer.h"

#include <bit>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 uint128;

// Writes the decimal digits of `n`, at least `min_digits` of them.
char* write_digits(uint128 n, int min_digits, char* out) {
  char digits[40];
  int count = 0;
  while (n != 0 || count < min_digits) {
    digits[count++] = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  }
  while (count > 0) *out++ = digits[--count];
  return out;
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
  out = write_digits(limbs[n - 1], 1, out);
  for (int i = n - 2; i >= 0; --i) out = write_digits(limbs[i], 9, out);
  return out;
}

}  // namespace

char* format_int(int32_t value, char* out) {
  int64_t v = value;
  if (v < 0) {
    *out++ = '-';
    v = -v;
  }
  return write_digits(static_cast<uint128>(v), 1, out);
}

char* format_fixed6(double value, char* out) {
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
  out = write_digits(rounded / 1'000'000, 1, out);
  *out++ = '.';
  return write_digits(rounded % 1'000'000, 6, out);
}
