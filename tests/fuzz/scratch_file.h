// An anonymous file for the fuzz targets: the input of a reader that goes
// through read(), or the sink of an output_stream whose bytes are checked.
#ifndef DENSESCALE_TESTS_FUZZ_SCRATCH_FILE_H_
#define DENSESCALE_TESTS_FUZZ_SCRATCH_FILE_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"

// An anonymous file, made once per process and emptied before every use.
class scratch_file {
 public:
  explicit scratch_file(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0, "memfd_create: " << std::strerror(errno));
  }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;

  int fd() const { return fd_; }

  // Empties the file and rewinds it.
  void reset() {
    FUZZ_CHECK(ftruncate(fd_, 0) == 0, std::strerror(errno));
    FUZZ_CHECK(lseek(fd_, 0, SEEK_SET) == 0, std::strerror(errno));
  }

  // Makes `text` the whole content, rewound for reading.
  void fill(std::string_view text) {
    reset();
    for (size_t done = 0; done < text.size();) {
      ssize_t n = write(fd_, text.data() + done, text.size() - done);
      FUZZ_CHECK(n > 0, std::strerror(errno));
      done += static_cast<size_t>(n);
    }
    FUZZ_CHECK(lseek(fd_, 0, SEEK_SET) == 0, std::strerror(errno));
  }

  // The whole content, wherever the file offset is.
  std::string content() const {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
      ssize_t n = pread(fd_, buffer, sizeof buffer, at);
      FUZZ_CHECK(n >= 0, std::strerror(errno));
      if (n == 0) return text;
      text.append(buffer, static_cast<size_t>(n));
      at += n;
    }
  }

 private:
  int fd_;
};

#endif  // DENSESCALE_TESTS_FUZZ_SCRATCH_FILE_H_
