// Rounding a binary value to single precision, as strtof rounds a hex
// token: to nearest, ties to even, with subnormals as strtof has them and
// overflow to infinity. The general rounding, out of line, and the common
// case of the hex shortcut, inline.
#ifndef DENSESCALE_NUMBER_IO_HEX_ROUNDING_H_
#define DENSESCALE_NUMBER_IO_HEX_ROUNDING_H_

#include <bit>
#include <cstdint>

#include "number_io/contract.h"

namespace densescale {

// The bits of positive infinity.
constexpr uint32_t infinity_bits = 0x7f800000;

// The nearest float to (m + s) * 2^e, where 0 < s < 1 if `sticky` and s = 0
// otherwise, for m > 0.
uint32_t round_binary(uint64_t m, int64_t e, bool sticky);
// The float nearest to (1 + f / 2^32) * 2^e, for f below 2^32 and e from
// -1023 to 1023, the lowest bit of f standing for anything nonzero below it,
// with its common case inline: a normal result. The leading one fixes where
// the float's bits are: f's top 23, rounded at its bit 8 to nearest with
// ties to even. A carry out of them goes on into the exponent, up to
// infinity's bits past the largest float.
[[gnu::always_inline]] inline float round_one_point_inline(uint64_t f, int64_t e) {
  DENSESCALE_ASSERT(f < uint64_t{1} << 32 && e >= -1023 && e <= 1023);
  if (static_cast<uint64_t>(e + 126) > 253)
    return std::bit_cast<float>(round_binary(uint64_t{1} << 32 | f, e - 32, false));
  uint64_t rounded = (f + 0xff + ((f >> 9) & 1)) >> 9;
  return std::bit_cast<float>(static_cast<uint32_t>(((e + 127) << 23) + rounded));
}

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_HEX_ROUNDING_H_
