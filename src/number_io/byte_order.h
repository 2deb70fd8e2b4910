// Loading and storing bytes as little-endian words, on any byte order.
//
// The number layer works on text a word at a time: eight digits in one
// 64-bit load, three digits and a scratch byte in one 32-bit store. Its
// arithmetic counts bytes from the lowest: the first byte in memory is bits
// 0-7 of the word. These are the only places where a word meets memory, so
// that the rest holds on every machine. On a little-endian one each is a
// plain load or store; on a big-endian one it swaps the bytes too, decided
// at compile time.
#ifndef DENSESCALE_NUMBER_IO_BYTE_ORDER_H_
#define DENSESCALE_NUMBER_IO_BYTE_ORDER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace densescale {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "bytes are in memory either lowest first or highest first");

// `word` with its bytes in the other order, by the compiler's one-instruction
// swap, which g++ and clang, the compilers this code is built with, both
// have.
template <class Word>
[[gnu::always_inline]] constexpr Word byte_swapped(Word word) {
  static_assert(sizeof(Word) == 2 || sizeof(Word) == 4 || sizeof(Word) == 8,
                "words of 2, 4 or 8 bytes");
  if constexpr (sizeof(Word) == 2) return static_cast<Word>(__builtin_bswap16(word));
  if constexpr (sizeof(Word) == 4) return static_cast<Word>(__builtin_bswap32(word));
  if constexpr (sizeof(Word) == 8) return static_cast<Word>(__builtin_bswap64(word));
}

// `word` with its bytes in little-endian order: itself on a little-endian
// machine, its bytes reversed on a big-endian one.
template <class Word>
[[gnu::always_inline]] constexpr Word little_endian(Word word) {
  if constexpr (std::endian::native == std::endian::little || sizeof(Word) == 1) {
    return word;
  } else {
    return byte_swapped(word);
  }
}

// The word whose bytes, lowest first, are those at `p`.
template <class Word>
[[gnu::always_inline]] inline Word load_le(const void* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return little_endian(word);
}

// The eight or two bytes at `p`, the first lowest.
[[gnu::always_inline]] inline uint64_t load_le64(const void* p) { return load_le<uint64_t>(p); }
[[gnu::always_inline]] inline uint16_t load_le16(const void* p) { return load_le<uint16_t>(p); }

// Stores the bytes of `word` at `p`, the lowest first.
template <class Word>
[[gnu::always_inline]] inline void store_le(void* p, Word word) {
  word = little_endian(word);
  std::memcpy(p, &word, sizeof word);
}

// Stores the eight or four bytes of `word` at `p`, the lowest first.
[[gnu::always_inline]] inline void store_le64(void* p, uint64_t word) { store_le(p, word); }
[[gnu::always_inline]] inline void store_le32(void* p, uint32_t word) { store_le(p, word); }

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_BYTE_ORDER_H_
