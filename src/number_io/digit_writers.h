// Writing decimal digits three at a time: a table word of three digits is
// one load and one store.
#ifndef DENSESCALE_NUMBER_IO_DIGIT_WRITERS_H_
#define DENSESCALE_NUMBER_IO_DIGIT_WRITERS_H_

#include <array>
#include <cstdint>

#include "number_io/byte_order.h"
#include "number_io/contract.h"

namespace densescale {

// How many decimal digits `n` has (1 for zero).
constexpr int count_digits(uint64_t n) {
  int count = 1;
  for (; n >= 100; n /= 100) count += 2;
  return count + (n >= 10);
}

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

// Writes `n` >= 10^9, ten digits, and a scratch byte after them. Out of
// line: labels and echoed values are seldom so large.
[[gnu::noinline]] inline char* write_ten_digits(uint32_t n, char* out) {
  DENSESCALE_ASSERT(n >= 1'000'000'000);
  uint32_t high = n / 1'000'000'000;
  *out = static_cast<char>('0' + high);
  n -= high * 1'000'000'000;
  write_triple(n / 1'000'000, out + 1);
  write_triple(n / 1000 % 1000, out + 4);
  write_triple(n % 1000, out + 7);
  return out + 10;
}

// Writes `n` in decimal, three digits at a time, and scratch bytes after
// it. The divisions by 1000 multiply 32-bit numbers by an immediate, where
// 64-bit ones would take a full-width multiply.
inline char* write_unsigned(uint32_t n, char* out) {
  if (n < 1000) return write_leading_triple(n, out);
  if (n < 1'000'000) {
    uint32_t high = n / 1000;
    out = write_leading_triple(high, out);
    write_triple(n - high * 1000, out);
    return out + 3;
  }
  if (n >= 1'000'000'000) return write_ten_digits(n, out);
  out = write_leading_triple(n / 1'000'000, out);
  write_triple(n / 1000 % 1000, out);
  write_triple(n % 1000, out + 3);
  return out + 6;
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_DIGIT_WRITERS_H_
