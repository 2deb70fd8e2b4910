// The number layer's contracts are checks where the build checks them (see
// contract.h): a broken one aborts and names its condition; elsewhere it
// compiles away, its condition never evaluated.
#include <cstdint>

#include <gtest/gtest.h>

#include "number_io/contract.h"
#include "number_io/digit_words.h"
#include "number_io/float_convert.h"
#include "number_io/float_token.h"
#include "number_io/pow10_table.h"

namespace densescale {

namespace {

TEST(contracts, a_broken_one_aborts_where_they_are_checked) {
  if (!contracts_checked) GTEST_SKIP() << "this build compiles the contracts away";
  uint64_t digits = 0x3030303030303030;
  EXPECT_DEATH(static_cast<void>(digits_value(digits, 0)), "contract broken: n >= 1 && n <= 8");
  EXPECT_DEATH(static_cast<void>(decimal_product(1, pow10_max_exponent + 1)), "contract broken");
  EXPECT_DEATH(static_cast<void>(decimal_product(0, 0)), "contract broken");
  float_token t;
  t.significand = 1;
  EXPECT_DEATH(static_cast<void>(round_exactly(t, infinity_bits)), "contract broken");
}

TEST(contracts, are_evaluated_only_where_they_are_checked) {
  int evaluated = 0;
  DENSESCALE_ASSERT(++evaluated == 1);
  EXPECT_EQ(evaluated, contracts_checked ? 1 : 0);
}

}  // namespace

}  // namespace densescale
