// Table-driven tests of the two readers, of the order of the stages and of
// the scaling rule.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/feature_tables.h"
#include "data/read_ranges.h"
#include "data/read_samples.h"
#include "data/run_stages.h"
#include "data/scale_value.h"
#include "data/write_scaled.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "test_support.h"

namespace {

// An output_stream on an anonymous file whose content can be read back.
class captured_output {
 public:
  captured_output() : out_(file_.fd(), 4096, output_stream::flushing::by_block) {}
  output_stream& stream() { return out_; }
  std::string text() {
    out_.flush();
    return file_.content();
  }

 private:
  memory_file file_{"echo"};
  output_stream out_;
};

// What a reader left: its error as "LINE:COLUMN: message" (or "" on
// success) and its echo.
struct outcome {
  std::string error;
  std::string echo;
};

outcome run_ranges(const std::string& text, feature_tables& tables) {
  number_reader in(text);
  captured_output echo;
  read_error e = read_ranges(in, echo.stream(), tables);
  return {message_with_position(e), echo.text()};
}

outcome run_samples(const std::string& text, feature_tables& tables) {
  number_reader in(text);
  captured_output echo;
  read_error e = read_samples(in, echo.stream(), tables);
  return {message_with_position(e), echo.text()};
}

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
    if (c.nfeatures == 100) {
      for (int j = 0; j < 100; ++j) text += "0 1\n", echo += "0.000000,   1.000000\n";
    }
    auto tables = std::make_unique<feature_tables>();
    outcome o = run_ranges(text, *tables);
    EXPECT_EQ(o.error, "") << text;
    EXPECT_EQ(tables->nfeatures, c.nfeatures) << text;
    EXPECT_EQ(tables->SIZE, c.size) << text;
    EXPECT_EQ(o.echo, echo) << text;
  }
}

TEST(read_ranges, keeps_bounds_in_single_precision) {
  auto tables = std::make_unique<feature_tables>();
  ASSERT_EQ(run_ranges("2 0 0x1p24 16777218 -0.1 1e-45", *tables).error, "");
  EXPECT_EQ(tables->ranges[0].first, 16777216.0f);
  EXPECT_EQ(tables->ranges[0].second, 16777218.0f);
  EXPECT_EQ(tables->ranges[1].first, -0.1f);
  EXPECT_EQ(tables->ranges[1].second, std::nextafter(0.0f, 1.0f));
}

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
    EXPECT_EQ(run_ranges(c.text, *tables).error, c.error) << c.text;
  }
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
    outcome o = run_samples(c.text, *tables);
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
    outcome o = run_samples(c.text, *tables);
    EXPECT_EQ(o.error, c.error) << c.text;
    EXPECT_EQ(o.echo, c.echo) << c.text;
  }
}

// The samples `text` read through read() in chunks of `max_read` bytes.
outcome run_samples_in_chunks(const std::string& text, size_t max_read, feature_tables& tables) {
  memory_file file("samples");
  if (!file.fill(text)) return {"cannot fill the file", ""};
  number_reader in(file.fd(), max_read);
  captured_output echo;
  read_error e = read_samples(in, echo.stream(), tables);
  return {message_with_position(e), echo.text()};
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
      outcome o = max_read == 0 ? run_samples(want.text, *tables)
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

// The stages in order: each file's failure stops the run before the next
// file is touched, and the output file gets nothing until all is read.
TEST(run_stages, runs_the_stages_in_order_and_stops_at_the_first_failure) {
  struct {
    const char* name;
    const char* maxmin;
    const char* test;
    bool output_full;  // the output file is /dev/full
    stage_file file;   // the file of the failure, if any
    const char* error;
    const char* echo;
    const char* output;
  } cases[] = {
      {"complete", "1 2 0 10", "1 5\n2 10", false, stage_file::maxmin, "",
       "0.000000,   10.000000\n1 5.000000  \n2 10.000000  \n",
       "1    0:0.000000  \n2    0:1.000000  \n"},
      {"maxmin fails", "1 2 0 x", "1 5\n2 10", false, stage_file::maxmin,
       "1:7: expected the second bound of feature 0, found \"x\"", "", ""},
      {"test fails", "1 2 0 10", "1 5\n2", false, stage_file::test,
       "2:2: expected the value of feature 0 of sample 2, found end of file; the max-min file "
       "asks for 2 samples of 1 feature"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)",
       "0.000000,   10.000000\n1 5.000000  \n2 ", ""},
      {"output fails", "1 1 0 10", "1 5", true, stage_file::output, "0:0: No space left on device",
       "0.000000,   10.000000\n1 5.000000  \n", ""},
  };
  for (auto& c : cases) {
    auto tables = std::make_unique<feature_tables>();
    number_reader maxmin{std::string_view(c.maxmin)}, test{std::string_view(c.test)};
    captured_output echo;
    memory_file output_file("output");
    int full = c.output_full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    output_stream output(c.output_full ? full : output_file.fd(), 4096,
                         output_stream::flushing::by_block);
    stage_failure f = run_stages({maxmin, test, echo.stream(), output}, *tables);
    if (full >= 0) ::close(full);
    EXPECT_EQ(message_with_position(f.error), c.error) << c.name;
    if (f) {
      EXPECT_EQ(f.file, c.file) << c.name;
    }
    EXPECT_EQ(echo.text(), c.echo) << c.name;
    EXPECT_EQ(output_file.content(), c.output) << c.name;
    // A failed max-min file leaves the test file unread.
    if (f && f.file == stage_file::maxmin) {
      EXPECT_EQ(test.offset(), 0) << c.name;
    }
  }
}

