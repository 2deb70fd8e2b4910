// Opening the three files of a run, inputs first, so that a missing input
// never costs the output file its contents.
#ifndef DENSESCALE_RUN_OPEN_FILES_H_
#define DENSESCALE_RUN_OPEN_FILES_H_

#include <sys/stat.h>

#include "run/run.h"

namespace densescale {

// A file descriptor closed when it goes out of scope, unless released.
struct owned_fd {
  int fd = -1;

  owned_fd() = default;
  owned_fd(const owned_fd&) = delete;
  owned_fd& operator=(const owned_fd&) = delete;
  ~owned_fd();
  // Closes the descriptor now; false (with errno set) if close() failed.
  bool close();
};

// The three open files of a run.
struct run_files {
  owned_fd maxmin;
  owned_fd test;
  owned_fd output;
  bool output_is_regular = false;  // whether the output can be emptied again
  bool echo_is_input = false;      // standard output writes into an input, or may
  bool quiet = false;              // standard error writes into an input, or may
};

// Whether descriptors `a` and `b` lead to one file (one device and inode):
// what is written through one then shows among what goes through the
// other. False when either cannot be queried.
bool same_file(int a, int b);

// Whether descriptor `fd` is /dev/null, where nothing written can be seen,
// in whatever pieces it comes.
bool is_null_device(int fd);

// Opens `path` for reading and checks that it is not a directory: a
// directory opens, but every read() of it fails. `info` is the file's.
run_failure open_input(const char* path, owned_fd& file, struct stat& info);

// Refuses the input `path`, open as `input` with the stat `info`, where
// standard output writes into it, or may (see open_files), before anything
// is written there: `input file is standard output`.
run_failure check_standard_output_against(const char* path, const owned_fd& input,
                                          const struct stat& info);

// Opens both inputs for reading (refusing directories), then the output for
// writing, created if missing and emptied only once it is known not to be
// one of the inputs, nor the file of standard output or standard error.
// Only a character device may be an input and the output at once; a block
// device may not share a byte with an input block device (see
// files_share_bytes), nor be a loop device over an input file, nor the
// output file be behind a loop device that is an input, nor either be the
// storage under the file system of an input (writer_reaches_input).
// Standard output and standard error may share the output only where
// nothing is overwritten: on a pipe or a character device. Standard output
// may not write into an input (a run that finds it so leaves it untouched:
// `files.echo_is_input`), and standard error, where it does, gets no
// message (`files.quiet`). Where what a file shares cannot be told, as
// where sysfs cannot be read, the run is refused, saying why.
run_failure open_files(const char* const paths[3], run_files& files);

}  // namespace densescale

#endif  // DENSESCALE_RUN_OPEN_FILES_H_
