// The failure of a reader, as a value: where it happened and what it was.
#ifndef DENSESCALE_DATA_READ_ERROR_H_
#define DENSESCALE_DATA_READ_ERROR_H_

#include <cstdint>

#include "data/message_text.h"

namespace densescale {

// Empty when the read went well. `line` and `column` count bytes from 1 and
// are 0 when the failure has no position (a failed read() call).
struct read_error {
  message_text message;  // lower case, no final period
  int64_t line = 0;
  int64_t column = 0;
  bool at_end = false;  // the input ended where a number was expected

  explicit operator bool() const { return !message.empty(); }
};

}  // namespace densescale

#endif  // DENSESCALE_DATA_READ_ERROR_H_
