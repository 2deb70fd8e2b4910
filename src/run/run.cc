#include "run/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "data/feature_tables.h"
#include "data/run_stages.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "run/open_files.h"

namespace densescale {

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

// Standard output's block size shows only in a file that the run also
// writes or reads through another descriptor: standard error, the output
// file or an input. There the blocks written so far come before the other
// bytes, and so they are the size stdio would pick. Anywhere else nothing
// can tell them apart, nor on /dev/null, and the whole buffer goes at once:
// a sixteenth of the write() calls, and so of their cost in the kernel,
// a large part of a run whose echo goes to a file.
void widen_echo_blocks(output_stream& echo, const run_files& files) {
  if (echo.mode() != output_stream::flushing::by_block) return;
  if (!is_null_device(echo.fd()))
    for (int other : {STDERR_FILENO, files.output.fd, files.maxmin.fd, files.test.fd})
      if (same_file(echo.fd(), other)) return;
  echo.set_block_size(output_stream::buffer_size);
}

// Empties the output file after a write to it or its close has failed, so
// that a file cut short is never left to pass for a whole one. A FIFO or a
// device keeps what reached it: nothing can take that back. The failure
// itself is reported either way, emptied or not.
bool empty_output(int fd) { return ::ftruncate(fd, 0) == 0; }

// The stages over the open `files`, then the output's close.
run_failure run_on(const char* const paths[3], run_files& files, feature_tables& tables,
                   output_stream& echo) {
  widen_echo_blocks(echo, files);
  number_reader& maxmin = streams.maxmin.emplace(files.maxmin.fd);
  number_reader& test = streams.test.emplace(files.test.fd);
  output_stream& output =
      streams.output.emplace(files.output.fd, output_block_size, output_stream::flushing::by_block);
  if (stage_failure f = run_stages({maxmin, test, echo, output}, tables)) {
    if (f.file == stage_file::output && files.output_is_regular) empty_output(files.output.fd);
    return {paths[static_cast<int>(f.file)], f.error};
  }
  // close() can be the first to report a failed write (on NFS, or past a
  // disk quota), and then the descriptor is gone: a second one keeps the
  // file to empty it.
  owned_fd spare;
  if (files.output_is_regular) spare.fd = ::fcntl(files.output.fd, F_DUPFD_CLOEXEC, 0);
  if (!files.output.close()) {
    const int error = errno;
    if (spare.fd >= 0) empty_output(spare.fd);
    return {paths[2], {std::strerror(error)}};
  }
  return {};
}

}  // namespace

run_failure scale_files(const char* const paths[3], feature_tables& tables, output_stream& echo) {
  run_files files;
  run_failure f = open_files(paths, files);
  if (!f) f = run_on(paths, files, tables, echo);
  f.echo_is_input = files.echo_is_input;
  f.quiet = files.quiet;
  return f;
}

}  // namespace densescale
