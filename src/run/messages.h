// Messages on standard error, told without the heap, in the project's
// form: "PROG: FILE:LINE:COLUMN: message". Shared by densescale and
// densescale-maxmin.
#ifndef DENSESCALE_RUN_MESSAGES_H_
#define DENSESCALE_RUN_MESSAGES_H_

#include <cstdint>
#include <string_view>

#include "number_io/output_stream.h"
#include "run/quote_name.h"
#include "run/run.h"

namespace densescale {

// A message for standard error, told without the heap, so that it is told
// where no allocation could succeed, and written as unbuffered stdio writes
// one: in one write() where it fits in BUFSIZ bytes, in pieces of that size
// where it does not. A write that fails, or makes no progress, drops the
// rest: standard error has nowhere to report its own failure. One message
// at a time, each on a stream of its own, so that the next one is tried
// whatever became of this one.
class error_message final : public text_sink {
 public:
  error_message();
  error_message(const error_message&) = delete;
  error_message& operator=(const error_message&) = delete;

  void append(std::string_view text) override { stream_.write(text.data(), text.size()); }
  // Appends `number` in decimal.
  void append_number(int64_t number);
  // Writes what is held.
  void flush() { stream_.flush(); }

 private:
  output_stream& stream_;
};

// "PROG: FILE:LINE:COLUMN: message", or "PROG: FILE: message", each name
// quoted where it holds more than plain text. Names come from directory
// listings that anyone may write into: raw, an ESC sequence in one would
// reach the user's terminal, and a newline would split the message.
void report_failure(const char* prog, const run_failure& f);

}  // namespace densescale

#endif  // DENSESCALE_RUN_MESSAGES_H_
