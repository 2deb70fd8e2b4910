// run_stages: the three stages in order, each file's failure stopping the
// run before the next file is touched.
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "data/feature_tables.h"
#include "data/run_stages.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "test_support.h"

namespace densescale {

namespace {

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

}  // namespace

}  // namespace densescale
