#include "data/feature_bounds.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "data/scale_value.h"
#include "number_io/contract.h"
#include "number_io/number_writer.h"
#include "number_io/output_stream.h"
#include "number_io/shortest_float.h"

namespace densescale {

namespace {

// What a value at a feature's first bound scales to, as "%f" writes it.
constexpr std::string_view minus_one = "-1.000000";
static_assert(minus_one.substr(2) == point_zeros, "-1 with the decimals of %f");

// Whether bounds `c` and `second` scale `c` to what densescale writes as
// -1.000000.
bool scales_to_minus_one(float c, float second) {
  if (!std::isfinite(second)) return false;
  char text[max_fixed_length];
  const char* end = format_fixed(scale_value(c, c, second), text);
  return std::string_view(text, static_cast<size_t>(end - text)) == minus_one;
}

// Writes `value` in its fewest digits.
void put_bound(output_stream& out, float value) {
  out.put<max_shortest_float_length>([value](char* p) { return format_shortest_float(value, p); });
}

}  // namespace

bound_pair constant_bounds(float c) {
  DENSESCALE_ASSERT(std::isfinite(c));
  // In double, as the README's numpy recipe adds, then rounded to float.
  const double start = std::fabs(c) > 1 ? std::fabs(static_cast<double>(c)) : 1.0;
  // Upwards first; downwards only near the largest float, where no second
  // bound above c keeps the bounds' sum finite.
  for (double direction : {1.0, -1.0}) {
    for (double width = start;; width /= 2) {
      const float second = static_cast<float>(c + direction * width);
      if (second == c) break;
      if (scales_to_minus_one(c, second)) return {c, second};
    }
  }
  // Never reached: downwards the first width gives 0 or c - 1, a float
  // apart from c whose sum and difference with c are exact or near it.
  DENSESCALE_ASSERT(false);
  return {c, static_cast<float>(c - start)};
}

bound_pair feature_bounds::pair(int64_t j) const {
  DENSESCALE_ASSERT(j >= 0 && j < size());
  const size_t k = static_cast<size_t>(j);
  if (low_[k] == high_[k]) return constant_bounds(low_[k]);
  return {low_[k], high_[k]};
}

void write_maxmin(const feature_bounds& bounds, int32_t nsamples, output_stream& out) {
  DENSESCALE_ASSERT(bounds.size() <= std::numeric_limits<int32_t>::max());
  out.put_int(static_cast<int32_t>(bounds.size()));
  out.write(" ");
  out.put_int(nsamples);
  out.write("\n");
  for (int64_t j = 0; j < bounds.size(); ++j) {
    const bound_pair b = bounds.pair(j);
    put_bound(out, b.first);
    out.write(" ");
    put_bound(out, b.second);
    out.write("\n");
  }
}

}  // namespace densescale
