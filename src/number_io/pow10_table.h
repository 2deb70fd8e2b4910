// 128-bit approximations of the powers of ten a float conversion can need,
// worked out by the compiler from exact integer arithmetic.
//
// Entry q - pow10_min_exponent holds, for q from pow10_min_exponent to
// pow10_max_exponent, the integer T with 2^127 <= T < 2^128 and the binary
// exponent b such that
//
//   T = floor(10^q / 2^b).
//
// For q >= 0, 10^q = 5^q * 2^q and 5^q < 2^128, so T is 5^q shifted up and
// exact. For q < 0, T = floor(2^-b / 5^-q), found by long division, and is
// never exact: 5^-q is odd and greater than one.
//
// A token of at most 19 significant digits is w * 10^q with 1 <= w < 10^19.
// Below 10^-65 it is under 10^-46, less than half the least subnormal
// 2^-149; from 10^39 on it is above the largest float. The table covers the
// exponents in between.
#ifndef DENSESCALE_NUMBER_IO_POW10_TABLE_H_
#define DENSESCALE_NUMBER_IO_POW10_TABLE_H_

#include <array>
#include <cstdint>

#include "number_io/uint128.h"

namespace densescale {

inline constexpr int pow10_min_exponent = -65;
inline constexpr int pow10_max_exponent = 38;

// One power of ten: T = high * 2^64 + low, and b.
struct pow10_entry {
  uint64_t high;
  uint64_t low;
  int binary_exponent;
};

namespace pow10_generator {

// A 192-bit unsigned integer, lowest word first: wide enough for 5^65 < 2^151
// and twice it.
struct wide {
  uint64_t w[3] = {0, 0, 0};
};

constexpr wide times_five(wide x) {
  uint128 carry = 0;
  for (uint64_t& word : x.w) {
    uint128 t = uint128{word} * 5 + carry;
    word = static_cast<uint64_t>(t);
    carry = t >> 64;
  }
  return x;
}

constexpr int bit_length(const wide& x) {
  for (int i = 2; i >= 0; --i)
    for (int bit = 63; bit >= 0; --bit)
      if ((x.w[i] >> bit) & 1) return 64 * i + bit + 1;
  return 0;
}

constexpr bool at_least(const wide& a, const wide& b) {
  for (int i = 2; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] > b.w[i];
  return true;
}

constexpr wide twice_plus(wide x, uint64_t bit) {
  x.w[2] = x.w[2] << 1 | x.w[1] >> 63;
  x.w[1] = x.w[1] << 1 | x.w[0] >> 63;
  x.w[0] = x.w[0] << 1 | bit;
  return x;
}

constexpr wide minus(wide a, const wide& b) {
  uint64_t borrow = 0;
  for (int i = 0; i < 3; ++i) {
    uint64_t d = a.w[i] - b.w[i] - borrow;
    borrow = (a.w[i] < b.w[i] || (a.w[i] == b.w[i] && borrow)) ? 1 : 0;
    a.w[i] = d;
  }
  return a;
}

// floor(2^shift / d) for a divisor d > 1 whose quotient is below 2^128:
// binary long division, one quotient bit per step.
constexpr uint128 power_of_two_over(int shift, const wide& d) {
  wide remainder;
  uint128 quotient = 0;
  for (int bit = shift; bit >= 0; --bit) {
    remainder = twice_plus(remainder, bit == shift ? 1 : 0);
    quotient <<= 1;
    if (at_least(remainder, d)) {
      remainder = minus(remainder, d);
      quotient |= 1;
    }
  }
  return quotient;
}

constexpr pow10_entry entry(int q) {
  wide five;  // 5^|q|
  five.w[0] = 1;
  for (int i = 0; i < (q < 0 ? -q : q); ++i) five = times_five(five);
  int length = bit_length(five);
  uint128 t;
  int b;
  if (q >= 0) {
    // 5^q < 2^89 here: it fits the two low words.
    t = (uint128{five.w[1]} << 64 | five.w[0]) << (128 - length);
    b = q - (128 - length);
  } else {
    // 2^(length-1) < 5^-q < 2^length, so 2^(127+length) / 5^-q lies in
    // [2^127, 2^128).
    t = power_of_two_over(127 + length, five);
    b = -(127 + length) + q;
  }
  return {static_cast<uint64_t>(t >> 64), static_cast<uint64_t>(t), b};
}

constexpr auto table() {
  std::array<pow10_entry, pow10_max_exponent - pow10_min_exponent + 1> out{};
  for (int q = pow10_min_exponent; q <= pow10_max_exponent; ++q)
    out[static_cast<size_t>(q - pow10_min_exponent)] = entry(q);
  return out;
}

}  // namespace pow10_generator

inline constexpr auto pow10_table = pow10_generator::table();

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_POW10_TABLE_H_
