// densescale-maxmin run through a shell, by the build's path: the mistakes
// a file in dense form can hold, each with the message that names it, and
// files of good shape with the max-min file they give.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "data/feature_bounds.h"
#include "number_io/shortest_float.h"
#include "process_runner.h"
#include "test_support.h"

namespace densescale {

#ifndef DENSESCALE_MAXMIN_BINARY
#error "DENSESCALE_MAXMIN_BINARY must name the binary under test"
#endif
#ifndef DENSESCALE_EMULATOR
#error "DENSESCALE_EMULATOR must give the emulator's command, or be empty"
#endif

namespace {

// The command that runs the binary under test as "densescale-maxmin": a
// link of that name in the working directory, or the emulator told that
// name.
std::string maxmin_command(const std::string& args) {
  if (std::string(DENSESCALE_EMULATOR).empty())
    return "ln -s '" DENSESCALE_MAXMIN_BINARY
           "' densescale-maxmin && PATH=.:$PATH densescale-maxmin " +
           args;
  return DENSESCALE_EMULATOR " -0 densescale-maxmin '" DENSESCALE_MAXMIN_BINARY "' " + args;
}

// Runs the companion in a fresh directory holding train.txt (and test.txt,
// unless null) on the arguments `args`.
process_result run_maxmin(const std::string& train, const char* test, const std::string& args) {
  temp_dir dir;
  EXPECT_TRUE(write_file(dir.path() + "/train.txt", train));
  if (test != nullptr) {
    EXPECT_TRUE(write_file(dir.path() + "/test.txt", test));
  }
  return run_shell("/bin/sh", maxmin_command(args), dir.path(), "/usr/bin:/bin", 60);
}

// A case with one training file, or a training file and a test file.
struct maxmin_case {
  const char* name;
  const char* train;
  const char* test;     // null: the training file alone
  const char* message;  // after "PROG: ", or the output when `ok`
};

// The first line of a good training file.
#define TRAIN "1 0.5 2\n"

// The mistakes that densescale itself reads past, one a case: each one's
// message, after the program's name.
const maxmin_case mistakes[] = {
    {"label written as a float", TRAIN "-1.0 1 2\n", nullptr,
     "train.txt:2:1: expected the label of sample 2 (an integer), found \"-1.0\""},
    {"label as a word", TRAIN "yes 1 2\n", nullptr,
     "train.txt:2:1: expected the label of sample 2 (an integer), found \"yes\""},
    {"label a sign alone", TRAIN "+ 1 2\n", nullptr,
     "train.txt:2:1: expected the label of sample 2 (an integer), found \"+\""},
    {"label in hex", TRAIN "0x1 1 2\n", nullptr,
     "train.txt:2:1: expected the label of sample 2 (an integer), found \"0x1\""},
    {"label past 32 bits", TRAIN "2147483648 1 2\n", nullptr,
     "train.txt:2:1: the label of sample 2 is out of range (-2147483648 to 2147483647): "
     "\"2147483648\""},
    {"value with a dash inside", TRAIN "1 1.5-3 2\n", nullptr,
     "train.txt:2:3: expected the value of feature 0 of sample 2 (a finite number), found "
     "\"1.5-3\""},
    {"value with a decimal comma", TRAIN "1 1 1,2\n", nullptr,
     "train.txt:2:5: expected the value of feature 1 of sample 2 (a finite number), found "
     "\"1,2\""},
    {"empty cell read as nan", TRAIN "1 nan 2\n", nullptr,
     "train.txt:2:3: expected the value of feature 0 of sample 2 (a finite number), found "
     "\"nan\""},
    {"infinity", TRAIN "1 1 -inf\n", nullptr,
     "train.txt:2:5: expected the value of feature 1 of sample 2 (a finite number), found "
     "\"-inf\""},
    {"header row of names", "label x y\n" TRAIN, nullptr,
     "train.txt:1:1: expected the label of sample 1 (an integer), found \"label\""},
    {"comma-separated line", "1,0.5,2\n", nullptr,
     "train.txt:1:1: expected the label of sample 1 (an integer), found \"1,0.5,2\""},
    {"byte-order mark", "\xef\xbb\xbf" TRAIN, nullptr,
     "train.txt:1:1: expected the label of sample 1 (an integer), found a UTF-8 byte-order mark"},
    {"line with a value less", TRAIN "1 2\n", nullptr,
     "train.txt:2:4: expected 2 values in sample 2, as in the first sample, found 1"},
    {"line with a value more", TRAIN "1 2 3 4\n", nullptr,
     "train.txt:2:7: expected 2 values in sample 2, as in the first sample, found 3"},
    {"label in the last column", "0.5 2 1\n0.25 3 -1\n", nullptr,
     "train.txt:1:1: expected the label of sample 1 (an integer), found \"0.5\""},
    {"empty training file", "", nullptr,
     "train.txt:1:1: expected the label of sample 1 (an integer), found end of file"},
    {"blank training file", "\n \r\n", nullptr,
     "train.txt:3:1: expected the label of sample 1 (an integer), found end of file"},
    {"test file with a value more", TRAIN, "1 1 2\n-1 1 2 3\n",
     "test.txt:2:8: expected 2 values in sample 2, as in the first sample of the training "
     "file, found 3"},
    {"test file with a value less", TRAIN, "1 1\n",
     "test.txt:1:4: expected 2 values in sample 1, as in the first sample of the training file, "
     "found 1"},
    {"test file with a float label", TRAIN, "1 1 2\n1.0 1 2\n",
     "test.txt:2:1: expected the label of sample 2 (an integer), found \"1.0\""},
};

TEST(MaxminTest, EachMistakeFailsWithItsMessageAndNoOutput) {
  for (const maxmin_case& c : mistakes) {
    const std::string args = c.test != nullptr ? "train.txt test.txt" : "train.txt";
    const process_result r = run_maxmin(c.train, c.test, args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, std::string("densescale-maxmin: ") + c.message + "\n") << c.name;
  }
}

// Standard output into an input: refused before the max-min file reaches
// it, the input left as it was (the shell shows it after the run).
TEST(MaxminTest, StandardOutputIntoAnInputIsRefused) {
  const struct {
    const char* args;   // the companion's arguments and redirection
    const char* shown;  // the file shown after the run
  } cases[] = {
      {"train.txt >>train.txt", "train.txt"},
      {"train.txt test.txt >>test.txt", "test.txt"},
      {"train.txt test.txt 1<>train.txt", "train.txt"},
  };
  const std::string train = TRAIN "-1 1.5 3\n", test = TRAIN;
  for (const auto& c : cases) {
    const std::string shown = std::string(c.shown);
    const process_result r = run_maxmin(
        train, test.c_str(), std::string(c.args) + "; s=$?; cat " + shown + " >&2; exit $s");
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, "densescale-maxmin: " + shown + ": input file is standard output\n" +
                         (shown == "train.txt" ? train : test))
        << c.args;
  }
}

// Files of good shape, and the max-min file of each: bounds in the fewest
// digits, a constant feature's second bound as constant_bounds gives it.
const maxmin_case good[] = {
    {"one sample a line", "1 0.5 2\n-1 -3 7\n1 0.25 2\n", nullptr, "2 3\n-3 0.5\n2 7\n"},
    {"CRLF, blank lines, tabs and no final newline", "\r\n1\t0.5 2\r\n\n  -1 -3\t7 \r\n1 0.25 2",
     nullptr, "2 3\n-3 0.5\n2 7\n"},
    {"any spelling %f and %d read", "+1 0x1.8p1 1e2\n-1 .5 -0.1e-1\n", nullptr,
     "2 2\n0.5 3\n-0.01 100\n"},
    {"a sample count from the other file", "1 1 2\n1 3 4\n", "7 0 0\n8 9 9\n9 1 1\n",
     "2 3\n1 3\n2 4\n"},
    {"constant features", "1 0 5 -5 0.1 16777216\n2 0 5 -5 0.1 16777216\n", nullptr,
     "5 2\n0 1\n5 10\n-5 0\n0.1 1.1\n16777216 33554432\n"},
    {"single precision decides what is constant", "1 16777217\n1 16777216\n", nullptr,
     "1 2\n16777216 33554432\n"},
    {"labels only", "1\n2\n", nullptr, "0 2\n"},
};

TEST(MaxminTest, GoodFilesGiveTheirMaxminFile) {
  for (const maxmin_case& c : good) {
    const std::string args = c.test != nullptr ? "train.txt test.txt" : "train.txt";
    const process_result r = run_maxmin(c.train, c.test, args);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.message) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST(MaxminTest, UsageAndFilesThatCannotBeRead) {
  struct {
    const char* args;
    const char* err;
  } cases[] = {
      {"", "usage: densescale-maxmin trainfile [file]\n"},
      {"train.txt test.txt more", "usage: densescale-maxmin trainfile [file]\n"},
      {"missing.txt", "densescale-maxmin: missing.txt: No such file or directory\n"},
      {"train.txt missing.txt", "densescale-maxmin: missing.txt: No such file or directory\n"},
      {".", "densescale-maxmin: .: Is a directory\n"},
  };
  for (const auto& c : cases) {
    const process_result r = run_maxmin(TRAIN, nullptr, c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

// What the companion must make of `text`, a training file named train.txt,
// worked out apart from its code: lines split at "\n", words at the C
// locale's white space, each word read by the C library's sscanf ("%lld"
// for labels, "%f" for values) and whole only where sscanf consumes all of
// it; the max-min file from those floats, through the formatter and the
// constant bounds that their own tests check. Words hold no quote, no
// backslash and no byte that a message would escape.
process_result model_maxmin(const std::string& text) {
  process_result r;
  auto fail = [&](int64_t line, int64_t column, const std::string& message) {
    r.status = 1;
    r.err = "densescale-maxmin: train.txt:" + std::to_string(line) + ":" + std::to_string(column) +
            ": " + message + "\n";
    return r;
  };
  int64_t nvalues = -1, nsamples = 0, line = 1, line_start = 0;
  std::vector<float> low, high;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view row(text.data() + at, end - at);
    int64_t words = 0, surplus_column = 0, last_end = 0;
    const std::string sample = std::to_string(nsamples + 1);
    for (size_t p = skip_c_space(row, 0), q; p < row.size(); p = skip_c_space(row, q)) {
      q = end_of_token(row, p);
      const std::string word(row.substr(p, q - p));
      const int64_t column = static_cast<int64_t>(p) + 1;
      const std::string quoted = "\"" + word + "\"";
      if (words == 0) {
        const scanned l = libc_scan(word, conversion::integer);
        if (l.kind == scan_result::out_of_range && l.consumed == static_cast<int64_t>(word.size()))
          return fail(line, column,
                      "the label of sample " + sample +
                          " is out of range (-2147483648 to 2147483647): " + quoted);
        if (l.kind != scan_result::ok || l.consumed != static_cast<int64_t>(word.size()))
          return fail(line, column,
                      "expected the label of sample " + sample + " (an integer), found " + quoted);
      } else if (nvalues < 0 || words - 1 < nvalues) {
        const scanned v = libc_scan(word, conversion::real);
        const float f = std::bit_cast<float>(v.float_bits);
        if (v.kind != scan_result::ok || v.consumed != static_cast<int64_t>(word.size()) ||
            !std::isfinite(f))
          return fail(line, column,
                      "expected the value of feature " + std::to_string(words - 1) + " of sample " +
                          sample + " (a finite number), found " + quoted);
        const size_t j = static_cast<size_t>(words - 1);
        if (nsamples == 0) {
          low.push_back(f);
          high.push_back(f);
        } else {
          low[j] = std::fmin(low[j], f);
          high[j] = std::fmax(high[j], f);
        }
      } else if (surplus_column == 0) {
        surplus_column = column;
      }
      ++words;
      last_end = static_cast<int64_t>(q) + 1;
    }
    if (words > 0) {
      if (nvalues >= 0 && words - 1 != nvalues)
        return fail(line, words - 1 > nvalues ? surplus_column : last_end,
                    "expected " + std::to_string(nvalues) + " values in sample " + sample +
                        ", as in the first sample, found " + std::to_string(words - 1));
      nvalues = words - 1;
      ++nsamples;
    }
    if (end == text.size()) {
      if (nvalues < 0)
        return fail(line, static_cast<int64_t>(text.size()) - line_start + 1,
                    "expected the label of sample 1 (an integer), found end of file");
      break;
    }
    at = end + 1;
    ++line;
    line_start = static_cast<int64_t>(at);
  }
  r.status = 0;
  r.out = std::to_string(nvalues) + " " + std::to_string(nsamples) + "\n";
  char first[max_shortest_float_length], second[max_shortest_float_length];
  for (size_t j = 0; j < low.size(); ++j) {
    const bound_pair b = low[j] == high[j] ? constant_bounds(low[j]) : bound_pair{low[j], high[j]};
    r.out += std::string(first, format_shortest_float(b.first, first)) + " " +
             std::string(second, format_shortest_float(b.second, second)) + "\n";
  }
  return r;
}

// Random files of a few samples, mostly good, with now and then a word that
// is no label or no finite value, a word more or less, other white space
// and blank lines: the companion's outcome, message or max-min file, is the
// model's.
TEST(MaxminTest, RandomFilesGiveWhatTheCLibraryReads) {
  const char* labels[] = {"1", "-3", "+7", "007", "0", "-2147483648", "2147483647"};
  const char* bad_labels[] = {"1.0", "yes", "+", "-", "0x1", "2147483648", "99999999999999999999",
                              "1e3", "1,"};
  const char* values[] = {"0.5",    "-2",    "1e3",      "0x1.8p1", ".5", "-0", "1e+",
                          "3.4e38", "1e-45", "16777217", "7",       "7",  "-7"};
  const char* bad_values[] = {"nan", "-inf", "infinity", "1,2", "1.5-3",
                              "abc", "--1",  "1e40",     "0x",  "."};
  const char* gaps[] = {" ", " ", " ", "\t", "  ", " \r"};
  std::mt19937 random(2028);
  auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
  int differences = 0, refused = 0;
  for (int k = 0; k < 200 && differences < 5; ++k) {
    const int nfeatures = static_cast<int>(random() % 4);
    const int nsamples = 1 + static_cast<int>(random() % 5);
    std::string text;
    for (int i = 0; i < nsamples; ++i) {
      if (random() % 8 == 0) text += random() % 2 ? "\n" : " \r\n";
      text += random() % 6 == 0 ? pick(gaps) : "";
      text += random() % 25 == 0 ? pick(bad_labels) : pick(labels);
      const int n = nfeatures + (random() % 12 == 0 ? (random() % 2 ? 1 : -1) : 0);
      for (int j = 0; j < n; ++j)
        text += pick(gaps) + (random() % 30 == 0 ? pick(bad_values) : pick(values));
      if (random() % 5 == 0) text += pick(gaps);
      if (i + 1 < nsamples || random() % 3 != 0) text += random() % 4 == 0 ? "\r\n" : "\n";
    }
    const process_result expected = model_maxmin(text);
    const process_result r = run_maxmin(text, nullptr, "train.txt");
    const bool same = r.status == expected.status && r.out == expected.out && r.err == expected.err;
    EXPECT_TRUE(same) << "file " << escape_bytes(text) << "\n  status " << r.status << ", out "
                      << escape_bytes(r.out) << ", err " << escape_bytes(r.err)
                      << "\n  model: status " << expected.status << ", out "
                      << escape_bytes(expected.out) << ", err " << escape_bytes(expected.err);
    differences += !same;
    refused += expected.status != 0;
  }
  // Both outcomes, many times over: else the mix checks less than it should.
  EXPECT_GT(refused, 40);
  EXPECT_LT(refused, 160);
}

// A file past the block the reader takes at once, with words cut by the
// block's end, lines of thousands of values and more samples than one
// densescale run takes: the bounds as the C library reads the values, and
// the one line that names the script for such a file.
TEST(MaxminTest, LargeFileGivesTheCLibraryBoundsAndNamesTheScript) {
  std::mt19937 random(28);
  constexpr int nfeatures = 3000, nsamples = 2100;
  std::vector<float> low(nfeatures, INFINITY), high(nfeatures, -INFINITY);
  std::string train;
  char word[48];
  for (int i = 0; i < nsamples; ++i) {
    train += std::to_string(static_cast<int>(random() % 7) - 3);
    for (int j = 0; j < nfeatures; ++j) {
      const double v =
          std::ldexp(static_cast<double>(random()) - 2147483648.0, -static_cast<int>(j % 40));
      std::snprintf(word, sizeof word, " %.*g", 1 + static_cast<int>(random() % 12), v);
      const float f = std::strtof(word, nullptr);
      low[j] = std::fmin(low[j], f);
      high[j] = std::fmax(high[j], f);
      train += word;
    }
    train += i % 2 ? "\r\n" : "\n";
  }
  ASSERT_GT(train.size(), size_t{3} << 20);
  const process_result r = run_maxmin(train, nullptr, "train.txt");
  EXPECT_EQ(r.status, 0);
  const char* p = r.out.c_str();
  char* end;
  EXPECT_EQ(std::strtol(p, &end, 10), nfeatures);
  EXPECT_EQ(std::strtol(end, &end, 10), nsamples);
  for (int j = 0; j < nfeatures; ++j) {
    ASSERT_EQ(std::strtof(end, &end), low[j]) << "feature " << j;
    ASSERT_EQ(std::strtof(end, &end), high[j]) << "feature " << j;
  }
  EXPECT_STREQ(end, "\n");
  EXPECT_EQ(
      r.err,
      "densescale-maxmin: the max-min file is written, for 3000 features, over the limit of 100, and 2100 samples, over the limit of 1999 of one densescale run: scale with examples/scale_past_limits.sh\n");
}

}  // namespace

}  // namespace densescale
