// densescale-maxmin: writes the max-min file that scales a file of dense
// samples with the bounds of a training file, and checks both files' shape.
//
//   densescale-maxmin trainfile [file]
//
// main alone prints messages and picks the exit status: 0 once the max-min
// file is written, 1 after any failure, with nothing on standard output.
#include <sys/stat.h>

#include <cstdint>
#include <limits>

#include "data/dense_lines.h"
#include "data/feature_bounds.h"
#include "data/feature_tables.h"
#include "number_io/output_stream.h"
#include "run/messages.h"
#include "run/open_files.h"
#include "run/quote_name.h"
#include "run/run.h"
#include "run/standard_streams.h"

namespace densescale {

namespace {

// "usage: PROG trainfile [file]".
void report_usage(const char* prog) {
  error_message text;
  text.append("usage: ");
  quote_name(prog, text);
  text.append(" trainfile [file]\n");
  text.flush();
}

// One line for a max-min file past what one densescale run holds, naming
// the script that scales such a file.
void report_past_limits(const char* prog, int64_t nfeatures, int64_t nsamples) {
  error_message text;
  quote_name(prog, text);
  text.append(": the max-min file is written, for ");
  if (nfeatures > max_features) {
    text.append_number(nfeatures);
    text.append(" features, over the limit of ");
    text.append_number(max_features);
    text.append(nsamples > max_samples ? ", and " : "");
  }
  if (nsamples > max_samples) {
    text.append_number(nsamples);
    text.append(" samples, over the limit of ");
    text.append_number(max_samples);
  }
  text.append(" of one densescale run: scale with examples/scale_past_limits.sh\n");
  text.flush();
}

// Reads `path`, open on `file`, checking it against `shape`; `bounds`, if
// not null, takes its values.
run_failure read_file(const char* path, const owned_fd& file, dense_shape& shape,
                      feature_bounds* bounds) {
  return {path, read_dense_lines(file.fd, shape, bounds)};
}

// Reads both files whole, then writes the max-min file on `out`: the
// training file's feature count, `file`'s sample count, and the training
// file's bounds.
run_failure make_maxmin(const char* train_path, const char* path, feature_bounds& bounds,
                        dense_shape& shape, output_stream& out) {
  owned_fd train, other;
  struct stat info;
  // Standard output takes the max-min file: never into an input.
  if (run_failure f = open_input(train_path, train, info)) return f;
  if (run_failure f = check_standard_output_against(train_path, train, info)) return f;
  if (path != nullptr) {
    if (run_failure f = open_input(path, other, info)) return f;
    if (run_failure f = check_standard_output_against(path, other, info)) return f;
  }
  if (run_failure f = read_file(train_path, train, shape, &bounds)) return f;
  if (path != nullptr) {
    shape = {shape.nvalues, true, 0};
    if (run_failure f = read_file(path, other, shape, nullptr)) return f;
  }
  const char* counted = path != nullptr ? path : train_path;
  if (shape.nvalues > std::numeric_limits<int32_t>::max())
    return {train_path, {"the first sample holds more than 2147483647 values"}};
  if (shape.nsamples > std::numeric_limits<int32_t>::max())
    return {counted, {"the file holds more than 2147483647 samples"}};
  write_maxmin(bounds, static_cast<int32_t>(shape.nsamples), out);
  return {};
}

}  // namespace

}  // namespace densescale

using namespace densescale;

int main(int argc, char** argv) {
  const char* prog = start_program(argc, argv);
  if (argc < 2 || argc > 3) {
    report_usage(prog);
    return 1;
  }
  static feature_bounds bounds;
  dense_shape shape;
  output_stream& out = standard_output();
  int status = 0;
  if (run_failure f = make_maxmin(argv[1], argc == 3 ? argv[2] : nullptr, bounds, shape, out)) {
    report_failure(prog, f);
    status = 1;
  } else if (shape.nvalues > max_features || shape.nsamples > max_samples) {
    report_past_limits(prog, shape.nvalues, shape.nsamples);
  }
  if (run_failure f = finish_standard_output(out)) {
    report_failure(prog, f);
    status = 1;
  }
  return status;
}
