// Table-driven tests of read_samples: the test file's samples into the
// tables, their echo at every block size, the failures it reports, and
// reads in chunks that split the numbers everywhere.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/feature_tables.h"
#include "data/read_samples.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "test_support.h"

namespace densescale {

namespace {

stage_outcome run_samples(const std::string& text, feature_tables& tables) {
  number_reader in(text);
  return run_reader(read_samples, in, tables);
}

// Tables with `nfeatures` features and `size` samples, as read_ranges sets them.
std::unique_ptr<feature_tables> tables_for(int32_t nfeatures, int32_t size) {
  auto tables = std::make_unique<feature_tables>();
  tables->nfeatures = nfeatures;
  tables->SIZE = size;
  return tables;
}

TEST(read_samples, reads_and_echoes_samples) {
  struct {
    int32_t nfeatures, size;
    const char* text;
    const char* echo;
  } cases[] = {
      {2, 1, "1 0.5 2\n", "1 0.500000  2.000000  \n"},
      {2, 2, "1 0.5\n2 -3 4e1 1", "1 0.500000  2.000000  \n-3 40.000000  1.000000  \n"},
      {2, 3, "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n",
       "1 1.000000  1.000000  \n2 2.000000  2.000000  \n3 3.000000  3.000000  \n"},
      {1, 1, "+1 -0", "1 -0.000000  \n"},
      {2, 1, "1.0 7", "1 0.000000  7.000000  \n"},  // the fraction becomes a value
      {0, 2, "3 4", "3 \n4 \n"},
      {-1, 2, "3 4", "3 \n4 \n"},
      {2, 0, "junk", ""},
      {2, -5, "junk", ""},
      {3, 1, "1 inf -INFINITY nan", "1 inf  -inf  nan  \n"},
      {1, 1, "2147483647 1e39", "2147483647 inf  \n"},
      {1, 1, "-2147483648 3.4028235e38",
       "-2147483648 340282346638528859811704183484516925440.000000  \n"},
  };
  for (auto& c : cases) {
    auto tables = tables_for(c.nfeatures, c.size);
    stage_outcome o = run_samples(c.text, *tables);
    EXPECT_EQ(o.error, "") << c.text;
    EXPECT_EQ(o.echo, c.echo) << c.text;
  }
}

TEST(read_samples, fills_the_tables_from_sample_one) {
  auto tables = tables_for(2, 2);
  ASSERT_EQ(run_samples("7 1 2 8 3 4", *tables).error, "");
  EXPECT_EQ(tables->labels[0], 0);
  EXPECT_EQ(tables->labels[1], 7);
  EXPECT_EQ(tables->labels[2], 8);
  EXPECT_EQ(tables->values[0][1], 1.0f);
  EXPECT_EQ(tables->values[1][1], 2.0f);
  EXPECT_EQ(tables->values[0][2], 3.0f);
  EXPECT_EQ(tables->values[1][2], 4.0f);
}

TEST(read_samples, reports_bad_files) {
  struct {
    int32_t nfeatures, size;
    const char* text;
    const char* error;
    const char* echo;  // what was echoed before the failure
  } cases[] = {
      {2, 2, "1 0.5 2\n",
       "2:1: expected the label of sample 2, found end of file; the max-min file asks for 2 "
       "samples of 2 features"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)",
       "1 0.500000  2.000000  \n"},
      {2, 1, "1 0.5",
       "1:6: expected the value of feature 1 of sample 1, found end of file; the max-min file "
       "asks for 1 sample of 2 features"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)",
       "1 0.500000  "},
      {0, 2, "7\n",
       "2:1: expected the label of sample 2, found end of file; the max-min file "
       "asks for 2 samples of 0 features"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)",
       "7 \n"},
      // clang-format off
      {1, 1, "\xef\xbb\xbf" "1 2", "1:1: expected the label of sample 1, found a UTF-8 byte-order mark", ""},
      {1, 1, "1 \xef\xbb\xbf" "2", "1:3: expected the value of feature 0 of sample 1, found a UTF-8 byte-order mark", "1 "},
      // clang-format on
      {1, 1, "x 1", "1:1: expected the label of sample 1, found \"x\"", ""},
      {1, 2, "1 2\n3 abc", "2:3: expected the value of feature 0 of sample 2, found \"abc\"",
       "1 2.000000  \n3 "},
      {1, 1, "4294967297 1",
       "1:1: the label of sample 1 is out of range (-2147483648 to 2147483647): \"4294967297\"",
       ""},
      {1, 1, "1 nan(12)", "", "1 nan  \n"},  // the rest is surplus: never read
      {2, 1, "1 nan(12)", "1:6: expected the value of feature 1 of sample 1, found \"(12)\"",
       "1 nan  "},
      {1, 1, "1\r\n\xff", "2:1: expected the value of feature 0 of sample 1, found \"\\xff\"",
       "1 "},
  };
  for (auto& c : cases) {
    auto tables = tables_for(c.nfeatures, c.size);
    stage_outcome o = run_samples(c.text, *tables);
    EXPECT_EQ(o.error, c.error) << c.text;
    EXPECT_EQ(o.echo, c.echo) << c.text;
  }
}

