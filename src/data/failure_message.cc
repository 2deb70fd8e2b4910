#include "data/failure_message.h"

#include <chrono>
#include <cstring>

namespace {

// Bytes of a text that a quote shows.
constexpr size_t max_shown = 40;
static_assert(max_shown + 1 <= number_reader::max_token_text,
              "the reader keeps enough of a number to tell whether its quote is cut");

// How long a failure waits in all for the rest of the number it quotes,
// when a pipe's writer has stalled: enough for a writer that pauses for a
// second, and not so long that a failing script is held up. A regular file
// never waits.
constexpr std::chrono::milliseconds token_wait{1500};

// The number `in` failed on, quoted: read on to its end, or as far as the
// quote shows, and one byte more to know whether it is cut.
std::string quote_token(number_reader& in) {
  in.complete_token_text(max_shown + 1, token_wait);
  return quote_text(in.token_text());
}

// The bytes a spreadsheet or an editor may put at the start of a UTF-8 file.
constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

// What a failed read found in place of a number: the text, quoted, or the
// byte-order mark by name, since its quote, "\xef\xbb\xbf", says little to
// one who never wrote it.
std::string found_text(number_reader& in) {
  std::string quoted = quote_token(in);
  if (in.token_text().starts_with(byte_order_mark)) return "a UTF-8 byte-order mark";
  return quoted;
}

}  // namespace

std::string quote_text(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size() && i < max_shown; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      quoted += "\\x";
      quoted += hex[c >> 4];
      quoted += hex[c & 15];
    } else {
      quoted += static_cast<char>(c);
    }
  }
  if (text.size() > max_shown) quoted += "...";
  quoted += '"';
  return quoted;
}

read_error describe_failure(number_reader& in, scan_result result,
                            const std::string& what) {
  switch (result) {
    case scan_result::read_failed:
      return {std::strerror(in.read_errno()), 0, 0};
    case scan_result::end_of_file:
      return {"expected " + what + ", found end of file", in.line(), in.column(), true};
    case scan_result::out_of_range:
      return {what + " is out of range (-2147483648 to 2147483647): " +
                  quote_token(in),
              in.line(), in.column()};
    case scan_result::no_number:
    case scan_result::ok:
      break;
  }
  return {"expected " + what + ", found " + found_text(in), in.line(),
          in.column()};
}