// scale_value as "%f" writes it, on values known only at run time, as
// those the tool reads are.
std::string scaled(float v, float first, float second) {
  char text[400];
  std::snprintf(text, sizeof text, "%f",
                scale_value(at_run_time(v), at_run_time(first), at_run_time(second)));
  return text;
}

// Each case's value and bounds map as the text says, or, where it is null,
// as snprintf writes the plain C run's scaling rule on this machine: 0 / 0
// is the processor's default NaN, whose sign differs between machines, and
// an infinite or NaN bound makes a NaN half-sum, whose sign the order of
// the C run's operations decides.
TEST(scale_value, maps_bounds_onto_minus_one_and_one) {
  struct {
    float v, first, second;
    const char* written;
  } cases[] = {
      // clang-format off
      {5, 0, 10, "0.000000"},     {1, -1, 1, "1.000000"},     {0, 0, 10, "-1.000000"},
      {10, 0, 10, "1.000000"},    {20, 0, 10, "3.000000"},    {-10, 0, 10, "-3.000000"},
      {10, 10, 0, "-1.000000"},   {0, 10, 0, "1.000000"},     {5, 10, 0, "-0.000000"},
      {5, 4, 4, "inf"},           {3, 4, 4, "-inf"},          {4, 4, 4, nullptr},
      {2.5f, 0, 10, "-0.500000"}, {7.5f, 0, 10, "0.500000"},
      // The sum 2^25 + 2 rounds to 2^25 in single precision.
      {16777216.0f, 16777216.0f, 16777218.0f, "0.000000"},
      {16777218.0f, 16777216.0f, 16777218.0f, "2.000000"},
      {1, -INFINITY, INFINITY, nullptr}, {1, INFINITY, INFINITY, nullptr},
      {1, NAN, 1, nullptr},               {1, 1, -NAN, nullptr},
      {NAN, 0, 1, nullptr},               {-INFINITY, 1, INFINITY, nullptr},
      // clang-format on
  };
  for (auto& c : cases) {
    char machine[400];
    std::snprintf(machine, sizeof machine, "%f",
                  reference_scale(at_run_time(c.v), at_run_time(c.first), at_run_time(c.second)));
    EXPECT_EQ(scaled(c.v, c.first, c.second), c.written != nullptr ? c.written : machine)
        << c.v << " in [" << c.first << ", " << c.second << "]";
  }
}

TEST(scale_value, rounds_sum_and_difference_in_float_only) {
  // Bits worked out by hand from the rule. Every row but the first two
  // gives other bits when the sum, the difference or both stay in double.
  struct {
    float v, first, second;
    double scaled;
  } cases[] = {
      {0x1.99999ap-4f, 0x1.333334p-2f, 0x1.666666p-1f, -0x1.000000f00000fp+1},
      {0x1.edd2f2p+6f, -0x1.dp+2f, 0x1.8c8p+6f, 0x1.751be923323ccp+0},
      // The sum rounds in float.
      {0x1.5798eep-27f, 0x1p+0f, 0x1.000002p+0f, -0x1.ffffffaa19c48p+23},
      {0x1p-1f, 0x1.99999ap-4f, 0x1.99999ap-3f, 0x1.bfffff1000004p+2},
      {0x1p+24f, 0x1p+24f, 0x1.000002p+24f, 0x0p+0},
      // The difference overflows to infinity in float.
      {0x1.c363ccp+127f, -0x1.c363ccp+127f, 0x1.c363ccp+127f, 0x0p+0},
      // Both round.
      {0x1.4p+2f, 0x1.19999ap+0f, 0x1.366666p+3f, -0x1.7d05fbb53c42ap-4},
      {0x1p+1f, 0x1.312dp+23f, 0x1.333334p-2f, 0x1.fffff29406b2ap-1},
      {0x1.666666p-1f, 0x1.99999ap-4f, 0x1.7d784p+26f, -0x1.ffffff87bdacdp-1},
      {-0x1.a66666p+1f, -0x1.0624dep-10f, 0x1.f147aep+2f, -0x1.d95b9d93e2cd7p+0},
  };
  for (auto& c : cases) {
    double got = scale_value(c.v, c.first, c.second);
    EXPECT_EQ(std::memcmp(&got, &c.scaled, sizeof got), 0)
        << std::hexfloat << c.v << " in [" << c.first << ", " << c.second << "]: " << got
        << " != " << c.scaled;
  }
}