// The samples `text` read through read() in chunks of `max_read` bytes.
stage_outcome run_samples_in_chunks(const std::string& text, size_t max_read,
                                    feature_tables& tables) {
  memory_file file("samples");
  if (!file.fill(text)) return {"cannot fill the file", ""};
  number_reader in(file.fd(), max_read);
  return run_reader(read_samples, in, tables);
}

// Samples of `features` values in lines long enough for the loop to read at
// its own cursor, spelled in turn from `spellings`, where the value of
// `feature` of sample `line` is `bad` (nullptr: where the input ends), and
// what reading them gives: the error and strtof of every value before it.
// The echo writes all of them by its usual route, whose loop reads at the
// cursor: a value for the exact route would hand the rest of its line on.
struct long_samples {
  static constexpr int32_t features = 40, samples = 4;
  std::string text, error;
  std::vector<float> values;
  std::vector<int32_t> labels;

  long_samples(int32_t line, int32_t feature, const char* bad) {
    const char* spellings[] = {
        "0.5", "-12.25", "3e-2", "0x1.8p3", "+8",     "1234567.0",
        "-7",  "\t 2.5", "1e+",  "9.75e-1", "0X1P-3", "0.100000000000000005551115123125782702118"};
    for (int32_t i = 1, k = 0; i <= samples && error.empty(); ++i) {
      // Labels of the short route and past it.
      const char* label = std::array{"7", "-42", "+1234567", "123456789"}[i - 1];
      text += label;
      labels.push_back(static_cast<int32_t>(std::strtol(label, nullptr, 10)));
      for (int32_t j = 0; j < features && error.empty(); ++j, ++k) {
        if (i == line && j == feature) {
          fail(i, j, bad);
        } else {
          text += std::string(" ") + spellings[k % std::size(spellings)];
          values.push_back(std::strtof(spellings[k % std::size(spellings)], nullptr));
        }
      }
      if (error.empty()) text += '\n';
    }
  }

  void fail(int32_t i, int32_t j, const char* bad) {
    if (bad != nullptr) text += ' ';
    size_t line_start = text.rfind('\n') + 1;  // npos + 1 is 0
    error =
        std::to_string(i) + ":" + std::to_string(text.size() - line_start + 1) +
        ": expected the value of feature " + std::to_string(j) + " of sample " + std::to_string(i) +
        ", found " +
        (bad != nullptr
             ? "\"" + std::string(bad) + "\""
             : "end of file; the max-min file asks for " + std::to_string(samples) +
                   " samples of " + std::to_string(features) + " features" +
                   ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)");
    if (bad != nullptr) text += bad;
  }
};

// Those samples read from memory and in chunks of sizes around the padded
// scan's window: every refill moves the buffer under the cursor, and a
// failure late in a line, after reads at the cursor, names its line, column
// and token as from memory. The last chunk of a large size is short, so
// that the buffer then ends well before where it ended: a padded scan
// limit kept from before the refill would read past the input's end.
TEST(read_samples, reads_long_lines_in_chunks_as_from_memory) {
  struct {
    int32_t line, feature;
    const char* bad;
  } cases[] = {{0, 0, ""},  {3, 37, "abc"},   {2, 1, "+e5"},  {4, 39, "--1"},
               {1, 0, "x"}, {4, 25, nullptr}, {3, 1, nullptr}};
  for (auto& c : cases) {
    long_samples want(c.line, c.feature, c.bad);
    for (size_t max_read : {0, 1, 5, 63, 64, 65, 127, 700, 1000, 4096}) {
      auto tables = tables_for(long_samples::features, long_samples::samples);
      // 0: from memory.
      stage_outcome o = max_read == 0 ? run_samples(want.text, *tables)
                                      : run_samples_in_chunks(want.text, max_read, *tables);
      std::string where = "feature " + std::to_string(c.feature) + " of sample " +
                          std::to_string(c.line) + " " + (c.bad ? c.bad : "cut") +
                          ", in chunks of " + std::to_string(max_read);
      EXPECT_EQ(o.error, want.error) << where;
      for (size_t n = 0; n < want.values.size(); ++n) {
        float got = tables->values[n % long_samples::features][n / long_samples::features + 1];
        EXPECT_EQ(std::memcmp(&got, &want.values[n], sizeof got), 0)
            << where << ": value " << n << " " << std::hexfloat << got << " not " << want.values[n];
      }
      auto memory_tables = tables_for(long_samples::features, long_samples::samples);
      EXPECT_EQ(o.echo, run_samples(want.text, *memory_tables).echo) << where;
      for (size_t n = 0; n < want.labels.size(); ++n)
        EXPECT_EQ(tables->labels[n + 1], want.labels[n]) << where << ": label " << n;
    }
  }
}

