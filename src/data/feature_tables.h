// The tables of one run, and the three stages that fill and write them.
//
// A run reads the max-min file into the counts and `ranges`, reads the test
// file into `labels` and `values`, then writes every sample, scaled, to the
// output file. The stages share nothing but these tables.
#ifndef DENSESCALE_DATA_FEATURE_TABLES_H_
#define DENSESCALE_DATA_FEATURE_TABLES_H_

#include <cstdint>
#include <type_traits>

#include "data/read_error.h"

class number_reader;
class output_stream;

// The most features a run handles: the size of `ranges`, and the rows of
// `values`.
constexpr int32_t max_features = 100;
// The most samples a run handles: samples count from 1 and slot 0 of
// `labels`, like column 0 of `values`, is never used.
constexpr int32_t max_samples = 1999;
// The slots of `labels` and the columns of `values`: one per sample, and
// slot 0.
constexpr int32_t sample_slots = max_samples + 1;

// One feature's bounds: `first` scales to -1, `second` to +1.
struct bound_pair {
  float first;
  float second;
};

// Everything a run reads, at fixed capacity; nothing here ever grows.
// Zero-initialised, so the counts start at zero. About 800 KB: give it
// static or heap storage, never automatic. A row of `values` for every
// feature that `ranges` can hold, and no more: a run never fills another.
struct feature_tables {
  int32_t nfeatures = 0;  // features per sample, from the max-min header
  int32_t SIZE = 0;       // samples in the test file, from the same header
  bound_pair ranges[max_features] = {};          // indexed by feature number from 0
  int32_t labels[sample_slots] = {};             // indexed by sample number from 1
  float values[max_features][sample_slots] = {};  // [feature from 0][sample from 1]
};

// The values of one feature, by sample number: a row of `values`.
using value_row = float[sample_slots];
static_assert(std::is_same_v<decltype(feature_tables::values[0]), value_row&>,
              "a row of values holds every sample's slot");

// Reads the max-min file: "%d%d" into `nfeatures` and `SIZE`, then one
// "%f%f" pair per feature into `ranges`, echoing each pair on `echo` as
// "%f,   %f\n". Counts over capacity, text that is not a number and a file
// that ends inside the pairs are errors; a file that ends inside the header
// leaves the missing counts at zero.
read_error read_ranges(number_reader& in, output_stream& echo,
                       feature_tables& tables);

// Reads `SIZE` samples of `nfeatures` values from the test file: the label
// with "%d", echoed as "%d ", each value with "%f", echoed as "%f  ", and a
// "\n" after each sample. What follows the last sample is never read.
read_error read_samples(number_reader& in, output_stream& echo,
                        feature_tables& tables);

// Maps `v` onto the line through (first, -1) and (second, +1): the sum and
// the difference of the bounds are rounded to single precision, the rest is
// done in double. Equal bounds give an infinity, or NaN for v == first.
double scale_value(float v, float first, float second);

// The terms of scale_value that depend on the bounds alone, worked out once
// for a feature.
struct scaling_line {
  double half_sum;         // half the sum of the bounds
  double half_difference;  // half the second bound less the first
};

// The terms of scale_value for these bounds.
scaling_line line_through(float first, float second);

// scale_value(v, first, second), bit for bit, from line_through(first, second).
double scale_on(const scaling_line& line, float v);

// Writes every sample in indexed form: "%d  " for the label, "  %d:%f  " for
// each feature number and scaled value, "\n" at the end of the line. Write
// failures are kept by `out`.
void write_scaled(output_stream& out, const feature_tables& tables);

#endif  // DENSESCALE_DATA_FEATURE_TABLES_H_
