// What several test suites and the fuzz targets need alike: anonymous files
// in memory, bytes escaped for a failure message, and the scaling rule
// written out step by step as the reference the tool is checked against.
// Header-only, and free of GoogleTest, so that the fuzz targets can use it.
#ifndef DENSESCALE_TESTS_TEST_SUPPORT_H_
#define DENSESCALE_TESTS_TEST_SUPPORT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

// Everything in the file open on `fd`, read from its start wherever its
// offset is; what could be read if a read fails.
inline std::string read_whole(int fd) {
  std::string text;
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// An anonymous file in memory: the input of a reader that goes through
// read(), or the sink of an output stream whose bytes are checked.
class memory_file {
 public:
  explicit memory_file(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {}
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;
  ~memory_file() {
    if (fd_ >= 0) ::close(fd_);
  }

  // False when the file could not be made.
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Empties the file and rewinds it; false (errno set) on failure.
  bool reset() { return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

  // Makes `text` the whole content, rewound for reading; false on failure.
  bool fill(std::string_view text) {
    if (!reset()) return false;
    for (size_t done = 0; done < text.size();) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return ::lseek(fd_, 0, SEEK_SET) == 0;
  }

  // The whole content, wherever the file offset is.
  std::string content() const { return read_whole(fd_); }

 private:
  int fd_;
};

// `text` with newlines, backslashes, double quotes and bytes outside
// printable ASCII escaped (\n, \\, \", \xHH), for a failure message.
inline std::string escape_bytes(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\' || c == '"') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// `x` as the machine holds it at run time. The compiler cannot see through
// a volatile, so arithmetic on what this returns is done by the processor,
// as the tool's is on the values it reads, and never folded at compile
// time: a NaN made by folding may have another sign than the processor's.
template <class T>
T at_run_time(T x) {
  volatile T hidden = x;
  return hidden;
}

// The scaling rule step by step, as the tool's output format defines it:
// the sum and the difference of the bounds rounded to float, the rest in
// double. Kept apart from the tool's own code on purpose.
inline double reference_scale(float v, float first, float second) {
  float s = first + second;
  float d = second - first;
  return (static_cast<double>(v) - 0.5 * static_cast<double>(s)) /
         (0.5 * static_cast<double>(d));
}

#endif  // DENSESCALE_TESTS_TEST_SUPPORT_H_
