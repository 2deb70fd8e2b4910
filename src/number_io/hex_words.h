// Scanning ASCII hex digits eight or sixteen at a time: classifying the
// bytes of a word, valuing them, and the run of hex digits after "0x1.",
// with SSE2 where the machine has it and a word at a time where it has not.
//
// Words are those of digit_words.h, the first byte lowest. Every function
// here is exact for any byte values as far as a scan looks, and always
// inline: the hex shortcuts run them for every hex value read.
#ifndef DENSESCALE_NUMBER_IO_HEX_WORDS_H_
#define DENSESCALE_NUMBER_IO_HEX_WORDS_H_

#include <bit>
#include <cstdint>

#include "number_io/contract.h"
#include "number_io/digit_words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace densescale {

// The top bit of each byte of `word` that is no hex digit ('0'-'9',
// 'a'-'f', 'A'-'F'), exact up to and including the first such byte: that is
// all a scan of a run of digits looks at. A byte is tested against each of
// the two ranges (the letters with 0x20 set, which folds their case) by
// adding its distance below the low end and subtracting it from the high
// end, so that the top bit is set in both where it lies inside. Neither
// carries nor borrows out of a digit, so the first byte that is none sees
// nothing from the bytes before it.
[[gnu::always_inline]] inline uint64_t classify_hex_bytes(uint64_t word) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t decimal = (word + ones * (0x80 - '0')) & (ones * (0x80 + '9') - word);
  uint64_t folded = word | ones * 0x20;
  uint64_t letter = (folded + ones * (0x80 - 'a')) & (ones * (0x80 + 'f') - folded);
  return ~(decimal | letter) & ones * 0x80;
}

// How many of the bytes of a word, from the first, are hex digits, given its
// classify_hex_bytes().
[[gnu::always_inline]] inline int leading_hex_digits(uint64_t not_hex) {
  return std::countr_zero(not_hex) >> 3;
}

// The bytes of `word` before its first that is no hex digit, the others
// zero, given its classify_hex_bytes(): a mask below the lowest flag.
[[gnu::always_inline]] inline uint64_t leading_hex_bytes(uint64_t word, uint64_t not_hex) {
  return word & (((not_hex & (0 - not_hex)) >> 7) - 1);
}

// Whether any of the bytes of `word` before its first that is no hex digit,
// given its classify_hex_bytes() (not zero), is a digit other than '0': those
// bytes shifted to the top, in two steps so that none left is no shift by 64.
// The flag of byte k is bit 8k + 7, so 63 minus its place is 56 - 8k.
[[gnu::always_inline]] inline bool any_nonzero_leading_hex(uint64_t word, uint64_t not_hex) {
  DENSESCALE_ASSERT(not_hex != 0);
  return ((word & 0xcfcfcfcfcfcfcfcf) << 8 << (63 - std::countr_zero(not_hex))) != 0;
}

// Whether the first four bytes of `word` are "0x1." or "0X1.", as "%a" and
// float.hex start every normal value: 0x20 folds the case of the "x" alone.
[[gnu::always_inline]] inline bool starts_hex_one_point(uint64_t word) {
  return ((word | 0x2000) & 0xffffffff) == 0x2e317830;
}

// The value of the eight bytes of `word` as hex digits, the first highest,
// where a zero byte stands for a zero digit. Each byte's value is its low
// four bits, plus 9 for a letter (bit 6 set). Then each odd byte takes the
// one before it as its high half (one multiply: no sum reaches past its
// half), the pairs are joined in fours and the fours in eights.
[[gnu::always_inline]] inline uint64_t hex_word_value(uint64_t word) {
  constexpr uint64_t ones = 0x0101010101010101;
  uint64_t v = (word & ones * 0x0f) + ((word >> 6) & ones) * 9;
  v = (v * 0x1001) & 0xff00ff00ff00ff00;
  v = (v | v >> 24) & 0x0000ffff0000ffff;
  return (v << 16 | v >> 32) & 0xffffffff;
}

