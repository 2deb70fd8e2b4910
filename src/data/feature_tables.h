// The tables of one run, which its three stages fill and write.
//
// A run reads the max-min file into the counts and `ranges` (read_ranges.h),
// reads the test file into `labels` and `values` (read_samples.h), then
// writes every sample, scaled (scale_value.h), to the output file
// (write_scaled.h). The stages share nothing but these tables.
#ifndef DENSESCALE_DATA_FEATURE_TABLES_H_
#define DENSESCALE_DATA_FEATURE_TABLES_H_

#include <cstdint>
#include <type_traits>

namespace densescale {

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
  int32_t nfeatures = 0;                          // features per sample, from the max-min header
  int32_t SIZE = 0;                               // samples in the test file, from the same header
  bound_pair ranges[max_features] = {};           // indexed by feature number from 0
  int32_t labels[sample_slots] = {};              // indexed by sample number from 1
  float values[max_features][sample_slots] = {};  // [feature from 0][sample from 1]
};

// Whether the counts fit the tables, as read_ranges leaves them: the
// precondition of the stages after it.
constexpr bool within_capacity(const feature_tables& tables) {
  return tables.nfeatures <= max_features && tables.SIZE <= max_samples;
}

// The values of one feature, by sample number: a row of `values`.
using value_row = float[sample_slots];
static_assert(std::is_same_v<decltype(feature_tables::values[0]), value_row&>,
              "a row of values holds every sample's slot");

}  // namespace densescale

#endif  // DENSESCALE_DATA_FEATURE_TABLES_H_
