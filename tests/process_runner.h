// Running a shell command line the way a user would, and looking at what it
// left behind: its exit status, both output streams and a directory's files.
#ifndef DENSESCALE_TESTS_PROCESS_RUNNER_H_
#define DENSESCALE_TESTS_PROCESS_RUNNER_H_

#include <map>
#include <string>

#include "test_support.h"

namespace densescale {

// What a finished command produced.
struct process_result {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // everything written on standard output
  std::string err;  // everything written on standard error
};

// Runs `shell -c command` in `dir`, with standard input on /dev/null, the
// given PATH, LC_ALL=C and nothing else in the environment, under
// `timeout seconds` so that a hang ends as status 124. Every process the
// command left behind is killed once it has ended.
process_result run_shell(const std::string& shell, const std::string& command,
                         const std::string& dir, const std::string& path, int seconds);

// The entries of `dir` (not recursive) by name: a regular file's content, or
// "<directory>", "<fifo>", "-> TARGET" for a symbolic link, "<other>".
std::map<std::string, std::string> snapshot(const std::string& dir);

// A fresh directory under /tmp, removed with everything in it at scope exit.
class temp_dir {
 public:
  temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  ~temp_dir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes `content` to `path`, replacing the file; false on failure.
bool write_file(const std::string& path, const std::string& content);

// "" when `actual` equals `expected`; otherwise where they first differ,
// with the bytes around it escaped, fit for a failure message.
std::string first_difference(const std::string& expected, const std::string& actual);

}  // namespace densescale

#endif  // DENSESCALE_TESTS_PROCESS_RUNNER_H_
