/*
 * Words the message by scan result and takes position and text from the reader, so call it before
 * reading on.
 */
#include "data/read_failure.h"

#include <cstring>

read_error describe_failure(const number_reader& in, scan_result result,
                            const std::string& what) {
  switch (result) {
    case scan_result::read_failed:
      return {std::strerror(in.read_errno()), 0, 0};
    case scan_result::end_of_file:
      return {"expected " + what + ", found end of file", in.line(), in.column()};
    case scan_result::out_of_range:
      // `what` opens this message but follows "expected" in the others, so it must be a lower-case
      // noun phrase.
      return {what + " is out of range (-2147483648 to 2147483647): " +
                  quote_text(in.token_text()),
              in.line(), in.column()};
    case scan_result::no_number:
    // Excluded by the precondition; it would be reported like no_number.
    case scan_result::ok:
      break;
  }
  return {"expected " + what + ", found " + quote_text(in.token_text()), in.line(),
          in.column()};
}
