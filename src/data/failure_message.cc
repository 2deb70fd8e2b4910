#include "data/failure_message.h"

#include <chrono>
#include <cstring>

#include "number_io/contract.h"

namespace densescale {

namespace {

// Bytes of a text that a quote shows.
constexpr size_t max_shown = 40;
static_assert(max_shown + 1 <= number_reader::max_token_text,
              "the reader keeps enough of a number to tell whether its quote is cut");

// The longest quote: every byte shown as \xNN, the quotes and "...".
constexpr size_t max_quote_length = 4 * max_shown + 5;
// The longest subject of a message ("the value of feature 99 of sample
// 1999", with room for any two numbers) and the longest text around it.
constexpr size_t max_what_length = 64;
static_assert(max_what_length + max_quote_length + 64 <= message_text::capacity,
              "the longest message fits its text");

// How long a failure waits in all for the rest of the number it quotes,
// when a pipe's writer has stalled: enough for a writer that pauses for a
// second, and not so long that a failing script is held up. A regular file
// never waits.
constexpr std::chrono::milliseconds token_wait{1500};

// The number `in` failed on, quoted: read on to its end, or as far as the
// quote shows, and one byte more to know whether it is cut.
message_text quote_token(number_reader& in) {
  in.complete_token_text(max_shown + 1, token_wait);
  return quote_text(in.token_text());
}

// What a failed read of `in` found in place of a number: see found_text.
message_text found_token(number_reader& in) {
  in.complete_token_text(max_shown + 1, token_wait);
  return found_text(in.token_text());
}

}  // namespace

// The bytes a spreadsheet or an editor may put at the start of a UTF-8 file.
constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

message_text found_text(std::string_view text) {
  if (text.starts_with(byte_order_mark)) return "a UTF-8 byte-order mark";
  return quote_text(text);
}

message_text out_of_range_text(std::string_view what, const message_text& quoted) {
  return compose(what, " is out of range (-2147483648 to 2147483647): ", quoted.view());
}

message_text quote_text(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  message_text quoted = "\"";
  for (size_t i = 0; i < text.size() && i < max_shown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      const char escaped[] = {'\\', static_cast<char>(c)};
      quoted.append(std::string_view(escaped, 2));
    } else if (c < 0x20 || c >= 0x7f) {
      const char escaped[] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
      quoted.append(std::string_view(escaped, 4));
    } else {
      quoted.append(std::string_view(text.data() + i, 1));
    }
  }
  if (text.size() > max_shown) quoted.append("...");
  return quoted.append("\"");
}

// Precondition: `what` is a subject of at most max_what_length bytes.
read_error describe_failure(number_reader& in, scan_result result, std::string_view what) {
  DENSESCALE_ASSERT(what.size() <= max_what_length);
  switch (result) {
    case scan_result::read_failed: return {std::strerror(in.read_errno()), 0, 0};
    case scan_result::end_of_file:
      return {compose("expected ", what, ", found end of file"), in.line(), in.column(), true};
    case scan_result::out_of_range:
      return {out_of_range_text(what, quote_token(in)), in.line(), in.column()};
    case scan_result::no_number:
    case scan_result::ok: break;
  }
  return {compose("expected ", what, ", found ", found_token(in).view()), in.line(), in.column()};
}

}  // namespace densescale
