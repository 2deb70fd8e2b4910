#include "run/open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "data/message_text.h"
#include "run/block_devices.h"

namespace densescale {

namespace {

// A failure of a system call on `path`, with the system's reason.
run_failure system_failure(const char* path, int error) { return {path, {std::strerror(error)}}; }

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether an output on this file could change what an input on it reads: a
// regular file, a FIFO, a socket or a block device. A character device (a
// terminal, /dev/null) may be both: what is written to it is not read back.
bool may_feed_an_input(const struct stat& info) { return !S_ISCHR(info.st_mode); }

// The failure, if any, for what a check of `path` found, `s`: `shared`
// and `name` where the files share bytes, "cannot tell whether `unknown`
// `name`: REASON" where that could not be told. Composed only then: most
// runs refuse nothing.
run_failure refusal(const char* path, const sharing& s, std::string_view shared,
                    std::string_view unknown, std::string_view name = {}) {
  if (s.found == sharing::answer::shared) return {path, {compose(shared, name)}};
  if (s.found == sharing::answer::unknown)
    return {path, {compose("cannot tell whether ", unknown, name, ": ", std::strerror(s.error))}};
  return {};
}

// A standard descriptor, with its stat where it is open on a regular file
// or a block device: the files whose bytes another file can share.
struct standard_stream {
  open_file file;
  bool holds_bytes;

  explicit standard_stream(int fd) : file{fd, {}} {
    holds_bytes =
        ::fstat(fd, &file.info) == 0 && (S_ISREG(file.info.st_mode) || S_ISBLK(file.info.st_mode));
  }
};

// Refuses the output, `output`, where it shares bytes with the file that
// standard stream `stream` (`name`) writes, so that the bytes of either
// overwrite the other's: a regular file or a block device. A pipe, a
// terminal or another character device takes the bytes of both in the
// order they come.
run_failure check_stream(const char* path, const open_file& output, const standard_stream& stream,
                         std::string_view name) {
  if (!(S_ISREG(output.info.st_mode) || S_ISBLK(output.info.st_mode)) || !stream.holds_bytes)
    return {};
  return refusal(path, files_share_bytes(output, stream.file), "output file is ",
                 "it shares bytes with ", name);
}

// What standard output, `out`, shares with the input `input`.
sharing output_stream_reaches(const standard_stream& out, const open_file& input) {
  return out.holds_bytes ? writer_reaches_input(out.file, input) : sharing{};
}

// The refusal of the input `path` for what standard output shares with it, `s`.
run_failure input_refusal(const char* path, const sharing& s) {
  return refusal(path, s, "input file is standard output", "standard output writes into it");
}

// Checks standard output and standard error against the input just
// opened, `input` (`path`), before anything reaches them: standard output
// may not write into it, the echo's first line included, and standard
// error, where it does or may, gets no message (`files.quiet`).
run_failure check_streams_against(const char* path, const open_file& input,
                                  const standard_stream& out, const standard_stream& err,
                                  run_files& files) {
  if (err.holds_bytes && !writer_reaches_input(err.file, input).none()) files.quiet = true;
  const sharing s = output_stream_reaches(out, input);
  if (s.none()) return {};
  files.echo_is_input = true;
  return input_refusal(path, s);
}

// Refuses the output, `output` (`path`), where it shares bytes with the
// input `input`, or may: see writer_reaches_input.
run_failure check_output_against(const char* path, const open_file& output,
                                 const open_file& input) {
  if (!may_feed_an_input(output.info)) return {};
  return refusal(path, writer_reaches_input(output, input), "output file is an input file",
                 "it shares bytes with an input");
}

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

run_failure check_standard_output_against(const char* path, const owned_fd& input,
                                          const struct stat& info) {
  return input_refusal(path,
                       output_stream_reaches(standard_stream(STDOUT_FILENO), {input.fd, info}));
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
  const standard_stream out(STDOUT_FILENO), err(STDERR_FILENO);
  open_file maxmin, test, output;
  if (run_failure f = open_input(paths[0], files.maxmin, maxmin.info)) return f;
  maxmin.fd = files.maxmin.fd;
  if (run_failure f = check_streams_against(paths[0], maxmin, out, err, files)) return f;
  if (run_failure f = open_input(paths[1], files.test, test.info)) return f;
  test.fd = files.test.fd;
  if (run_failure f = check_streams_against(paths[1], test, out, err, files)) return f;
  // Not O_TRUNC: the file is emptied only after the checks below, so that
  // an output path naming an input (through "./", a symlink, a hard link or
  // /proc/self/fd) loses nothing.
  const char* path = paths[2];
  if (run_failure f = open_output(path, files.output, output.info)) return f;
  output.fd = files.output.fd;
  if (run_failure f = check_output_against(path, output, maxmin)) return f;
  if (run_failure f = check_output_against(path, output, test)) return f;
  // Nor may it be where the echo or the messages go.
  if (run_failure f = check_stream(path, output, out, "standard output")) return f;
  if (run_failure f = check_stream(path, output, err, "standard error")) return f;
  files.output_is_regular = S_ISREG(output.info.st_mode);
  if (files.output_is_regular && ::ftruncate(files.output.fd, 0) != 0)
    return system_failure(path, errno);
  return {};
}

}  // namespace densescale
