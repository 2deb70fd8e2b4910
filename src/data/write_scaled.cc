#include "data/feature_tables.h"
#include "data/output_stream.h"

// This writes every value of the run; benchmark it.
void write_scaled(output_stream& out, const feature_tables& tables) {
  for (int32_t i = 1; i <= tables.SIZE; ++i) {
    out.put_int(tables.labels[i]);
    out.write("  ");
    for (int32_t j = 0; j < tables.nfeatures; ++j) {
      const bound_pair& pair = tables.ranges[j];
      out.write("  ");
      out.put_int(j);
      out.write(":");
      out.put_fixed6(scale_value(tables.values[j][i], pair.first, pair.second));
      out.write("  ");
    }
    out.write("\n");
  }
}