TEST(read_samples, echoes_as_printf_at_every_block_size) {
  // A line with room for all its values by the usual route checks it once;
  // a value of 2^32 or more, an infinity or NaN hands the rest of the line
  // to the checked loop, first or later in the line.
  std::string text, want;
  for (int32_t i = 1; i <= 30; ++i) {
    text += std::to_string(i * 7919 - 100000);
    want += std::to_string(i * 7919 - 100000) + " ";
    for (int32_t j = 0; j < 12; ++j) {
      float v = (i + j) % 7 == 0 ? 3e38f : (i + 2 * j) % 11 == 0 ? -INFINITY : 0.37f * i - 1.1f * j;
      if (j == 0 && i % 5 == 0) v = NAN;
      text += c_format(" %.9g", v);
      want += c_format("%f  ", v);
    }
    text += "\n";
    want += "\n";
  }
  const size_t cases[] = {1, 7, 20, 64, 333, 1000, 4096, output_stream::buffer_size};
  for (size_t block : cases) {
    auto tables = std::make_unique<feature_tables>();
    tables->nfeatures = 12;
    tables->SIZE = 30;
    number_reader in(text);
    memory_file file{"echo"};
    output_stream echo(file.fd(), block, output_stream::flushing::by_block);
    EXPECT_EQ(message_with_position(read_samples(in, echo, *tables)), "") << "block " << block;
    echo.flush();
    EXPECT_EQ(file.content(), want) << "block " << block;
  }
}

// A whole number of up to seven digits is echoed from its own digits, the
// rest from its float: either way as "%f" writes strtof of the token. The
// signs, leading zeros, lengths around seven digits and separators vary,
// and every value is stored as strtof reads it.
TEST(read_samples, echoes_whole_numbers_as_printf) {
  std::vector<std::string> tokens = {"0",         "-0",      "+0",       "7",         "-7",
                                     "+7",        "00",      "-00",      "007",       "-0010",
                                     "10",        "9999999", "-9999999", "+1234567",  "12345678",
                                     "-16777217", "0x10",    "5.",       "2147483648"};
  constexpr int32_t features = 10, samples = max_samples;
  std::mt19937_64 bits(20261223);
  while (tokens.size() < static_cast<size_t>(samples * features)) {
    const char* signs[] = {"", "", "-", "+"};
    std::string token = signs[bits() % 4];
    token.append(bits() % 8 == 0 ? 1 + bits() % 2 : 0, '0');
    token += std::to_string(bits() % 100000000 >> (bits() % 27));
    tokens.push_back(token);
  }
  const char* separators[] = {" ", "  ", "\t", "\n", "\r\n", " \v"};
  std::string text;
  std::vector<std::string> want_lines;
  for (int32_t i = 1; i <= samples; ++i) {
    text += std::to_string(i) + " ";
    std::string line = std::to_string(i) + " ";
    for (int32_t j = 0; j < features; ++j) {
      const std::string& token = tokens[static_cast<size_t>((i - 1) * features + j)];
      text += token + separators[bits() % std::size(separators)];
      line += c_format("%f  ", std::strtof(token.c_str(), nullptr));
    }
    want_lines.push_back(line + "\n");
  }
  auto tables = tables_for(features, samples);
  stage_outcome o = run_samples(text, *tables);
  EXPECT_EQ(o.error, "");
  size_t at = 0;
  for (int32_t i = 1; i <= samples; ++i) {
    const std::string& want = want_lines[static_cast<size_t>(i - 1)];
    ASSERT_EQ(o.echo.substr(at, want.size()), want) << "sample " << i;
    at += want.size();
    for (int32_t j = 0; j < features; ++j) {
      const std::string& token = tokens[static_cast<size_t>((i - 1) * features + j)];
      const float expected = std::strtof(token.c_str(), nullptr);
      ASSERT_EQ(std::memcmp(&tables->values[j][i], &expected, sizeof expected), 0)
          << "\"" << token << "\"";
    }
  }
  EXPECT_EQ(at, o.echo.size());
}

}  // namespace

}  // namespace densescale
