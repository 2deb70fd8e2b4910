// The last stage of a run: the tables, scaled, into the output file.
#ifndef DENSESCALE_DATA_WRITE_SCALED_H_
#define DENSESCALE_DATA_WRITE_SCALED_H_

namespace densescale {

struct feature_tables;
class output_stream;

// Writes every sample in indexed form: "%d  " for the label, "  %d:%f  " for
// each feature number and scaled value, "\n" at the end of the line, each
// value scaled by scale_value. Write failures are kept by `out`. The counts
// are within the tables' capacity, as read_ranges leaves them.
void write_scaled(output_stream& out, const feature_tables& tables);

}  // namespace densescale

#endif  // DENSESCALE_DATA_WRITE_SCALED_H_
