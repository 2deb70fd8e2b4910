#include "run/standard_streams.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "number_io/output_stream.h"

namespace densescale {

namespace {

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

}  // namespace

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

const char* start_program(int argc, char** argv) {
  reserve_standard_descriptors();
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return argc > 0 && argv[0] != nullptr ? argv[0] : "(null)";
}

run_failure finish_standard_output(output_stream& echo) {
  int error = echo.flush() ? 0 : echo.error();
  if (error == 0 && ::close(STDOUT_FILENO) != 0) error = errno;
  if (error == 0 || error == EPIPE) return {};
  return {"write error", {std::strerror(error)}};
}

}  // namespace densescale