// The value of the first `n` (1 to 8) bytes of `word`, all hex digits,
// given its classify_hex_bytes().
[[gnu::always_inline]] inline uint64_t hex_digits_value(uint64_t word, uint64_t not_hex, int n) {
  DENSESCALE_ASSERT(n >= 1 && n <= 8);
  return hex_word_value(leading_hex_bytes(word, not_hex)) >> (4 * (8 - n));
}

// A run of hex digits in 16 bytes: how many of them, from the first, are hex
// digits, whether any after the eighth is other than '0', and the value of
// the first eight as hex digits, the first highest, zeros standing for those
// missing. When all 16 are, only the length counts.
struct hex_run {
  int length;
  bool sticky;
  uint64_t value;
};

// The hex_run of the 16 bytes at `p`, a word at a time: what scan_hex_run
// gives where there is no SSE2.
[[gnu::always_inline]] inline hex_run scan_hex_run_words(const char* p) {
  uint64_t word = load_digit_word(p);
  uint64_t not_hex = classify_hex_bytes(word);
  if (not_hex != 0)
    return {leading_hex_digits(not_hex), false, hex_word_value(leading_hex_bytes(word, not_hex))};
  uint64_t next = load_digit_word(p + 8);
  uint64_t next_not_hex = classify_hex_bytes(next);
  if (next_not_hex == 0) return {16, false, hex_word_value(word)};
  return {8 + leading_hex_digits(next_not_hex), any_nonzero_leading_hex(next, next_not_hex),
          hex_word_value(word)};
}

#if defined(__SSE2__)
// The hex_run of the 16 bytes at `p`, all of them at once. A byte less the
// low end of a range, plus 0x80, is below 0x80 plus the range's size as a
// signed byte just when it lies inside. Every byte's low four bits, plus 9
// for a letter, make a value below 16 whether it is a digit or not, so the
// first eight are joined with no regard to the run and those past it masked
// off after.
[[gnu::always_inline]] inline hex_run scan_hex_run_sse2(const char* p) {
  auto inside = [](__m128i bytes, int low, int size) {
    __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - low)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + size)));
  };
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i letter = inside(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 6);
  __m128i digit = inside(bytes, '0', 10);
  auto hex = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
  auto zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'))));
  __m128i nibbles = _mm_add_epi8(_mm_and_si128(bytes, _mm_set1_epi8(0x0f)),
                                 _mm_and_si128(letter, _mm_set1_epi8(9)));
  // In each 16-bit lane the first digit times 16 plus the second, then in
  // each 32-bit lane the first such pair times 256 plus the second.
  __m128i pairs = _mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_epi16(nibbles, 8));
  __m128i fours =
      _mm_madd_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0xff)), _mm_set1_epi32(0x00010100));
  // The first four digits above the next four.
  auto eight = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shufflelo_epi16(fours, 0x02)));
  // Bit 16 stands for a byte past the 16 that is no digit: no zero test.
  int length = std::countr_zero(~hex | 0x10000u);
  // A digit after the eighth other than '0' is a byte other than '0' from
  // the ninth on that comes before the first that is no digit, which is one
  // too.
  bool sticky = std::countr_zero((~zero & 0xff00u) | 0x10000u) < length;
  // The top `length` digits of the eight, those below them zero.
  uint64_t kept = length >= 8 ? eight : eight & 0xffffffff00000000 >> (4 * length);
  return {length, sticky, kept};
}
#endif

// The hex_run of the 16 bytes at `p`. A word at a time on x86-64 too,
// bench/compare.sh's hex floats ran 13.8% more instructions.
[[gnu::always_inline]] inline hex_run scan_hex_run(const char* p) {
#if defined(__SSE2__)
  return scan_hex_run_sse2(p);
#else
  return scan_hex_run_words(p);
#endif
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_HEX_WORDS_H_
