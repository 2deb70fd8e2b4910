/*
 * Turns raw input bytes into a printable quotation for error messages, reading at most 40 of them.
 */
#include "data/read_error.h"

std::string quote_text(std::string_view text) {
  constexpr size_t max_shown = 40;
  static const char hex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size() && i < max_shown; ++i) {
    // Unsigned, so byte 0xef stays 239 and indexes `hex` at 14 and 15; a negative char would index
    // before the table.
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
