#include "number_io/hex_rounding.h"

#include <algorithm>
#include <bit>

namespace densescale {

// The value lies in [2^top, 2^(top+1)). Its last significand bit has the
// place 2^(top-23), or 2^-149 for subnormals; `drop` is how many low bits of
// m lie below it. Of those, the highest is the round bit and the rest with
// `sticky` decide a tie. Carries out of the significand run into the
// exponent field, and out of the largest float to infinity.
//
// One departure from rounding to nearest, which strtof makes and so the
// reader makes too: when the value is below the least normal float, the 25th
// significant bit counts for nothing, neither as round bit (it never is
// one there) nor towards a tie being broken, while every later bit does.
// "0x1.000001p-150", 2^-150 and a little more, is zero, and
// "0x1.400001p-148" ties to 0x1p-148. The tests check this against strtof.
uint32_t round_binary(uint64_t m, int64_t e, bool sticky) {
  DENSESCALE_ASSERT(m > 0);
  int leading = 63 - std::countl_zero(m);
  int64_t top = leading + e;
  if (top > 127) return infinity_bits;
  if (top < -126 && leading >= 24) m &= ~(uint64_t{1} << (leading - 24));
  int64_t ulp = std::max<int64_t>(top - 23, -149);
  int64_t drop = ulp - e;
  uint32_t exponent_bits = static_cast<uint32_t>(ulp + 149) << 23;
  // At least -23: m has at most 24 bits from its top one down to the ulp.
  if (drop <= 0) return exponent_bits + static_cast<uint32_t>(m << -drop);
  // Below half the least subnormal, even with the sticky part.
  if (drop > 64) return 0;
  uint64_t significand = drop == 64 ? 0 : m >> drop;
  uint64_t rest = drop == 64 ? m : m & ((uint64_t{1} << drop) - 1);
  uint64_t half = uint64_t{1} << (drop - 1);
  bool up = rest > half || (rest == half && (sticky || (significand & 1) != 0));
  return exponent_bits + static_cast<uint32_t>(significand) + (up ? 1u : 0u);
}

}  // namespace densescale
