#include "data/failure_message.h"

#include <cstring>

std::string quote_text(std::string_view text) {
  constexpr size_t max_shown = 40;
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

read_error describe_failure(const number_reader& in, scan_result result,
                            const std::string& what) {
  switch (result) {
    case scan_result::read_failed:
      return {std::strerror(in.read_errno()), 0, 0};
    case scan_result::end_of_file:
      return {"expected " + what + ", found end of file", in.line(), in.column()};
    case scan_result::out_of_range:
      return {what + " is out of range (-2147483648 to 2147483647): " +
                  quote_text(in.token_text()),
              in.line(), in.column()};
    case scan_result::no_number:
    case scan_result::ok:
      break;
  }
  return {"expected " + what + ", found " + quote_text(in.token_text()), in.line(),
          in.column()};
}
