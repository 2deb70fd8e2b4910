// The second stage of a run: the test file into the tables.
#ifndef DENSESCALE_DATA_READ_SAMPLES_H_
#define DENSESCALE_DATA_READ_SAMPLES_H_

#include "data/read_error.h"

namespace densescale {

struct feature_tables;
class number_reader;
class output_stream;

// Reads `SIZE` samples of `nfeatures` values from the test file: the label
// with "%d", echoed as "%d ", each value with "%f", echoed as "%f  ", and a
// "\n" after each sample. What follows the last sample is never read. The
// counts are within the tables' capacity, as read_ranges leaves them.
read_error read_samples(number_reader& in, output_stream& echo, feature_tables& tables);

}  // namespace densescale

#endif  // DENSESCALE_DATA_READ_SAMPLES_H_
