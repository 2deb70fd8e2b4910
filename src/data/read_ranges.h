// The first stage of a run: the max-min file into the tables.
#ifndef DENSESCALE_DATA_READ_RANGES_H_
#define DENSESCALE_DATA_READ_RANGES_H_

#include "data/read_error.h"

namespace densescale {

struct feature_tables;
class number_reader;
class output_stream;

// Reads the max-min file: "%d%d" into `nfeatures` and `SIZE`, then one
// "%f%f" pair per feature into `ranges`, echoing each pair on `echo` as
// "%f,   %f\n". Counts over capacity, text that is not a number and a file
// that ends inside the pairs are errors; a file that ends inside the header
// leaves the missing counts at zero.
read_error read_ranges(number_reader& in, output_stream& echo, feature_tables& tables);

}  // namespace densescale

#endif  // DENSESCALE_DATA_READ_RANGES_H_
