// The three stages of a run, in their order, over streams already open.
// The run opens and closes the files around them; the fuzz target calls
// the same function, so that both keep to one order.
#ifndef DENSESCALE_DATA_RUN_STAGES_H_
#define DENSESCALE_DATA_RUN_STAGES_H_

#include "data/read_error.h"

namespace densescale {

struct feature_tables;
class number_reader;
class output_stream;

// The file a failure of the stages concerns, numbered in command-line order.
enum class stage_file { maxmin = 0, test = 1, output = 2 };

// The first failure of the stages and its file; empty when all went well.
struct stage_failure {
  stage_file file = stage_file::maxmin;
  read_error error;

  explicit operator bool() const { return static_cast<bool>(error); }
};

// The open streams of a run.
struct stage_streams {
  number_reader& maxmin;  // the max-min file
  number_reader& test;    // the test file
  output_stream& echo;    // standard output, flushed by the caller
  output_stream& output;  // the output file
};

// Runs read_ranges on the max-min file, then read_samples on the test file,
// then write_scaled on the output file, each once, stopping at the first
// failure. Flushes the output file, so that a failed write is reported.
stage_failure run_stages(const stage_streams& streams, feature_tables& tables);

}  // namespace densescale

#endif  // DENSESCALE_DATA_RUN_STAGES_H_
