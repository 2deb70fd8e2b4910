// densescale-maxmin run through a shell, by the build's path: the mistakes
// a file in dense form can hold, each with the message that names it, and
// files of good shape with the max-min file they give.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process_runner.h"
#include "test_support.h"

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
