/*
 * Builds each message for standard error in one static stream, which report_failure fills piece by
 * piece and then flushes.
 */
#include "run/messages.h"

#include <unistd.h>

#include <cstdio>
#include <optional>

#include "data/message_text.h"

namespace densescale {

namespace {

// The stream of the message being built, in static storage: see
// error_message.
std::optional<output_stream> error_stream;

}  // namespace

// emplace ends the previous message's stream, so two error_message objects must not be in use at
// once.
error_message::error_message()
    : stream_(error_stream.emplace(STDERR_FILENO, BUFSIZ, output_stream::flushing::by_block)) {}

void error_message::append_number(int64_t number) { append(message_text().append(number).view()); }

void report_failure(const char* prog, const run_failure& f) {
  error_message text;
  quote_name(prog, text);
  text.append(": ");
  quote_name(f.path, text);
  text.append(":");
  // Without a positive line the column is dropped too, giving "p: f: text" instead of "p: f:12:3:
  // text".
  if (f.error.line > 0) {
    text.append_number(f.error.line);
    text.append(":");
    text.append_number(f.error.column);
    text.append(":");
  }
  text.append(" ");
  text.append(f.error.message.view());
  text.append("\n");
  text.flush();
}

}  // namespace densescale