// write_scaled of `tables` in blocks of `block` bytes.
std::string written_scaled(const feature_tables& tables, size_t block) {
  memory_file file{"scaled"};
  output_stream out(file.fd(), block, output_stream::flushing::by_block);
  write_scaled(out, tables);
  out.flush();
  return file.content();
}

// What fprintf writes for the same tables.
std::string printf_scaled(const feature_tables& tables) {
  std::string text;
  char item[400];
  for (int32_t i = 1; i <= tables.SIZE; ++i) {
    text += std::to_string(tables.labels[i]) + "  ";
    for (int32_t j = 0; j < tables.nfeatures; ++j) {
      bound_pair b = tables.ranges[j];
      std::snprintf(item, sizeof item, "  %d:%f  ", j,
                    scale_value(tables.values[j][i], b.first, b.second));
      text += item;
    }
    text += "\n";
  }
  return text;
}

}  // namespace

TEST(write_scaled, writes_as_printf_at_every_block_size) {
  // Lines whose items all fit check the room once: values for the exact
  // route (huge, infinite, NaN) among them, before and after feature 10,
  // and block ends anywhere in a line must change nothing.
  auto tables = std::make_unique<feature_tables>();
  tables->nfeatures = 13;
  tables->SIZE = 40;
  for (int32_t j = 0; j < tables->nfeatures; ++j)
    tables->ranges[j] = j == 4 || j == 11 ? bound_pair{2, 2} : bound_pair{-1.5f * j, 3.0f + j};
  for (int32_t i = 1; i <= tables->SIZE; ++i) {
    tables->labels[i] = i * 7919 - 100000;
    for (int32_t j = 0; j < tables->nfeatures; ++j)
      tables->values[j][i] = (i + j) % 9 == 0 ? 3e38f * (j % 2 ? 1 : -1) : 0.37f * i - 1.1f * j;
  }
  const std::string want = printf_scaled(*tables);
  const size_t cases[] = {1, 7, 20, 64, 333, 1000, 4096, output_stream::buffer_size};
  for (size_t block : cases) EXPECT_EQ(written_scaled(*tables, block), want) << "block " << block;
}

TEST(read_samples, echoes_as_printf_at_every_block_size) {
  // A line with room for all its values by the usual route checks it once;
  // a value of 2^32 or more, an infinity or NaN hands the rest of the line
  // to the checked loop, first or later in the line.
  std::string text, want;
  char item[400];
  for (int32_t i = 1; i <= 30; ++i) {
    text += std::to_string(i * 7919 - 100000);
    want += std::to_string(i * 7919 - 100000) + " ";
    for (int32_t j = 0; j < 12; ++j) {
      float v = (i + j) % 7 == 0 ? 3e38f : (i + 2 * j) % 11 == 0 ? -INFINITY : 0.37f * i - 1.1f * j;
      if (j == 0 && i % 5 == 0) v = NAN;
      std::snprintf(item, sizeof item, " %.9g", v);
      text += item;
      std::snprintf(item, sizeof item, "%f  ", v);
      want += item;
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
  char item[400];
  for (int32_t i = 1; i <= samples; ++i) {
    text += std::to_string(i) + " ";
    std::string line = std::to_string(i) + " ";
    for (int32_t j = 0; j < features; ++j) {
      const std::string& token = tokens[static_cast<size_t>((i - 1) * features + j)];
      text += token + separators[bits() % std::size(separators)];
      std::snprintf(item, sizeof item, "%f  ", std::strtof(token.c_str(), nullptr));
      line += item;
    }
    want_lines.push_back(line + "\n");
  }
  auto tables = tables_for(features, samples);
  outcome o = run_samples(text, *tables);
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
