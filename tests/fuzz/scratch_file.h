// An anonymous file for the fuzz targets: the input of a reader that goes
// through read(), or the sink of an output_stream whose bytes are checked.
// A memory_file whose every failure stops the fuzzer.
#ifndef DENSESCALE_TESTS_FUZZ_SCRATCH_FILE_H_
#define DENSESCALE_TESTS_FUZZ_SCRATCH_FILE_H_

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "../test_support.h"
#include "fuzz_check.h"

namespace densescale {

// An anonymous file, made once per process and emptied before every use.
class scratch_file {
 public:
  explicit scratch_file(const char* name) : file_(name) {
    FUZZ_CHECK(file_.ok(), "memfd_create: " << std::strerror(errno));
  }

  int fd() const { return file_.fd(); }

  // Empties the file and rewinds it.
  void reset() { FUZZ_CHECK(file_.reset(), std::strerror(errno)); }

  // Makes `text` the whole content, rewound for reading.
  void fill(std::string_view text) { FUZZ_CHECK(file_.fill(text), std::strerror(errno)); }

  // The whole content, wherever the file offset is.
  std::string content() const { return file_.content(); }

 private:
  memory_file file_;
};

}  // namespace densescale

#endif  // DENSESCALE_TESTS_FUZZ_SCRATCH_FILE_H_
