// Scanning ASCII decimal digits eight at a time, as one 64-bit word.
//
// A word is eight bytes loaded from memory in order, the first byte lowest.
// Every function here is exact for any byte values, not only for digits,
// and always inline: they run several times for every value read. The hex
// digits' words are in hex_words.h.
#ifndef DENSESCALE_NUMBER_IO_DIGIT_WORDS_H_
#define DENSESCALE_NUMBER_IO_DIGIT_WORDS_H_

#include <bit>
#include <cstdint>

#include "number_io/byte_order.h"
#include "number_io/contract.h"

namespace densescale {

// 10^n for n from 0 to 8, for a word's count of digits. Kept apart from
// pow10_u64: its bound tells the compiler that such a count is at most
// eight, which the digit loops' code depends on.
inline constexpr uint64_t digit_word_pow10[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};

// 10^n for n from 0 to 19: every power of ten that 64 bits hold.
inline constexpr uint64_t pow10_u64[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};

// The eight bytes at `p`, the first lowest.
[[gnu::always_inline]] inline uint64_t load_digit_word(const char* p) { return load_le64(p); }

// The top bit of each byte of `word` that is not a digit, and maybe of
// bytes after the first such one: a borrow or carry only ever runs from a
// lower byte to a higher one, so the lowest flagged byte is exact, and the
// result is zero just when all eight bytes are digits.
[[gnu::always_inline]] inline uint64_t non_digit_bytes(uint64_t word) {
  return ((word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080;
}

// The count of leading digits that non_digit_bytes(word) shows.
[[gnu::always_inline]] inline int leading_digits(uint64_t word) {
  uint64_t not_digit = non_digit_bytes(word);
  return not_digit == 0 ? 8 : std::countr_zero(not_digit) >> 3;
}

// The value of eight bytes each 0 to 9, the first byte most significant:
// combined pairwise, in fours, then in eights, each step one multiply over
// all lanes. The pairs come out in bytes 0, 2, 4 and 6 and the fours in the
// low halves of the 32-bit halves, no sum reaching the next lane; what
// overflows the word comes from lanes that are masked off. The multiplier
// of the fours fits an immediate.
[[gnu::always_inline]] inline uint64_t byte_digits_value(uint64_t bytes) {
  bytes = (bytes * 10 + (bytes >> 8)) & 0x00FF00FF00FF00FF;
  bytes = ((bytes * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFF;
  return (bytes * ((10000ULL << 32) + 1)) >> 32;
}

// The value of the first `n` (1 to 8) bytes of `word`, all digits: shifted
// up so that zero bytes stand in front of them.
[[gnu::always_inline]] inline uint64_t digits_value(uint64_t word, int n) {
  DENSESCALE_ASSERT(n >= 1 && n <= 8);
  return byte_digits_value((word - 0x3030303030303030) << (8 * (8 - n)));
}

// The value of the eight bytes of `word`, all digits.
[[gnu::always_inline]] inline uint64_t eight_digits_value(uint64_t word) {
  return byte_digits_value(word - 0x3030303030303030);
}

// `mantissa` followed by the first `n` (0 to 7) bytes of `word`, all
// digits. The shift is split in two so that n = 0 shifts every byte out
// rather than by 64, which is undefined: no branch for an empty run.
[[gnu::always_inline]] inline uint64_t append_digits(uint64_t mantissa, uint64_t word, int n) {
  DENSESCALE_ASSERT(n >= 0 && n <= 7);
  uint64_t bytes = (word - 0x3030303030303030) << 8 << (8 * (7 - n));
  return mantissa * digit_word_pow10[n] + byte_digits_value(bytes);
}

// The first `n` (0 to 7) bytes of `word` followed by the bytes of `next`
// from byte n on: with `next` loaded one byte further, byte n left out.
[[gnu::always_inline]] inline uint64_t skip_byte(uint64_t word, uint64_t next, int n) {
  DENSESCALE_ASSERT(n >= 0 && n <= 7);
  uint64_t from_next = ~uint64_t{0} << (8 * n);
  return word ^ ((word ^ next) & from_next);
}

// The first `n` (0 to 8) bytes of a word set.
[[gnu::always_inline]] inline uint64_t byte_mask(int n) {
  DENSESCALE_ASSERT(n >= 0 && n <= 8);
  return n == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
}

// The bytes of `word` that are not '0', among its first `n` (0 to 8).
[[gnu::always_inline]] inline uint64_t nonzero_digit_bytes(uint64_t word, int n) {
  return (word ^ 0x3030303030303030) & byte_mask(n);
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_DIGIT_WORDS_H_
