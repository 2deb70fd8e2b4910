// The standard streams of a program of this project: descriptors 0 to 2
// kept taken, standard output buffered as stdio would buffer it, and its
// check at the end. Shared by densescale and densescale-maxmin.
#ifndef DENSESCALE_RUN_STANDARD_STREAMS_H_
#define DENSESCALE_RUN_STANDARD_STREAMS_H_

#include "run/run.h"

namespace densescale {

class output_stream;

// Standard output in blocks of the size stdio would pick, or by line on a
// terminal, so that it interleaves with standard error as stdio's would.
// scale_files() widens the blocks once its files are open, where nothing can tell.
output_stream& standard_output();

// Keeps descriptors 0 to 2 taken, so that no file of the run lands on one
// of them, with placeholders that no path can open: "/dev/stdin" with
// standard input closed must fail, as for any other program, not read as an
// empty file. /dev/null, opened the wrong way round so that a closed stream
// still fails to write, holds the places first, so that the placeholder
// lands above them; it stays where no placeholder can be made.
void reserve_standard_descriptors();

// What every program of this project does first: reserves the standard
// descriptors (reserve_standard_descriptors) and keeps two signals from
// killing it. A closed pipe on standard output must not kill the run
// before the output file is written; write() reports EPIPE instead. Nor
// must a file-size limit (ulimit -f) kill it without a word: write()
// reports EFBIG, and the run fails with a message as for any other write
// error. Returns the program's name as invoked, for messages.
const char* start_program(int argc, char** argv);

// Flushes the echo and closes standard output. A reader that closed its
// pipe early chose to stop reading: that is no failure of the run.
run_failure finish_standard_output(output_stream& echo);

}  // namespace densescale

#endif  // DENSESCALE_RUN_STANDARD_STREAMS_H_
