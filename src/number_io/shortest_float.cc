#include "number_io/shortest_float.h"

#include <charconv>
#include <cmath>

#include "number_io/contract.h"

namespace densescale {

// The standard library's shortest form, which rounds the chosen digits
// correctly: the reader, which rounds correctly too, takes them back to
// the same float.
char* format_shortest_float(float value, char* out) {
  DENSESCALE_ASSERT(std::isfinite(value));
  const std::to_chars_result r = std::to_chars(out, out + max_shortest_float_length, value);
  DENSESCALE_ASSERT(r.ec == std::errc());
  return r.ptr;
}

}  // namespace densescale
