#include "run/quote_name.h"

#include <cstddef>

namespace densescale {

namespace {

// The length of the character that starts `text` when it is valid UTF-8
// and no control character, or 0: a control byte, DEL, a C1 control
// (U+0080 to U+009F, which some terminals obey as ESC sequences), a byte
// that cannot start a character, an overlong form, a surrogate, a value
// past U+10FFFF or a character cut short.
size_t printable_length(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
  // The length of the character, and the range of its second byte, which
  // rules out overlong forms, surrogates and values past U+10FFFF.
  size_t length;
  unsigned char low = 0x80, high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    if (lead == 0xc2) low = 0xa0;  // not a C1 control
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  return length;
}

// Appends the $'...' escape of byte `c`: its C letter, or three octal digits.
void append_escape(text_sink& out, unsigned char c) {
  static constexpr char letters[] = "abtnvfr";  // for 7 to 13
  if (c >= 7 && c <= 13) {
    const char escape[] = {'\\', letters[c - 7]};
    out.append(std::string_view(escape, 2));
    return;
  }
  const char escape[] = {'\\', static_cast<char>('0' + (c >> 6)),
                         static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7))};
  out.append(std::string_view(escape, 4));
}

}  // namespace

bool is_plain_name(std::string_view name) {
  if (name.empty()) return false;  // it would not show at all
  for (size_t i = 0; i < name.size();) {
    size_t n = printable_length(name.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void quote_name(std::string_view name, text_sink& out) {
  if (is_plain_name(name)) return out.append(name);
  // Single quotes throughout; an escape closes them and opens $'...', and
  // the next printable character closes that and opens them again.
  out.append("'");
  bool in_escape = false;
  for (size_t i = 0; i < name.size();) {
    size_t n = printable_length(name.substr(i));
    if (n == 0) {
      if (!in_escape) out.append("'$'");
      in_escape = true;
      append_escape(out, static_cast<unsigned char>(name[i]));
      ++i;
      continue;
    }
    if (in_escape) out.append("''");
    in_escape = false;
    out.append(name[i] == '\'' ? "'\\''" : name.substr(i, n));
    i += n;
  }
  out.append("'");
}

}  // namespace densescale
