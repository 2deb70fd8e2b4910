// Every padded shortcut, and the reader's padded scan that tries them in its
// order, held to the grammar: on the edge tokens and on random mutations of
// them, each either declines, or ends where scan_float ends on the same
// bytes, with the same form, and gives the value strtof gives for the bytes
// scan_float consumed.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "number_io/decimal_shortcuts.h"
#include "number_io/float_convert.h"
#include "number_io/float_grammar.h"
#include "number_io/float_token.h"
#include "number_io/hex_rounding.h"
#include "number_io/hex_shortcuts.h"
#include "number_io/long_decimal_scan.h"
#include "number_io/number_reader.h"
#include "number_io/padded_source.h"
#include "number_test_support.h"
#include "test_support.h"

namespace densescale {

namespace {

// The grammar's source at its plainest: a byte at a time, up to the end of
// the text, values left out. scan_float itself decides every byte taken.
class text_source {
 public:
  explicit text_source(std::string_view text) : text_(text) {}
  int peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
  void skip() { ++at_; }
  size_t position() const { return at_; }

  bool mantissa_digits(plain_float_token&, bool hex, bool, bool& got) {
    for (int c; (c = peek()) >= 0 && (hex ? hex_digit_value(c) >= 0 : is_decimal_digit(c));)
      skip(), got = true;
    return true;
  }
  bool exponent_digits(int64_t&, bool& got) {
    for (int c; (c = peek()) >= 0 && is_decimal_digit(c);) skip(), got = true;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// What the grammar makes of the text: whether it is a number, where it ends,
// its form, and strtof's float for the bytes it consumed.
struct grammar_reading {
  bool number = false;
  size_t end = 0;
  float_form form = float_form::decimal;
  float value = 0;
};

grammar_reading read_by_grammar(const std::string& text) {
  text_source in(text);
  plain_float_token t;
  grammar_reading r;
  r.number = scan_float(in, t) == grammar_end::number;
  r.end = in.position();
  r.form = t.kind;
  r.value = std::strtof(text.substr(0, r.end).c_str(), nullptr);
  return r;
}

// What a shortcut gave: whether it took the token, where it ended, the form
// it names and the value its fields convert to.
struct shortcut_reading {
  bool taken = false;
  size_t end = 0;
  float_form form = float_form::decimal;
  float value = 0;
};

// A shortcut, run on a buffer with padded_window bytes after the start.
struct shortcut {
  const char* name;
  shortcut_reading (*run)(const char* start, const char* buffer_end);
};

shortcut_reading taken_at(const char* start, const char* end, float_form form, float value) {
  return {true, static_cast<size_t>(end - start), form, value};
}

// The form of a number's text, from its letters and its value.
float_form form_of_text(std::string_view text, float value) {
  if (text.find_first_of("xX") != std::string_view::npos) return float_form::hex;
  if (text.find_first_of("iInN") == std::string_view::npos) return float_form::decimal;
  return std::isnan(value) ? float_form::nan : float_form::infinity;
}

// short_decimal alone, the two outcomes that take the token: a whole
// number sets only the sign and the significand.
shortcut_reading by_short_decimal(const char* start, const char*) {
  const char* p = start;
  plain_float_token t;
  short_scan s = short_decimal(p, t);
  if (s != short_scan::whole_number && s != short_scan::settled) return {};
  if (s == short_scan::whole_number) t.exponent = 0;
  return taken_at(start, p, float_form::decimal,
                  convert_plain(t.kind, t.negative, t.significand, t.exponent));
}

// The reader's own padded scan, every route of it in the reader's order,
// on a reader over the whole buffer. Where it gives `digits`, the value's
// digits run from there to the end, the sign before them.
shortcut_reading by_read_padded_float(const char* start, const char* end) {
  number_reader in(std::string_view(start, static_cast<size_t>(end - start)));
  float value;
  const char* digits;
  const char* p = in.read_padded_float(start, value, digits);
  if (p == nullptr) return {};
  if (digits != nullptr) {
    std::string_view sign(start, static_cast<size_t>(digits - start));
    std::string_view whole(digits, static_cast<size_t>(p - digits));
    std::string about =
        "digits \"" + escape_bytes(whole) + "\" of \"" + escape_bytes({start, p}) + "\"";
    EXPECT_TRUE(sign.empty() || sign == "-" || sign == "+") << about;
    EXPECT_TRUE(whole.size() >= 1 && whole.size() <= 7) << about;
    EXPECT_TRUE(whole[0] != '0' || whole.size() == 1) << about << ": a leading zero";
    EXPECT_EQ(whole.find_first_not_of("0123456789"), std::string_view::npos) << about;
  }
  return taken_at(start, p, form_of_text(std::string_view(start, p), value), value);
}

shortcut_reading by_short_hex_one(const char* start, const char*) {
  // Past the sign, as short_decimal leaves a hex token.
  const char* p = start + sign_length[static_cast<unsigned char>(*start)];
  plain_float_token t;
  if (!short_hex_one(p, t)) return {};
  float f = round_one_point_inline(t.significand, t.exponent);
  return taken_at(start, p, t.kind, *start == '-' ? -f : f);
}

shortcut_reading by_scan_long_decimal(const char* start, const char* end) {
  float_token t;
  const char* p = scan_long_decimal(t, start, end);
  if (p == nullptr) return {};
  return taken_at(start, p, t.kind, convert_token(t));
}

// The grammar over the padded source, whose mantissa and digit runs are
// shortcuts too.
shortcut_reading by_padded_source(const char* start, const char*) {
  padded_source in(start);
  plain_float_token t;
  if (scan_float(in, t) != grammar_end::number) return {};
  return taken_at(start, in.position(), t.kind,
                  convert_plain(t.kind, t.negative, t.significand, t.exponent));
}

const shortcut shortcuts[] = {
    {"short_decimal", by_short_decimal},         {"short_hex_one", by_short_hex_one},
    {"scan_long_decimal", by_scan_long_decimal}, {"padded_source", by_padded_source},
    {"read_padded_float", by_read_padded_float},
};

// The bytes mutations draw from: those the grammar tests, the bytes beside
// the digits (':' and '/'), white space, and bytes it never takes.
constexpr std::string_view mutation_bytes = "0123456789..eEpPxX+-aAfFiInN:/ \t\n\x01\x7f\x80\xff";

// `token` changed in one to three places: a byte replaced, inserted or
// removed, or a run of zeros or digits put in.
std::string mutated(std::string token, std::mt19937_64& rng) {
  int changes = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < changes; ++i) {
    size_t at = token.empty() ? 0 : rng() % (token.size() + 1);
    char byte = mutation_bytes[rng() % mutation_bytes.size()];
    switch (rng() % 5) {
      case 0:
        if (at < token.size()) token[at] = byte;
        break;
      case 1: token.insert(at, 1, byte); break;
      case 2:
        if (at < token.size()) token.erase(at, 1);
        break;
      case 3: token.insert(at, std::string(1 + rng() % 20, '0')); break;
      default: token.insert(at, random_digits(rng, 1 + rng() % 12)); break;
    }
  }
  return token;
}

// The token at the start of a buffer, followed by bytes a shortcut may load
// past it: blanks, or bytes of the grammar, so that where the token ends
// depends on them too.
std::string padded(const std::string& token, std::mt19937_64& rng) {
  std::string text = token;
  bool grammar_bytes = rng() % 2 == 0;
  while (text.size() < token.size() + 2 * padded_window)
    text += grammar_bytes ? mutation_bytes[rng() % mutation_bytes.size()] : ' ';
  return text;
}

// Holds every shortcut to the grammar on `text`; returns false on the first
// mismatch, reported with the shortcut's name and the text.
bool expect_shortcuts_agree(const std::string& text) {
  grammar_reading want = read_by_grammar(text);
  const int before = failures();
  for (const shortcut& s : shortcuts) {
    shortcut_reading got = s.run(text.data(), text.data() + text.size());
    if (!got.taken) continue;
    std::string about = std::string(s.name) + " on \"" + escape_bytes(text.substr(0, 48)) + "\"";
    EXPECT_TRUE(want.number) << about << ": the grammar finds no number";
    EXPECT_EQ(got.end, want.end) << about << ": where the token ends";
    EXPECT_EQ(static_cast<int>(got.form), static_cast<int>(want.form)) << about << ": its form";
    EXPECT_EQ(std::bit_cast<uint32_t>(got.value), std::bit_cast<uint32_t>(want.value))
        << about << ": " << hexfloat(got.value) << ", strtof " << hexfloat(want.value);
    if (failures() != before) return false;
  }
  return true;
}

TEST(padded_shortcuts, end_where_the_grammar_ends_with_its_value_or_decline) {
  std::mt19937_64 rng(0x5407'c075ULL);
  std::vector<std::string> tokens;
  for (const std::string& t : edge_tokens())
    if (t.size() <= 80) tokens.push_back(t);
  // The forms "%e", "%a" and Python write, as the shortcuts take them.
  for (int i = 0; i < 200; ++i) {
    float f = random_finite_float(rng);
    char text[64];
    for (const char* format : {"%.9g", "%.8e", "%.16e", "%a", "%.9f", "%.17g"}) {
      std::snprintf(text, sizeof text, format, static_cast<double>(f));
      tokens.push_back(text);
    }
  }
  for (const std::string& token : tokens) {
    ASSERT_TRUE(expect_shortcuts_agree(padded(token, rng)));
    ASSERT_TRUE(expect_shortcuts_agree(token + std::string(2 * padded_window, ' ')));
  }
  for (int i = 0; i < 300'000 && failures() == 0; ++i) {
    const std::string& token = tokens[rng() % tokens.size()];
    ASSERT_TRUE(expect_shortcuts_agree(padded(mutated(token, rng), rng)));
  }
}

// The shortcuts take what they are for: a test that only ever saw them
// decline would prove nothing.
TEST(padded_shortcuts, take_the_common_forms) {
  struct {
    const char* text;
    const char* shortcut;
  } cases[] = {
      {"12 ", "short_decimal"},
      {"-1.5e-7 ", "short_decimal"},
      {"0.0002003268221376726 ", "short_decimal"},
      {"0.00012345678901234567 ", "short_decimal"},
      {"0x1.8p+1 ", "short_hex_one"},
      {"0x1.8p+1 ", "read_padded_float"},
      {"7 ", "read_padded_float"},
      {"-2.5e-3 ", "read_padded_float"},
      {"0x0p+0 ", "read_padded_float"},
      {"-Infinity ", "read_padded_float"},
      {"1.00000005960464477539062500001 ", "read_padded_float"},
      {"-0x1.921fb6p+1 ", "short_hex_one"},
      {"1.00000005960464477539062500001 ", "scan_long_decimal"},
      {"1.5e+ ", "padded_source"},
  };
  for (const auto& c : cases) {
    std::string text = std::string(c.text) + std::string(2 * padded_window, ' ');
    const shortcut* named = nullptr;
    for (const shortcut& s : shortcuts)
      if (std::string_view(s.name) == c.shortcut) named = &s;
    ASSERT_NE(named, nullptr) << "no shortcut named " << c.shortcut;
    shortcut_reading got = named->run(text.data(), text.data() + text.size());
    EXPECT_TRUE(got.taken) << c.shortcut << " on \"" << c.text << "\"";
    EXPECT_EQ(got.end, std::string_view(c.text).size() - 1)
        << c.shortcut << " on \"" << c.text << "\"";
    EXPECT_TRUE(expect_shortcuts_agree(text)) << c.text;
  }
}

}  // namespace

}  // namespace densescale
