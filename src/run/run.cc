#include "run/run.h"

#include <cerrno>
#include <cstring>

#include "data/feature_tables.h"
#include "data/run_stages.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "run/open_files.h"

namespace {

// The output file is written in blocks of this size.
constexpr size_t output_block_size = output_stream::buffer_size;

}  // namespace

run_failure run(const char* const paths[3], feature_tables& tables,
                output_stream& echo) {
  run_files files;
  if (run_failure f = open_files(paths, files)) return f;
  number_reader maxmin(files.maxmin.fd);
  number_reader test(files.test.fd);
  output_stream output(files.output.fd, output_block_size, output_stream::flushing::by_block);
  if (stage_failure f = run_stages({maxmin, test, echo, output}, tables))
    return {paths[static_cast<int>(f.file)], f.error};
  // close() can be the first to report a failed write.
  if (!files.output.close()) return {paths[2], {std::strerror(errno)}};
  return {};
}
