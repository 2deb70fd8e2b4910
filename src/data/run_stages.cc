#include "data/run_stages.h"

#include <cstring>

#include "data/read_ranges.h"
#include "data/read_samples.h"
#include "data/write_scaled.h"
#include "number_io/output_stream.h"

namespace densescale {

stage_failure run_stages(const stage_streams& streams, feature_tables& tables) {
  if (read_error e = read_ranges(streams.maxmin, streams.echo, tables))
    return {stage_file::maxmin, e};
  if (read_error e = read_samples(streams.test, streams.echo, tables)) return {stage_file::test, e};
  // Nothing reaches the output file before this point: all input is read.
  write_scaled(streams.output, tables);
  if (!streams.output.flush()) return {stage_file::output, {std::strerror(streams.output.error())}};
  return {};
}

}  // namespace densescale
