#include "data/read_ranges.h"

#include "data/failure_message.h"
#include "data/feature_tables.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"

namespace densescale {

namespace {

// What a user can do about a sample count over the limit: samples are
// scaled one by one, so runs of the test file scale as the whole would.
constexpr const char* split_advice =
    "; split the test file into runs of at most 1999 samples, each with its own max-min file";
static_assert(max_samples == 1999, "the advice names the limit on samples");

// What a user can do about a feature count over the limit: features are
// scaled one by one, so groups of them scale as the whole would.
constexpr const char* group_advice =
    "; scale the features in groups of at most 100, each with its own max-min file, as "
    "examples/scale_past_limits.sh does";
static_assert(max_features == 100, "the advice names the limit on features");

// Refuses a header count above what the tables hold; `advice` ends the
// message.
read_error check_capacity(const char* what, int32_t count, int32_t limit, const char* advice,
                          int64_t line, int64_t column) {
  if (count <= limit) return {};
  return {compose(what, " ", count, " is over the limit of ", limit, advice), line, column};
}

// Reads one count of the header. The end of the file is not an error here:
// the count keeps its value of zero.
read_error read_count(number_reader& in, const char* what, int32_t& count, int32_t limit,
                      const char* advice) {
  scan_result r = in.read_int(count);
  if (r == scan_result::end_of_file) return {};
  if (r != scan_result::ok) return describe_failure(in, r, what);
  return check_capacity(what, count, limit, advice, in.line(), in.column());
}

}  // namespace

read_error read_ranges(number_reader& in, output_stream& echo, feature_tables& tables) {
  if (read_error e =
          read_count(in, "the feature count", tables.nfeatures, max_features, group_advice))
    return e;
  if (read_error e = read_count(in, "the sample count", tables.SIZE, max_samples, split_advice))
    return e;
  for (int32_t j = 0; j < tables.nfeatures; ++j) {
    bound_pair& pair = tables.ranges[j];
    if (scan_result r = in.read_float(pair.first); r != scan_result::ok)
      return describe_failure(in, r, compose("the first bound of feature ", j));
    if (scan_result r = in.read_float(pair.second); r != scan_result::ok)
      return describe_failure(in, r, compose("the second bound of feature ", j));
    echo.put_float_fixed(pair.first);
    echo.write(",   ");
    echo.put_float_fixed(pair.second);
    echo.write("\n");
  }
  return {};
}

}  // namespace densescale
