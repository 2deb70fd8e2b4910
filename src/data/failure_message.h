// Turning a failed read of a number into the message a run reports.
#ifndef DENSESCALE_DATA_FAILURE_MESSAGE_H_
#define DENSESCALE_DATA_FAILURE_MESSAGE_H_

#include <string_view>

#include "data/message_text.h"
#include "data/read_error.h"
#include "number_io/number_reader.h"

namespace densescale {

// `text` quoted for a message, non-printable bytes escaped, cut at 40 bytes
// and marked "..." when longer.
message_text quote_text(std::string_view text);

// What a reader found where it expected a number, `text` being the word
// there: the word quoted, or a UTF-8 byte-order mark by name, since its
// quote, "\xef\xbb\xbf", says little to one who never wrote it.
message_text found_text(std::string_view text);

// The message for an integer, `quoted`, outside 32 bits where `what` was
// expected.
message_text out_of_range_text(std::string_view what, const message_text& quoted);

// The error for `result` (not ok) of the last read from `in`, which was
// after `what` ("the label of sample 3"): at the number's position, what
// was expected and the text found (a UTF-8 byte-order mark by name), or the
// system's reason for a failed read; `at_end` set where the input ended.
// To quote the text whole, it reads on from `in` past the number's end as
// far as the quote needs, waiting a bounded time for a stalled pipe: the
// reading is over once a read has failed.
read_error describe_failure(number_reader& in, scan_result result, std::string_view what);

}  // namespace densescale

#endif  // DENSESCALE_DATA_FAILURE_MESSAGE_H_
