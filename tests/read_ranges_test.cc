// Table-driven tests of read_ranges: the max-min file's header and bound
// pairs, their echo, and the failures it reports.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/feature_tables.h"
#include "data/read_ranges.h"
#include "number_io/number_reader.h"
#include "test_support.h"

namespace densescale {

namespace {

// Reads `text` from memory through read_ranges. The outcome carries the error, empty on success,
// and the echo; the parsed counts and bounds are left in `tables` for the caller to check.
stage_outcome run_ranges(const std::string& text, feature_tables& tables) {
  number_reader in(text);
  return run_reader(read_ranges, in, tables);
}

// The first four rows hold the same numbers with different separators, and must give the same
// tables and echo. Counts that are absent at the end of the input read as 0 without an error, as
// "" and "0" show.
TEST(read_ranges, reads_header_and_pairs) {
  struct {
    const char* text;
    int32_t nfeatures, size;
    const char* echo;
  } cases[] = {
      {"2 3\n0 10\n-1 1\n", 2, 3, "0.000000,   10.000000\n-1.000000,   1.000000\n"},
      {"2 3 0 10 -1 1", 2, 3, "0.000000,   10.000000\n-1.000000,   1.000000\n"},
      {"2\n3\n0\n10\n-1\n1\n", 2, 3, "0.000000,   10.000000\n-1.000000,   1.000000\n"},
      {"2\r\n3\r\n0\t10\r\n-1\v1\f\r\n", 2, 3, "0.000000,   10.000000\n-1.000000,   1.000000\n"},
      {"1 1\n100.000001 1e2\n", 1, 1, "100.000000,   100.000000\n"},
      {"1 0\n0 1\n5 6\n7 8\n", 1, 0, "0.000000,   1.000000\n"},  // surplus pairs unread
      {"", 0, 0, ""},
      {" \n\t ", 0, 0, ""},
      {"0", 0, 0, ""},
      {"-3 -7 junk", -3, -7, ""},  // no pairs for a count of zero or less
      {"0 1999", 0, 1999, ""},
      {"100 0 ", 100, 0, ""},  // the pairs are appended below
  };
  for (auto& c : cases) {
    std::string text = c.text;
    std::string echo = c.echo;
    // A feature count of 100 marks the row whose pairs are built here, in the input and the
    // expected echo alike. It is the largest count accepted: 101 is refused in reports_bad_files.
    if (c.nfeatures == 100) {
      for (int j = 0; j < 100; ++j) text += "0 1\n", echo += "0.000000,   1.000000\n";
    }
    // New tables for each row, so that no count left by an earlier row can make a later one pass.
    auto tables = std::make_unique<feature_tables>();
    stage_outcome o = run_ranges(text, *tables);
    EXPECT_EQ(o.error, "") << text;
    EXPECT_EQ(tables->nfeatures, c.nfeatures) << text;
    EXPECT_EQ(tables->SIZE, c.size) << text;
    EXPECT_EQ(o.echo, echo) << text;
  }
}

// The comparisons are exact. Floats from 2^24 = 16777216 up are 2 apart, so 16777218 must be kept
// and not rounded to its neighbour; 1e-45 rounds to the smallest float above zero, not to 0.
TEST(read_ranges, keeps_bounds_in_single_precision) {
  auto tables = std::make_unique<feature_tables>();
  ASSERT_EQ(run_ranges("2 0 0x1p24 16777218 -0.1 1e-45", *tables).error, "");
  EXPECT_EQ(tables->ranges[0].first, 16777216.0f);
  EXPECT_EQ(tables->ranges[0].second, 16777218.0f);
  EXPECT_EQ(tables->ranges[1].first, -0.1f);
  EXPECT_EQ(tables->ranges[1].second, std::nextafter(0.0f, 1.0f));
}

// Each message starts with line:column of the offending token, or of the place where input ended.
// Some rows fix an order or a boundary: "101 5000" breaks both limits but reports the feature
// count, which is checked first; 4294967297 is 2^32 + 1, which would pass as 1 if cut to 32 bits;
// in "1.5 2" the count takes the 1 and the next read begins at ".5", column 2.
TEST(read_ranges, reports_bad_files) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"abc", "1:1: expected the feature count, found \"abc\""},
      {"2 x3", "1:3: expected the sample count, found \"x3\""},
      {"2", "1:2: expected the first bound of feature 0, found end of file"},
      {"2 3\n0 10\n-1", "3:3: expected the second bound of feature 1, found end of file"},
      {"1 3\n\n  0 \x01z", "3:5: expected the second bound of feature 0, found \"\\x01z\""},
      {"1 3\n- 1", "2:1: expected the first bound of feature 0, found \"-\""},
      {"1 3\ninfin 1", "2:1: expected the first bound of feature 0, found \"infin\""},
      {"101 0",
       "1:1: the feature count 101 is over the limit of 100"
       "; scale the features in groups of at most 100, each with its own max-min file, as examples/scale_past_limits.sh does"},
      {"0 2000",
       "1:3: the sample count 2000 is over the limit of 1999; split the test file into runs of "
       "at most 1999 samples, each with its own max-min file"},
      // clang-format off
      {"\xef\xbb\xbf" "2 3", "1:1: expected the feature count, found a UTF-8 byte-order mark"},
      {"2 \xef\xbb\xbf", "1:3: expected the sample count, found a UTF-8 byte-order mark"},
      {"\xef\xbb" "2 3", "1:1: expected the feature count, found \"\\xef\\xbb2\""},
      // clang-format on
      {"101 5000",
       "1:1: the feature count 101 is over the limit of 100"
       "; scale the features in groups of at most 100, each with its own max-min file, as examples/scale_past_limits.sh does"},
      {"4294967297 1",
       "1:1: the feature count is out of range (-2147483648 to 2147483647): \"4294967297\""},
      {"1 -2147483649",
       "1:3: the sample count is out of range (-2147483648 to 2147483647): \"-2147483649\""},
      {"1.5 2", "1:2: expected the sample count, found \".5\""},
  };
  for (auto& c : cases) {
    auto tables = std::make_unique<feature_tables>();
    // Only the error is compared, so these rows promise nothing about what the tables or the echo
    // hold after a failure.
    EXPECT_EQ(run_ranges(c.text, *tables).error, c.error) << c.text;
  }
}

}  // namespace

}  // namespace densescale
