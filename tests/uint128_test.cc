// wide_uint128, the 128-bit integer of machines whose compiler has none,
// held to the compiler's own where there is one, and everywhere to known
// values and to the identities of integer arithmetic modulo 2^128.
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "number_io/uint128.h"

namespace densescale {

namespace {

// `x` in hex, for a failure message.
std::string hex(wide_uint128 x) {
  // Both halves are zero-padded to 16 digits, so the low half keeps its leading zeros and equal
  // numbers give equal text. With "0x" and the terminator that takes 35 of the 40 bytes.
  char text[40];
  std::snprintf(text, sizeof text, "0x%016llx%016llx", static_cast<unsigned long long>(x.high()),
                static_cast<unsigned long long>(x.low()));
  return text;
}

// Worked out at compile time, as the tables are.
constexpr wide_uint128 power(uint64_t base, int n) {
  wide_uint128 p = 1;
  for (int i = 0; i < n; ++i) p *= base;
  return p;
}
static_assert(power(10, 38) == wide_uint128(0x4b3b4ca85a86c47aULL, 0x098a224000000000ULL), "10^38");
static_assert(power(10, 38) / power(10, 19) == power(10, 19), "10^38 / 10^19");
static_assert((power(10, 38) + 12345) % 1'000'000 == 12345, "10^38 + 12345 modulo 10^6");

TEST(wide_uint128, known_values) {
  // The rows sit on the seam between the halves. For example, (2^64 - 1)^2 = 2^128 - 2^65 + 1,
  // which is 2^64 - 2 in the high half and 1 in the low.
  struct {
    const char* name;
    wide_uint128 got, want;
  } cases[] = {
      {"2^64 - 1 squared", wide_uint128(~uint64_t{0}) * ~uint64_t{0},
       wide_uint128(0xfffffffffffffffeULL, 1)},
      {"10^19 * 10^19", wide_uint128(10'000'000'000'000'000'000u) * 10'000'000'000'000'000'000u,
       power(10, 38)},
      {"2^128 - 1 + 1", wide_uint128(~uint64_t{0}, ~uint64_t{0}) + 1, 0},
      {"0 - 1", wide_uint128(0) - 1, wide_uint128(~uint64_t{0}, ~uint64_t{0})},
      {"carry into the high half", wide_uint128(~uint64_t{0}) + 1, wide_uint128(1, 0)},
      {"borrow from the high half", wide_uint128(1, 0) - 1, wide_uint128(~uint64_t{0})},
      {"1 << 127", wide_uint128(1) << 127, wide_uint128(uint64_t{1} << 63, 0)},
      {"1 << 64", wide_uint128(1) << 64, wide_uint128(1, 0)},
      {"1 << 63", wide_uint128(1) << 63, wide_uint128(uint64_t{1} << 63)},
      {"2^127 >> 127", wide_uint128(uint64_t{1} << 63, 0) >> 127, 1},
      {"2^127 >> 64", wide_uint128(uint64_t{1} << 63, 0) >> 64, wide_uint128(uint64_t{1} << 63)},
      {"shift by 0", wide_uint128(3, 5) << 0 >> 0, wide_uint128(3, 5)},
      {"10^38 / 10^6", power(10, 38) / 1'000'000, power(10, 32)},
      {"10^38 + 123456 mod 10^6", (power(10, 38) + 123456) % 1'000'000, 123456},
      {"2^128 - 1 / 10^19", wide_uint128(~uint64_t{0}, ~uint64_t{0}) / 10'000'000'000'000'000'000u,
       wide_uint128(1, 0xd83c94fb6d2ac34aULL)},
  };
  // Compared as hex text, so a failure shows both numbers readably.
  for (const auto& c : cases) EXPECT_EQ(hex(c.got), hex(c.want)) << c.name;
}

// A random 128-bit number with random runs of zero and one bits: products,
// carries and shifts meet their edges more often than on uniform bits.
wide_uint128 draw(std::mt19937_64& bits) {
  auto half = [&bits] {
    uint64_t x = bits();
    // Case 0 gives leading zeros, case 1 leading ones: a shift by 60 leaves 60 of them. The shift
    // stays below 64, as a full-width shift of a uint64_t is undefined.
    switch (bits() % 4) {
      case 0: return x >> (bits() % 64);
      case 1: return ~(x >> (bits() % 64));
      case 2: return x & 0xffffffff;
      default: return x;
    }
  };
  // About a third of the draws fit in 64 bits, so small operands and divisors turn up often.
  uint64_t high = bits() % 3 == 0 ? 0 : half();
  return {high, half()};
}

TEST(wide_uint128, obeys_the_identities_of_integers_modulo_2_128) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937_64 bits(128);
  for (int i = 0; i < 200'000; ++i) {
    wide_uint128 a = draw(bits), b = draw(bits);
    int n = static_cast<int>(bits() % 128);
    SCOPED_TRACE(hex(a) + " and " + hex(b) + ", shift " + std::to_string(n));
    ASSERT_EQ(a + b - b, a);
    ASSERT_EQ(a * b, b * a);
    ASSERT_EQ(a * (b + 1), a * b + a);
    // The left shift drops the top n bits, so only the low 128 - n bits of `a` can come back.
    ASSERT_EQ((a << n) >> n, a & (~wide_uint128(0) >> n));
    ASSERT_EQ(a << n, a * (wide_uint128(1) << n));
    // Both sides are the exclusive or: for 6 and 3, 7 - 2 = 5 and 7 & ~2 = 5.
    ASSERT_EQ((a | b) - (a & b), (a | b) & ~(a & b));
    ASSERT_EQ(a < b, !(a >= b));
    ASSERT_EQ(a < b || a == b || a > b, true);
    // Division is checked for divisors from 1 to 2^127 - 1 only.
    if (b.high() >> 63 == 0 && b != 0) {
      wide_uint128 q = a / b, r = a % b;
      // The sum alone would accept 17 = 2 * 5 + 7; the bound on the remainder rules that out.
      ASSERT_LT(r, b);
      ASSERT_EQ(q * b + r, a);
    }
  }
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 builtin_uint128;

// Widened before the shift, because shifting a 64-bit value by 64 is undefined.
builtin_uint128 builtin(wide_uint128 x) { return builtin_uint128{x.high()} << 64 | x.low(); }

// Every operation as the compiler's own type does it.
TEST(wide_uint128, agrees_with_the_compilers_type) {
  std::mt19937_64 bits(64);
  for (int i = 0; i < 200'000; ++i) {
    wide_uint128 a = draw(bits), b = draw(bits);
    builtin_uint128 x = builtin(a), y = builtin(b);
    int n = static_cast<int>(bits() % 128);
    SCOPED_TRACE(hex(a) + " and " + hex(b) + ", shift " + std::to_string(n));
    // ASSERT_TRUE needs only a bool, so GoogleTest never has to print the built-in type; the trace
    // supplies the operands.
    ASSERT_TRUE(builtin(a + b) == x + y);
    ASSERT_TRUE(builtin(a - b) == x - y);
    ASSERT_TRUE(builtin(a * b) == x * y);
    ASSERT_TRUE(builtin(a << n) == x << n);
    ASSERT_TRUE(builtin(a >> n) == x >> n);
    ASSERT_EQ(a < b, x < y);
    // Narrowing must keep the low 64 bits, as it does for the built-in type.
    ASSERT_EQ(static_cast<uint64_t>(a), static_cast<uint64_t>(x));
    if (b.high() >> 63 == 0 && b != 0) {
      ASSERT_TRUE(builtin(a / b) == x / y);
      ASSERT_TRUE(builtin(a % b) == x % y);
    }
  }
}
#endif

}  // namespace

}  // namespace densescale
