#include "run/run.h"

#include <cerrno>
#include <cstring>

#include "data/feature_tables.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "run/open_files.h"

namespace {

// The output file is written in blocks of this size.
constexpr size_t output_block_size = output_stream::buffer_size;

// Writes the scaled samples and closes the output file, whose close() can
// be the first to report a failed write.
run_failure write_output(const char* path, owned_fd& file, const feature_tables& tables) {
  output_stream out(file.fd, output_block_size, output_stream::flushing::by_block);
  write_scaled(out, tables);
  if (!out.flush()) return {path, {std::strerror(out.error())}};
  if (!file.close()) return {path, {std::strerror(errno)}};
  return {};
}

}  // namespace

run_failure run(const char* const paths[3], feature_tables& tables,
                output_stream& echo) {
  run_files files;
  if (run_failure f = open_files(paths, files)) return f;
  {
    number_reader in(files.maxmin.fd);
    if (read_error e = read_ranges(in, echo, tables)) return {paths[0], e};
  }
  {
    number_reader in(files.test.fd);
    if (read_error e = read_samples(in, echo, tables)) return {paths[1], e};
  }
  return write_output(paths[2], files.output, tables);
}
