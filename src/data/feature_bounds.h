// The bounds of a max-min file taken from a training file: each feature's
// smallest and largest value, in one pass, whatever the sample count.
#ifndef DENSESCALE_DATA_FEATURE_BOUNDS_H_
#define DENSESCALE_DATA_FEATURE_BOUNDS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/feature_tables.h"

namespace densescale {

class output_stream;

// A row of minima and a row of maxima, one entry a feature: the memory
// stays that of one sample however many there are.
class feature_bounds {
 public:
  // The number of features: those of the first sample taken.
  int64_t size() const { return static_cast<int64_t>(low_.size()); }

  // Takes value `v` of feature `j` of the first sample, j being size().
  void start(float v) {
    low_.push_back(v);
    high_.push_back(v);
  }
  // Takes value `v` of feature `j` of a later sample.
  // Precondition: j < size().
  void take(int64_t j, float v) {
    const size_t k = static_cast<size_t>(j);
    if (v < low_[k]) low_[k] = v;
    if (v > high_[k]) high_[k] = v;
  }

  // The rows, for a loop that takes many values: take(j, v) on them. Its
  // calls of take() instead cost 4% more of densescale-maxmin's instructions
  // on bench/compare.sh's full.test (27.19 M against 26.14 M).
  float* low() { return low_.data(); }
  float* high() { return high_.data(); }

  // The bound pair of feature `j` for a max-min file: its smallest value
  // first, then its largest, or for a constant one constant_bounds.
  bound_pair pair(int64_t j) const;

 private:
  std::vector<float> low_;
  std::vector<float> high_;
};

// Precondition: `c` is finite.
// The bounds of a feature that is constant at `c`: c, so that its values
// scale to -1.000000 as a scaler to [-1, +1] maps a constant one, and a
// second bound c + max(1, |c|) rounded to float, where equal bounds would
// write inf and nan. Where that sum is no float apart from c, or the
// rounding of the bounds' sum in scale_value keeps c from writing as
// -1.000000 (past 2^24 a width of 1 is lost; near the largest float the sum
// overflows), the width halves until it does; near the largest float, where
// no bound above c keeps the sum finite, the second bound goes below c in
// the same way.
bound_pair constant_bounds(float c);

// Writes the max-min file: the feature count, `nsamples`, then each
// feature's pair, every bound in the fewest digits that read back as it.
void write_maxmin(const feature_bounds& bounds, int32_t nsamples, output_stream& out);

}  // namespace densescale

#endif  // DENSESCALE_DATA_FEATURE_BOUNDS_H_
