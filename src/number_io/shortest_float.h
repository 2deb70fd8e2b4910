// Writing a float as the shortest text that reads back as that float.
#ifndef DENSESCALE_NUMBER_IO_SHORTEST_FLOAT_H_
#define DENSESCALE_NUMBER_IO_SHORTEST_FLOAT_H_

#include <cstddef>

namespace densescale {

// Room format_shortest_float needs: a sign, nine digits, a point and an
// exponent such as "e-45", and a byte to spare.
constexpr size_t max_shortest_float_length = 1 + 9 + 1 + 4 + 1;

// Precondition: `value` is finite.
// Writes `value` in the fewest significant digits from which "%f" reads
// back exactly `value` (ties in the count going to the digits nearest the
// value), as a plain decimal or with an "e" exponent, whichever is
// shorter: 0.1f as "0.1", 3e-10f as "3e-10", -0.0f as "-0". Returns the
// end of what was written, at most max_shortest_float_length bytes.
char* format_shortest_float(float value, char* out);

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_SHORTEST_FLOAT_H_
