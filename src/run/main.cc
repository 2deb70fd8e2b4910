// densescale: scales dense samples onto [-1, +1] by per-feature bounds.
//
//   densescale maxminfile testfile_withoutcol outputfile
//
// main alone prints messages and picks the exit status: 0 after a complete
// run, 1 after any failure.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "data/feature_tables.h"
#include "data/message_text.h"
#include "number_io/output_stream.h"
#include "run/quote_name.h"
#include "run/run.h"

namespace {

// Standard output in blocks of the size stdio would pick, or by line on a
// terminal, so that it interleaves with standard error as stdio's would.
// scale_files() widens the blocks once its files are open, where nothing can tell.
output_stream& standard_output() {
  struct stat info;
  size_t block = 8192;
  if (::fstat(STDOUT_FILENO, &info) == 0 && info.st_blksize > 0)
    block = static_cast<size_t>(info.st_blksize);
  static output_stream out(STDOUT_FILENO, block,
                           ::isatty(STDOUT_FILENO) ? output_stream::flushing::by_line
                                                   : output_stream::flushing::by_block);
  return out;
}

// A descriptor to stand in for a closed standard one, or -1: an O_PATH
// descriptor on a socket, or, where no socket can be made (a sandbox may
// forbid them), on the symbolic link /proc/self. Reading or writing it
// fails with EBADF, as on the closed descriptor itself, and opening any
// path that leads to it, such as /dev/stdin, /dev/fd/0 or /proc/self/fd/0,
// fails: with ENXIO, the system's reason for a socket, which no open() can
// open, or with ELOOP, its reason for a symbolic link met at the end of a
// path. Where /proc is missing, no such path leads anywhere anyway.
int make_placeholder() {
  int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return ::open("/proc/self", O_PATH | O_NOFOLLOW | O_CLOEXEC);
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", sock);
  int placeholder = ::open(path, O_PATH | O_CLOEXEC);
  ::close(sock);
  return placeholder;
}

// Keeps descriptors 0 to 2 taken, so that no file of the run lands on one
// of them, with placeholders that no path can open: "/dev/stdin" with
// standard input closed must fail, as for any other program, not read as an
// empty file. /dev/null, opened the wrong way round so that a closed stream
// still fails to write, holds the places first, so that the placeholder
// lands above them; it stays where no placeholder can be made.
void reserve_standard_descriptors() {
  bool closed[3];
  bool any = false;
  for (int fd = 0; fd <= 2; ++fd) {
    closed[fd] = ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
    if (closed[fd]) ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    any = any || closed[fd];
  }
  if (!any) return;
  int placeholder = make_placeholder();
  if (placeholder < 0) return;
  for (int fd = 0; fd <= 2; ++fd)
    if (closed[fd]) ::dup2(placeholder, fd);
  ::close(placeholder);
}

// The stream of the message being built, in static storage: see
// error_message.
std::optional<output_stream> error_stream;

// A message for standard error, told without the heap, so that it is told
// where no allocation could succeed, and written as unbuffered stdio writes
// one: in one write() where it fits in BUFSIZ bytes, in pieces of that size
// where it does not. A write that fails, or makes no progress, drops the
// rest: standard error has nowhere to report its own failure. One message
// at a time, each on a stream of its own, so that the next one is tried
// whatever became of this one.
class error_message final : public text_sink {
 public:
  error_message()
      : stream_(error_stream.emplace(STDERR_FILENO, BUFSIZ, output_stream::flushing::by_block)) {}
  error_message(const error_message&) = delete;
  error_message& operator=(const error_message&) = delete;

  void append(std::string_view text) override { stream_.write(text.data(), text.size()); }
  // Appends `number` in decimal.
  void append_number(int64_t number) { append(message_text().append(number).view()); }
  // Writes what is held.
  void flush() { stream_.flush(); }

 private:
  output_stream& stream_;
};

// "PROG: FILE:LINE:COLUMN: message", or "PROG: FILE: message", each name
// quoted where it holds more than plain text. Names come from directory
// listings that anyone may write into: raw, an ESC sequence in one would
// reach the user's terminal, and a newline would split the message.
void report_failure(const char* prog, const run_failure& f) {
  error_message text;
  quote_name(prog, text);
  text.append(": ");
  quote_name(f.path, text);
  text.append(":");
  if (f.error.line > 0) {
    text.append_number(f.error.line);
    text.append(":");
    text.append_number(f.error.column);
    text.append(":");
  }
  text.append(" ");
  text.append(f.error.message.view());
  text.append("\n");
  text.flush();
}

// The usage message, with the program name glued to "outputfile", then a
// blank: the text exactly as scripts expect it, slip or not. Only a
// terminal, where no script reads it, gets the name quoted, if it is not
// plain text.
void report_usage(const char* prog) {
  error_message text;
  text.append("usage: maxminfile testfile_withoutcol outputfile");
  if (::isatty(STDERR_FILENO))
    quote_name(prog, text);
  else
    text.append(prog);
  text.append(" \n");
  text.flush();
}

// Flushes the echo and closes standard output. A reader that closed its
// pipe early chose to stop reading: that is no failure of the run.
run_failure finish_standard_output(output_stream& echo) {
  int error = echo.flush() ? 0 : echo.error();
  if (error == 0 && ::close(STDOUT_FILENO) != 0) error = errno;
  if (error == 0 || error == EPIPE) return {};
  return {"write error", {std::strerror(error)}};
}

}  // namespace

int main(int argc, char** argv) {
  reserve_standard_descriptors();
  // A closed pipe on standard output must not kill the run before the
  // output file is written; write() reports EPIPE instead. Nor must a
  // file-size limit (ulimit -f) kill it without a word: write() reports
  // EFBIG, and the run fails with a message as for any other write error.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const char* prog = argc > 0 && argv[0] != nullptr ? argv[0] : "(null)";
  output_stream& echo = standard_output();
  // The argument count comes first, even before the usage check. It looks
  // like a leftover, but it is the first line of the echo that scripts
  // compare byte for byte: keep it.
  echo.put_int(argc);
  echo.write("\n");
  int status = 0;
  // Where standard output writes into an input, not a byte of the echo may
  // reach it; where standard error does, no message may.
  bool echo_is_input = false, quiet = false;
  if (argc <= 3) {
    report_usage(prog);
    status = 1;
  } else {
    static feature_tables tables;
    run_failure f = scale_files(argv + 1, tables, echo);
    echo_is_input = f.echo_is_input;
    quiet = f.quiet;
    if (f) {
      if (!quiet) report_failure(prog, f);
      status = 1;
    }
  }
  if (echo_is_input) return status;
  if (run_failure f = finish_standard_output(echo)) {
    if (!quiet) report_failure(prog, f);
    status = 1;
  }
  return status;
}
