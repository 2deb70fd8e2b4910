// Reading a file of samples in dense form strictly by line, as a check of
// what a densescale run would read: the run itself counts numbers, not
// lines, so that a mistake in the file's shape goes through it unseen.
//
// One sample a line: a label that "%d" reads whole, within 32 bits, then as
// many values as the first sample holds (or as many as asked), each one
// that "%f" reads whole, and finite. Words are apart by white space as
// isspace() has it in the C locale; lines end at "\n", so CRLF lines, blank
// lines and a last line without a newline read as any other.
#ifndef DENSESCALE_DATA_DENSE_LINES_H_
#define DENSESCALE_DATA_DENSE_LINES_H_

#include <cstdint>

#include "data/read_error.h"

namespace densescale {

class feature_bounds;

// What a file must hold, and what it held.
struct dense_shape {
  // Values a sample; -1 for as many as the file's first sample holds.
  int64_t nvalues = -1;
  // Whether nvalues was taken from another file, the training file, for
  // the message about a line of another count.
  bool from_training_file = false;
  // Samples read: the lines that hold one.
  int64_t nsamples = 0;
};

// Reads the file open on `fd` to its end, in one pass and in fixed memory,
// checking every line against `shape` and counting its samples there (and
// setting its nvalues after the first sample, where it was -1). Where
// `bounds` is not null, it takes each sample's values. The first line that
// breaks the rules gives the error, at its line and column; an empty file
// is one when `shape.nvalues` is -1, since it gives nothing to count by.
read_error read_dense_lines(int fd, dense_shape& shape, feature_bounds* bounds);

}  // namespace densescale

#endif  // DENSESCALE_DATA_DENSE_LINES_H_
