#include "run/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/block_devices.h"

namespace {

// A failure of a system call on `path`, with the system's reason.
run_failure system_failure(const char* path, int error) { return {path, {std::strerror(error)}}; }

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the output, `output`, shares bytes with the file that standard
// descriptor `fd` writes, so that the bytes of either overwrite the
// other's: a regular file or a block device. A pipe, a terminal or another
// character device takes the bytes of both in the order they come.
bool overwrites_stream(const struct stat& output, int fd) {
  struct stat info;
  return (S_ISREG(output.st_mode) || S_ISBLK(output.st_mode)) && ::fstat(fd, &info) == 0 &&
         files_share_bytes(output, info);
}

// Whether an output on this file could change what an input on it reads: a
// regular file, a FIFO, a socket or a block device. A character device (a
// terminal, /dev/null) may be both: what is written to it is not read back.
bool may_feed_an_input(const struct stat& info) { return !S_ISCHR(info.st_mode); }

// Opens `path` for writing, created if missing, not emptied, as any writer
// opens it: a file under a lease, say, waits for the lease to break. Only
// a FIFO is first opened without waiting: one that is an input has a
// reader, this run, so that open succeeds on it and the check that follows
// can refuse it; a FIFO with no reader yet (ENXIO) is opened again, waiting
// for its reader as any writer does.
run_failure open_output(const char* path, owned_fd& file, struct stat& info) {
  constexpr int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  const bool fifo = ::stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
  file.fd = ::open(path, fifo ? flags | O_NONBLOCK : flags, 0666);
  if (file.fd < 0 && fifo && errno == ENXIO) file.fd = ::open(path, flags, 0666);
  if (file.fd < 0) return system_failure(path, errno);
  if (::fstat(file.fd, &info) != 0) return system_failure(path, errno);
  // Writes wait for room, as they do on any output: only a FIFO was opened
  // without waiting, and it waits from here on.
  if (!fifo) return {};
  int status_flags = ::fcntl(file.fd, F_GETFL);
  if (status_flags < 0 || ::fcntl(file.fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0)
    return system_failure(path, errno);
  return {};
}

}  // namespace

run_failure open_input(const char* path, owned_fd& file, struct stat& info) {
  file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return system_failure(path, errno);
  if (::fstat(file.fd, &info) != 0) return system_failure(path, errno);
  // A directory opens, but every read() of it fails.
  if (S_ISDIR(info.st_mode)) return system_failure(path, EISDIR);
  return {};
}

owned_fd::~owned_fd() {
  if (fd >= 0) ::close(fd);
}

bool owned_fd::close() {
  int result = ::close(fd);
  fd = -1;
  return result == 0;
}

bool same_file(int a, int b) {
  struct stat a_info, b_info;
  return ::fstat(a, &a_info) == 0 && ::fstat(b, &b_info) == 0 && same_file(a_info, b_info);
}

bool is_null_device(int fd) {
  struct stat info, null_info;
  return ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_info) == 0 &&
         S_ISCHR(null_info.st_mode) && null_info.st_rdev == info.st_rdev;
}

run_failure open_files(const char* const paths[3], run_files& files) {
  struct stat maxmin_info, test_info, output_info;
  if (run_failure f = open_input(paths[0], files.maxmin, maxmin_info)) return f;
  if (run_failure f = open_input(paths[1], files.test, test_info)) return f;
  // Not O_TRUNC: the file is emptied only after the check below, so that an
  // output path naming an input (through "./", a symlink, a hard link or
  // /proc/self/fd) loses nothing.
  const char* path = paths[2];
  if (run_failure f = open_output(path, files.output, output_info)) return f;
  if (may_feed_an_input(output_info) &&
      (files_share_bytes(output_info, maxmin_info) || files_share_bytes(output_info, test_info)))
    return {path, {"output file is an input file"}};
  // Nor may it be where the echo or the messages go.
  if (overwrites_stream(output_info, STDOUT_FILENO))
    return {path, {"output file is standard output"}};
  if (overwrites_stream(output_info, STDERR_FILENO))
    return {path, {"output file is standard error"}};
  files.output_is_regular = S_ISREG(output_info.st_mode);
  if (files.output_is_regular && ::ftruncate(files.output.fd, 0) != 0)
    return system_failure(path, errno);
  return {};
}
