// Turning a failed read of a number into a message.
#ifndef DENSESCALE_DATA_READ_FAILURE_H_
#define DENSESCALE_DATA_READ_FAILURE_H_

#include <string>

#include "data/number_reader.h"
#include "data/read_error.h"

// The error for `result` (not ok) of the last read from `in`, which was
// after `what` ("the label of sample 3"): at the number's position, what
// was expected and the text found, or the system's reason for a failed read.
read_error describe_failure(const number_reader& in, scan_result result,
                            const std::string& what);

#endif  // DENSESCALE_DATA_READ_FAILURE_H_
