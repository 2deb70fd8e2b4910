// One run of densescale over its three files, from opening them to the
// closed output file.
#ifndef DENSESCALE_RUN_RUN_H_
#define DENSESCALE_RUN_RUN_H_

#include "data/read_error.h"

namespace densescale {

struct feature_tables;
class output_stream;

// The first failure of a run: the path it concerns (one of the run's
// paths, or a text of static storage) and what it is. Empty when the run
// went well.
struct run_failure {
  const char* path = "";
  read_error error;
  // Set whether the run failed or not: standard output writes into an
  // input, so that not even the echo's first line may reach it; standard
  // error writes into an input, so that no message may reach it.
  bool echo_is_input = false;
  bool quiet = false;

  explicit operator bool() const { return static_cast<bool>(error); }
};

// Opens the files named by paths[0] (max-min), paths[1] (test) and paths[2]
// (output), runs the stages on them (run_stages: the ranges, the samples,
// the scaled output), stopping at the first failure, and closes the output
// file. Echoes on `echo`. A regular output file whose write or close fails
// is emptied. What open_files finds of the standard streams comes with the
// failure, or with the empty one.
run_failure scale_files(const char* const paths[3], feature_tables& tables, output_stream& echo);

}  // namespace densescale

#endif  // DENSESCALE_RUN_RUN_H_
