#include <cstring>

#include "data/feature_tables.h"
#include "data/number_writer.h"
#include "data/output_stream.h"

namespace {

// Longest "  %d:%f  " item.
constexpr size_t max_item_length = 2 + max_int_length + 1 + max_fixed6_length + 2;

// Writes "  j:value  ".
char* format_item(int32_t j, double value, char* out) {
  std::memcpy(out, "  ", 2);
  out = format_int(j, out + 2);
  *out++ = ':';
  out = format_fixed6(value, out);
  std::memcpy(out, "  ", 2);
  return out + 2;
}

}  // namespace

// This writes every value of the run; benchmark it.
void write_scaled(output_stream& out, const feature_tables& tables) {
  for (int32_t i = 1; i <= tables.SIZE; ++i) {
    out.put_int(tables.labels[i]);
    out.write("  ");
    for (int32_t j = 0; j < tables.nfeatures; ++j) {
      const bound_pair& pair = tables.ranges[j];
      double scaled = scale_value(tables.values[j][i], pair.first, pair.second);
      out.put(max_item_length, [j, scaled](char* p) { return format_item(j, scaled, p); });
    }
    out.write("\n");
  }
}
