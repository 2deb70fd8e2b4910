#include "run/run.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "data/feature_tables.h"
#include "data/run_stages.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "run/open_files.h"

namespace {

// The output file is written in blocks of this size.
constexpr size_t output_block_size = output_stream::buffer_size;

// The streams of a run hold about 200 KB of buffers. They have static
// storage, as the tables do, so that a run fits a 64 KiB stack and allocates
// nothing; each is built in place once its file is open.
struct run_streams {
  std::optional<number_reader> maxmin;
  std::optional<number_reader> test;
  std::optional<output_stream> output;
};
run_streams streams;

}  // namespace

run_failure run(const char* const paths[3], feature_tables& tables,
                output_stream& echo) {
  run_files files;
  if (run_failure f = open_files(paths, files)) return f;
  number_reader& maxmin = streams.maxmin.emplace(files.maxmin.fd);
  number_reader& test = streams.test.emplace(files.test.fd);
  output_stream& output = streams.output.emplace(files.output.fd, output_block_size,
                                                 output_stream::flushing::by_block);
  if (stage_failure f = run_stages({maxmin, test, echo, output}, tables))
    return {paths[static_cast<int>(f.file)], f.error};
  // close() can be the first to report a failed write.
  if (!files.output.close()) return {paths[2], {std::strerror(errno)}};
  return {};
}
