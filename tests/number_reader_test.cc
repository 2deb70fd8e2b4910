// The number reader against the C library: every read must give the kind,
// the bits and the consumed bytes that sscanf, fscanf and strtof give on the
// same text, from memory and from a file descriptor read in small chunks.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "number_io/number_reader.h"
#include "number_test_support.h"
#include "test_support.h"

namespace densescale {

namespace {

// The text with non-printable bytes escaped, cut in the middle when long, so
// that a failure names its input.
std::string shown(std::string_view text) {
  if (text.size() <= 160) return "\"" + escape_bytes(text) + "\"";
  return "\"" + escape_bytes(text.substr(0, 80)) + "..." +
         escape_bytes(text.substr(text.size() - 60)) + "\" (" + std::to_string(text.size()) +
         " bytes)";
}

scanned reader_scan(number_reader& in, conversion how, int64_t start) {
  scanned s;
  if (how == conversion::real) {
    float f = -12345.0f;
    s.kind = in.read_float(f);
    s.float_bits = std::bit_cast<uint32_t>(f);
  } else {
    int32_t v = -12345;
    s.kind = in.read_int(v);
    s.int_value = v;
  }
  s.consumed = in.offset() - start;
  return s;
}

// glibc's scanner also swallows the first byte that breaks an "inf" or
// "nan" word ("nax" loses its "x"), where the reader stops before it. A
// failed read ends the run, so that byte is never seen; this tells the two
// apart from any other difference in what a failure consumed.
bool is_swallowed_word_byte(std::string_view text, const scanned& got, const scanned& want) {
  if (want.consumed != got.consumed + 1) return false;
  size_t i = skip_c_space(text, 0);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  return i < text.size() && ((text[i] | 0x20) == 'i' || (text[i] | 0x20) == 'n');
}

// Checks one read of `in`, which stands at the start of `rest`, against the
// C library on `rest`. Returns the reader's result.
scanned expect_like_libc(number_reader& in, const std::string& rest, conversion how,
                         const std::string& context) {
  int64_t start = in.offset();
  scanned got = reader_scan(in, how, start);
  scanned want = libc_scan(rest, how);
  const char* name = how == conversion::real ? "%f" : "%d";
  EXPECT_EQ(got.kind, want.kind) << name << " of " << shown(rest) << context;
  if (got.kind != want.kind) return got;
  if (got.kind == scan_result::ok && how == conversion::real) {
    EXPECT_EQ(got.float_bits, want.float_bits)
        << name << " of " << shown(rest) << context << ": read " << hexfloat_bits(got.float_bits)
        << ", sscanf " << hexfloat_bits(want.float_bits);
  }
  if (got.kind == scan_result::ok && how == conversion::integer) {
    EXPECT_EQ(got.int_value, want.int_value) << name << " of " << shown(rest) << context;
  }
  if (got.kind != scan_result::no_number || !is_swallowed_word_byte(rest, got, want)) {
    EXPECT_EQ(got.consumed, want.consumed)
        << "bytes consumed by " << name << " of " << shown(rest) << context;
  }
  return got;
}

void expect_like_libc(const std::string& text, conversion how) {
  number_reader in{guarded(text)};
  expect_like_libc(in, text, how, "");
}

TEST(number_reader, odd_forms_read_as_sscanf_reads_them) {
  // Each form alone, and with more text after it than the reader's quick
  // routes look at.
  const std::string more(80, '7');
  for (const std::string& form : edge_tokens()) {
    for (const std::string& text : {form, form + " " + more, form + "\n" + more}) {
      expect_like_libc(text, conversion::real);
      expect_like_libc(text, conversion::integer);
    }
  }
}

// Reads `text` to its first failure, one read after another with the
// conversions of `pattern` in turn (repeating the last), checking each read
// against sscanf on the text still unread.
void expect_sequence_like_libc(const std::string& text, const std::vector<conversion>& pattern) {
  number_reader in{guarded(text)};
  for (size_t i = 0; i < 64; ++i) {
    conversion how = pattern[std::min(i, pattern.size() - 1)];
    std::string rest = text.substr(static_cast<size_t>(in.offset()));
    scanned got = expect_like_libc(in, rest, how,
                                   " (read " + std::to_string(i + 1) + " of " + shown(text) + ")");
    if (got.kind != scan_result::ok) return;
  }
}

TEST(number_reader, tokens_at_the_edges_of_the_short_route_read_as_sscanf_reads_them) {
  // The padded scan settles "digits[.digits][e[sign]digits]" followed by a
  // low byte at once; these are at and just past each of its limits: one and
  // seven and eight digits before the point (or none, or a byte just outside
  // the digits), 16 to 19 and 20 digits in all, one to seven exponent digits
  // and eight, a point or letter with nothing after it, and bytes after the
  // token that are or are not part of it.
  const std::string more(80, '7');
  // clang-format off
  for (const char* token :
       {"5", "5.", "-5.", "+5.e3", "5.e", "1e", "1e+", "1e-7", "1e0", "1e00", "1e+07", "1e012", "1e100", "1e-100", "1e+1234567", "1e12345678",
        "1234567", "1234567.", "12345678", "1234567.8", "1234567.89", "0.12345678",
        "0.1234567890123456789", "0.12345678901234567890", "1.234567890123456789e-5",
        "1234567.890123456789", "1234567.8901234567890", "0.00", "-0.00", "-0", "+0", "0x1",
        "0X1p3", "1e5.5", "1.5.5", "1e5e5", "1.5x", "7\x01", "7\x80", "12,5", "3.25\x7f",
        "9999999.999999999999", "4.9999999999999999999e-46", "3.4028235677973366e38",
        "3.4028236e38", "1e-45", "7.0064923e-46", "16777217", "16777217.0", "33554433e-1",
        "0.000000000000000000001", "1.234567890123456", "1.2345678901234567",
        "1.23456789012345678", "1.234567890123456x", "12.345678901234567e+05", "1e12x",
        "1e-12.", "1.5e-09", ".5", "/.5", ":.5", "0.", "9.e1", "9.9"}) {
    // clang-format on
    const std::string text = token;
    for (const std::string& after : {" " + more, "\t" + more, "\n" + more}) {
      expect_sequence_like_libc(text + after, {conversion::real});
      expect_sequence_like_libc("-" + text + after, {conversion::real});
    }
  }
}

// The padded scan takes one digit and a point on a route of its own, and
// other mantissas by joining the digits around the point. Seeded digits
// with one to seven before the point and 0 to 19 after it (20 in all
// is long), then each exponent form (no digits, one to seven and eight,
// with and without a sign), then bytes of the grammar, white space or the
// end of the input; each token also starts just far enough from the end of
// the input for the padded scan, and just too near for it.
TEST(number_reader, seeded_mantissas_around_the_point_read_as_sscanf_reads_them) {
  std::mt19937_64 rng(0x0d1'9e75ULL);
  const char* const exponents[] = {"",         "e",         "E+",       "e-",   "e#",
                                   "E+#",      "e-#",       "e##",      "e-##", "e+###",
                                   "e#######", "e-#######", "e########"};
  const char* const afters[] = {"", " 7", "\t", "\n5", ".5", "e5", "x", "+1", "5"};
  for (int whole = 1; whole <= 7; ++whole) {
    for (int fraction = 0; whole + fraction <= 20; ++fraction) {
      for (const char* exponent : exponents) {
        std::string token = random_digits(rng, static_cast<size_t>(whole)) + "." +
                            random_digits(rng, static_cast<size_t>(fraction));
        for (const char* c = exponent; *c != 0; ++c)
          token += *c == '#' ? static_cast<char>('0' + rng() % 10) : *c;
        for (const char* after : afters) {
          for (size_t to_end : {size_t{0}, size_t{64}, size_t{65}, size_t{80}}) {
            std::string text = token + after;
            if (text.size() < to_end) text += std::string(to_end - text.size(), ' ');
            expect_sequence_like_libc(text, {conversion::real});
            expect_sequence_like_libc("-" + text, {conversion::real});
          }
        }
      }
    }
  }
}

// Mantissas of more than 19 digits take a scan of their own while enough
// bytes are buffered past them, and the bounded scan otherwise: each case
// ends anywhere from right at the end of the input to well before it, with
// a number after it. The cases put the point at every place of a long run,
// lead with zeros, run past 19 digits before the point, and end in every
// exponent form and in bytes that end the token or are part of no number.
TEST(number_reader, long_mantissas_read_as_sscanf_reads_them_wherever_they_end) {
  // clang-format off
  std::vector<std::string> cases = {
      "1.000000059604644775390625", "1.000000059604644775390624999999999999",
      "-1.0000000596046447753906250000000000001", "000000000000000000000001.5000000000000000000001",
      "0.000000000000000000000000001000000000000000000000000001", ".12345678901234567890123",
      "-.000123456789012345678901", "0.00000000000000000000000000000000000001175494420887850427",
      "123456789012345678901234567890", "340282356779733661637539395458142568448",
      "340282356779733661637539395458142568447.99999", "00000000000000000000.00000000000000000000",
      "1.2345678901234567890123e", "1.2345678901234567890123e+", "1.2345678901234567890123e-",
      "1.2345678901234567890123e1234567", "1.2345678901234567890123e12345678",
      "1.2345678901234567890123E-07", "1.2345678901234567890123e-45", "1.2345678901234567890123,5",
      "1.2345678901234567890123x", "1.2345678901234567890123.5", "1.2345678901234567890123e5.5",
      "1.2345678901234567890123\x01", "0x1.23456789012345678901234p3",
      "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46",
  };
  // clang-format on
  // Runs of 20, 24 and 40 digits with the point at each place, and after
  // leading zeros.
  for (std::string run : {"98765432101234567890", "987654321012345678909876",
                          "9876543210123456789098765432101234567890"}) {
    for (size_t point = 0; point <= run.size(); ++point) {
      cases.push_back(run.substr(0, point) + "." + run.substr(point) + "e-20");
      cases.push_back(std::string(40, '0') + run.substr(0, point) + "." + run.substr(point));
    }
  }
  for (const std::string& token : cases)
    for (size_t pad = 0; pad <= 48 && failures() < 40; ++pad)
      expect_sequence_like_libc(token + " " + std::string(pad, '7'), {conversion::real});
}

// Hex tokens at and past each limit of the padded scan, which settles
// "0x", one digit, a point and up to 15 digits (or up to seven digits and
// no point), then an optional "p", sign and one to seven digits, whatever
// follows; in both cases, with each sign, with each kind of byte after
// them, and ending at every distance from the end of the input, so that the
// padded scan and the bounded one each take them, the 16-byte scan after
// "0x1." ending just inside the input or past the padded window's start.
TEST(number_reader, hex_tokens_read_as_sscanf_reads_them) {
  // clang-format off
  const char* cases[] = {
      "0x1p+0", "0x0p+0", "0X1.8P+3", "0x1.8p3", "0x1.8P-3", "0x1.p3", "0x1.", "0x1", "0x0",
      "0xf.fp1", "0xA.bCp-1", "0x1234567p0", "0x12345678p0", "0x12.8p1", "0x1.8.5", "0x1.8e5",
      "0x1.99999ap-4", "0x1.9999999999999p-4", "0x1.fffffffffffffp+0", "0x1.fffffffffffffffp+0",
      "0x1.ffffffffffffffffp+0", "0x1.000001p0", "0x1.0000010000001p0", "0x1.000003p0",
      "0x1.00000100000000p0", "0x1.000000fffffffp0", "0x0.0000010000001p0", "0x0.ffffff8p0",
      "0x.8p1", "0x.p1", "0x.", "0x", "0xg", "0x-1", "0xp1", "0x1.8p", "0x1.8p+", "0x1.8p-",
      "0x1.8p+3x", "0x1.8p3.5", "0x1p1234567", "0x1p-1234567", "0x1p12345678", "0x1p+0000003",
      // Exponents as "%a" writes them, a sign and one or two digits, and
      // just past that: three digits, a leading zero, no sign.
      "0x1.8p+9", "0x1.8p-9", "0x1.8p+99", "0x1.8p-99", "0x1.8p+100", "0x1.8p-100", "0x1.8p+09",
      "0x1.8p-0", "0x1.8p1", "0x1.8p+127", "0x1.8p-126", "0x1.8p-127", "0x1.8p+128",
      "0x1p200", "0x1p-200", "0x1p990", "0x1p991", "0x1p-990", "0x1.8p-991", "0x1p0990", "0x1p4096", "0x1p-4096", "0x1.fffffep127", "0x1.ffffffp127",
      "0x1.fffffe8p127", "0x1p128", "0x1p-126", "0x1.fffffep-127", "0x1.ffffffp-127",
      "0x1.fffffe8p-127", "0x1.fffffe0000001p-127", "0x1.ffffff0000001p-127", "0x1p-149",
      "0x1p-150", "0x1.0000000000001p-150", "0x1.8p-149", "0x1.400001p-148", "0x1.4000010000001p-148",
      // "0x1." and eight digits, with and without more after them: ties and
      // their neighbours, the largest float and past it, the least normal.
      "0x1.ffffff80p127", "0x1.ffffff7fp127", "0x1.00000080p0", "0x1.00000180p0",
      "0x1.000000800000001p0", "0x1.000000800000000p0", "0X1.FFFFFF7FFFFFFFP-127",
      "0x1.000002800000001p-126", "0x1.0000008000000001p0", "0x1.00000000p-1023",
      // Zero as "%a" and float.hex write it, and near misses.
      "0x0.0p+0", "0X0P-0", "0x0.0P+5", "0x0p+", "0x0.0p", "0x0.0", "0x0.0p-1234567",
      "0x0.0p12345678", "0x0.00p+0", "0x0,0p+0", "0x0.1p+0",
      // "%a"-style tokens of each length up to and past the 16-byte scan.
      "0x1.99999ap-4",        "-0x1.9e12b5f6e3f4fp+2", "0x1.fffffffffffffp+127", "0x1.p3",
      "0x1.00000080000001p0", "0x1.000000800000000p0", "0x1.0000008000000000p0", "0x1.8",
      "0X1.ABCDEF0123456P-9", "0x1.0123456789abcdef",  "-0x1.fffffe8p127",       "0x1.000001p-130",
  };
  // clang-format on
  const std::string more(80, '7');
  for (const char* token : cases) {
    for (const char* sign : {"", "-", "+"}) {
      for (const std::string& after : {" " + more, "\n" + more, "x" + more, "\xff" + more,
                                       "p" + more, "." + more, "+" + more}) {
        expect_sequence_like_libc(sign + std::string(token) + after, {conversion::real});
      }
      expect_like_libc(sign + std::string(token), conversion::real);
    }
    for (size_t pad = 0; pad <= 72 && failures() < 40; ++pad)
      expect_sequence_like_libc(token + std::string(" ") + std::string(pad, '7'),
                                {conversion::real});
  }
}

// Hex tokens as "%a" and float.hex write them and as people do: a sign or
// none, "0x" in either case, one digit (half of them 1), a point and up to
// 16 digits or no point and up to 9, digits of either case and runs of zeros
// and fs near ties, an exponent or none, of one to four digits with or
// without sign, at binary exponents across the float range and past both
// ends, then a byte that may or may not go on the token.
TEST(number_reader, generated_hex_tokens_read_as_sscanf_reads_them) {
  std::mt19937_64 rng(0x4e8'5407'7e57ULL);
  const char* digits = "0123456789abcdefABCDEF";
  const char* ends[] = {" ", "\n", "\t", "x", "g", ".", "p", "P", "+", "-", "5", "e", "\xff", ""};
  const std::string more(70, ' ');
  for (int i = 0; i < 200'000 && failures() < 40; ++i) {
    std::string text = i % 3 == 0 ? "-" : i % 7 == 1 ? "+" : "";
    text += rng() % 4 == 0 ? "0X" : "0x";
    int fraction = static_cast<int>(rng() % 18) - 1;  // -1: no point
    int length = fraction < 0 ? 1 + static_cast<int>(rng() % 9) : 1 + fraction;
    std::string mantissa;
    for (int k = 0; k < length; ++k) mantissa += digits[rng() % 22];
    if (rng() % 2 == 0) mantissa[0] = '1';  // as "%a" writes normal values
    if (rng() % 3 == 0)
      for (int k = 1 + static_cast<int>(rng() % 7); k < length; ++k)
        mantissa[static_cast<size_t>(k)] = rng() % 2 ? '0' : 'f';
    if (fraction >= 0) mantissa.insert(1, ".");
    text += mantissa;
    if (rng() % 8 != 0) {
      text += rng() % 4 == 0 ? "P" : "p";
      int exponent = static_cast<int>(rng() % 330) - 170 + 4 * std::max(fraction, 0);
      text += exponent < 0 ? "-" : rng() % 3 == 0 ? "" : "+";
      std::string written = std::to_string(std::abs(exponent));
      if (rng() % 10 == 0) written.insert(0, 1 + rng() % 3, '0');
      text += written;
    }
    text += ends[rng() % (sizeof ends / sizeof ends[0])];
    expect_like_libc(text, conversion::real);
    expect_sequence_like_libc(text + more, {conversion::real});
  }
}

TEST(number_reader, reads_back_to_back_as_a_chain_of_sscanf_calls) {
  std::vector<conversion> reals = {conversion::real};
  std::vector<conversion> int_then_reals = {conversion::integer, conversion::real};
  for (const char* text :
       {"1.0.5",       "1e+ 2",      "nan(12)",   "1..5",        "1e5e5", "-.5.5.5",
        "0x1p 3",      "0x1.8p1.5",  "infinity5", "infx",        "1e+-5", "12abc",
        "3 4\n5\r\n6", "0x0x1",      ".5.5.5-1",  "inf-inf+nan", "1,5",   "12x5",
        "-1X",         "+1234567x1", "00x1p1",    "0x1.8x"}) {
    expect_sequence_like_libc(text, reals);
    expect_sequence_like_libc(text, int_then_reals);
  }
  // A label written "1.0" reads as 1 and leaves ".0" for the first value.
  std::string label = "1.0 2.5\n";
  number_reader in{std::string_view(label)};
  int32_t first = 0;
  float second = -1, third = -1;
  ASSERT_EQ(in.read_int(first), scan_result::ok);
  ASSERT_EQ(in.read_float(second), scan_result::ok);
  ASSERT_EQ(in.read_float(third), scan_result::ok);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(std::bit_cast<uint32_t>(second), 0u);
  EXPECT_EQ(third, 2.5f);
}

// Random text of the forms a scanner must handle, valid and odd.
class text_grammar {
 public:
  explicit text_grammar(uint64_t seed) : rng_(seed) {}

  std::string next() {
    std::string s;
    for (int n = pick(4) == 0 ? static_cast<int>(pick(4)) : 0; n > 0; --n) s += space();
    s += number();
    int junk = static_cast<int>(pick(5));
    for (int i = 0; i < junk; ++i) s += junk_byte();
    if (pick(5) == 0) s += space() + number();
    return s;
  }

  uint64_t pick(uint64_t n) { return rng_() % n; }
  std::mt19937_64& rng() { return rng_; }

 private:
  std::string space() {
    static const char spaces[] = " \t\n\v\f\r";
    return std::string(1, spaces[pick(6)]);
  }

  // A run of digits: often empty or short, sometimes far longer than any
  // float needs; leading zeros are common.
  std::string digits(const char* alphabet, size_t radix) {
    size_t n;
    uint64_t r = pick(100);
    if (r < 15)
      n = 0;
    else if (r < 85)
      n = 1 + pick(9);
    else if (r < 97)
      n = 10 + pick(60);
    else
      n = 100 + pick(1200);
    std::string s(n, '0');
    bool zeros = pick(4) == 0;
    for (size_t i = 0; i < n; ++i) s[i] = (zeros && i < n / 2) ? '0' : alphabet[pick(radix)];
    return s;
  }

  std::string sign() {
    uint64_t r = pick(6);
    return r == 0 ? "-" : r == 1 ? "+" : r == 2 && pick(8) == 0 ? "+-" : "";
  }

  std::string exponent(char letter) {
    std::string s(1, pick(2) ? letter : static_cast<char>(letter - 32));
    uint64_t r = pick(4);
    if (r == 0)
      s += '-';
    else if (r == 1)
      s += '+';
    uint64_t d = pick(10);
    if (d == 0) return s;
    if (d < 8) return s + std::to_string(pick(d < 4 ? 50 : 400));
    return s + digits("0123456789", 10);
  }

  std::string word() {
    static const char* words[] = {"infinity", "nan", "inf"};
    std::string w = words[pick(3)];
    size_t n = pick(4) == 0 ? pick(w.size() + 1) : w.size();
    w.resize(n);
    for (char& c : w)
      if (pick(2)) c = static_cast<char>(c - 32);
    if (pick(6) == 0 && !w.empty()) w[pick(w.size())] = static_cast<char>('a' + pick(26));
    if (pick(8) == 0) w += "(" + std::to_string(pick(100)) + ")";
    return w;
  }

  std::string number() {
    uint64_t form = pick(20);
    std::string s = sign();
    if (form < 2) return s + word();
    if (form < 5) {
      s += pick(2) ? "0x" : "0X";
      s += digits("0123456789abcdefABCDEF", 22);
      if (pick(2)) s += "." + digits("0123456789abcdefABCDEF", 22);
      if (pick(3)) s += exponent('p');
      return s;
    }
    if (form == 5) return s + junk_byte();
    s += digits("0123456789", 10);
    if (pick(3)) s += "." + digits("0123456789", 10);
    if (pick(2)) s += exponent('e');
    return s;
  }

  std::string junk_byte() {
    static const char ascii[] = " \t\n\r.+-eEpPxXnNiIaAfF0123456789()_,;#";
    uint64_t r = pick(4);
    if (r == 0) return std::string(1, static_cast<char>(0x80 + pick(128)));  // non-ASCII
    if (r == 1) return std::string(1, static_cast<char>(1 + pick(126)));     // any but NUL
    return std::string(1, ascii[pick(sizeof ascii - 1)]);
  }

  std::mt19937_64 rng_;
};

TEST(number_reader, random_text_reads_as_sscanf_reads_it) {
  text_grammar grammar(0x5eed'0f'd3'45'c0ffeeULL);
  constexpr int count = 300'000;
  for (int i = 0; i < count; ++i) {
    std::string text = grammar.next();
    expect_like_libc(text, conversion::real);
    expect_like_libc(text, conversion::integer);
    if (failures() > 40) {
      ADD_FAILURE() << "stopping after many mismatches, at string " << i << " of " << count;
      return;
    }
  }
}

TEST(number_reader, random_text_with_more_to_follow_reads_as_sscanf_reads_it) {
  // With more than a few dozen bytes buffered past a number the reader
  // takes other routes than near the end of its input: read runs of numbers,
  // odd and plain ones mixed, one after another.
  text_grammar grammar(0x10'4e'5eedULL);
  char plain[64];
  constexpr int count = 60'000;
  for (int i = 0; i < count; ++i) {
    std::string text;
    while (text.size() < 150) {
      switch (grammar.pick(4)) {
        case 0: text += grammar.next(); break;
        case 1:
          std::snprintf(plain, sizeof plain, "%" PRId32,
                        static_cast<int32_t>(grammar.rng()() >> grammar.pick(64)));
          text += plain;
          break;
        default: {
          double v = std::bit_cast<float>(static_cast<uint32_t>(grammar.rng()()));
          if (grammar.pick(2))
            std::snprintf(plain, sizeof plain, "%.9g", v);
          else
            std::snprintf(plain, sizeof plain, "%.*f", static_cast<int>(grammar.pick(9)), v);
          text += plain;
          break;
        }
      }
      text += grammar.pick(8) ? " " : grammar.pick(2) ? "\n" : "\t ";
    }
    std::vector<conversion> pattern;
    for (int k = 0; k < 4; ++k)
      pattern.push_back(grammar.pick(3) == 0 ? conversion::integer : conversion::real);
    expect_sequence_like_libc(text, pattern);
    if (failures() > 40) {
      ADD_FAILURE() << "stopping after many mismatches, at text " << i << " of " << count;
      return;
    }
  }
}

TEST(number_reader, renderings_of_random_floats_read_as_strtof_reads_them) {
  std::mt19937_64 rng(0xf10a7'b175ULL);
  char text[1200];
  for (int i = 0; i < 60'000 && failures() < 40; ++i) {
    uint32_t bits = static_cast<uint32_t>(rng());
    double d = static_cast<double>(std::bit_cast<float>(bits));
    for (const char* format :
         {"%.9g", "%a", "%.6g", "%.120g", "%.12e", "%.15e", "%.16e", "%.18e"}) {
      std::snprintf(text, sizeof text, format, d);
      expect_reads_as_strtof(text);
    }
  }
}

TEST(number_reader, random_doubles_round_straight_to_float) {
  std::mt19937_64 rng(0xd0'0b1e'5ULL);
  char text[1200];
  std::uniform_int_distribution<int> binary_exponent(-152, 129);
  for (int i = 0; i < 20'000 && failures() < 40; ++i) {
    std::vector<double> values;
    // A double anywhere in or near the float range.
    values.push_back(std::ldexp(std::bit_cast<double>((rng() >> 12) | 0x3ff0000000000000ULL),
                                binary_exponent(rng)) *
                     (rng() % 2 ? 1 : -1));
    // A float midpoint and doubles a few units in the last place off it, where
    // rounding through double goes the wrong way.
    float f = random_finite_float(rng);
    double mid = midpoint_above(f);
    values.push_back(mid);
    double near = mid;
    for (int k = 0; k < 3; ++k) {
      near = std::nextafter(near, INFINITY);
      values.push_back(near);
    }
    near = mid;
    for (int k = 0; k < 3; ++k) {
      near = std::nextafter(near, -INFINITY);
      values.push_back(near);
    }
    for (double v : values) {
      for (const char* format : {"%.17g", "%a", "%.780e", "%.25g"}) {
        std::snprintf(text, sizeof text, format, v);
        expect_reads_as_strtof(text);
      }
    }
    // The midpoint with a nonzero digit far past the last one a double keeps:
    // as a double it is the midpoint itself, as a float it must round away.
    std::string exact = exact_decimal(mid);
    size_t e = exact.find('e');
    std::string above = exact.substr(0, e) + std::string(40, '0') + "1" + exact.substr(e);
    expect_reads_as_strtof(above);
    // And just below it: the last 5 of the midpoint becomes 4999...
    std::string digits = exact.substr(0, e);
    size_t last = digits.find_last_not_of('0');
    std::string below = digits.substr(0, last) + std::to_string(digits[last] - '0' - 1) +
                        std::string(40, '9') + exact.substr(e);
    expect_reads_as_strtof(below);
  }
}

// Mantissas of nine and ten digits, as "%.8e", "%.9e", "%.9g" and "%.9f"
// write them, end in one digit after a full word, which the padded scan
// takes on its own; that digit rarely changes the float except near a
// midpoint. So: a float midpoint written with that many digits in the
// exponent form and in fixed forms with one to seven digits before the
// point or "0.", and the same one unit of the last digit above and below,
// one of which lies across the midpoint.
TEST(number_reader, the_last_of_nine_or_ten_digits_decides_a_midpoint_as_strtof_decides) {
  std::mt19937_64 rng(0x9d1'917ULL);
  std::uniform_real_distribution<double> magnitude(-1.0, 7.0);
  char text[64];
  for (int i = 0; i < 20'000 && failures() < 40; ++i) {
    float f = static_cast<float>(std::pow(10.0, magnitude(rng)));
    double mid = midpoint_above(rng() % 2 ? f : -f);
    int whole = std::max(1, static_cast<int>(std::floor(std::log10(std::fabs(mid)))) + 1);
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(mid))));
    for (int digits : {9, 10}) {
      double fixed_unit = std::pow(10.0, whole - digits);
      double exponent_unit = std::pow(10.0, exponent + 1 - digits);
      for (int step = -1; step <= 1; ++step) {
        std::snprintf(text, sizeof text, "%.*f", digits - whole, mid + step * fixed_unit);
        expect_reads_as_strtof(text);
        std::snprintf(text, sizeof text, "%.*e", digits - 1, mid + step * exponent_unit);
        expect_reads_as_strtof(text);
      }
    }
  }
}

// A descriptor on an anonymous file holding `text`, read from its start.
class file_of {
 public:
  int hold(const std::string& text) {
    EXPECT_TRUE(file_.fill(text)) << std::strerror(errno);
    return file_.fd();
  }

 private:
  memory_file file_{"number_reader_test"};
};

// One read and where the reader put it.
struct event {
  scanned result;
  int64_t line, column;
  std::string token;
};

event read_one(number_reader& in, conversion how) {
  event e;
  e.result = reader_scan(in, how, 0);
  e.line = in.line();
  e.column = in.column();
  e.token = std::string(in.token_text());
  return e;
}

// Line, column and token text computed from the text itself, for a read that
// began at offset `before`.
event expected_position(const std::string& text, int64_t before) {
  const size_t start = skip_c_space(text, static_cast<size_t>(before));
  event e;
  e.line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < start; ++i)
    if (text[i] == '\n') {
      ++e.line;
      line_start = i + 1;
    }
  e.column = static_cast<int64_t>(start - line_start) + 1;
  const size_t stop = std::min(end_of_token(text, start), start + 64);
  e.token = text.substr(start, stop - start);
  return e;
}

// Reads `text` with the conversions of `pattern`, from memory and through a
// descriptor at each chunk size, and checks that all agree with each other
// and with the positions computed from the text.
void expect_same_through_fd(const std::string& text, const std::vector<conversion>& pattern,
                            file_of& file) {
  std::vector<event> memory;
  {
    number_reader in{guarded(text)};
    for (size_t i = 0;; ++i) {
      int64_t before = in.offset();
      event e = read_one(in, pattern[i % pattern.size()]);
      event want = expected_position(text, before);
      EXPECT_EQ(e.line, want.line) << "read " << i << " of " << shown(text);
      EXPECT_EQ(e.column, want.column) << "read " << i << " of " << shown(text);
      EXPECT_EQ(e.token, want.token) << "read " << i << " of " << shown(text);
      memory.push_back(e);
      if (e.result.kind != scan_result::ok) break;
    }
  }
  for (size_t max_read : {1, 2, 3, 7, 4096}) {
    int fd = file.hold(text);
    auto in = std::make_unique<number_reader>(fd, max_read);
    for (size_t i = 0; i < memory.size(); ++i) {
      std::string where = "read " + std::to_string(i) + " of " + shown(text) + " in chunks of " +
                          std::to_string(max_read);
      int64_t before = in->offset();
      event e = read_one(*in, pattern[i % pattern.size()]);
      const event& m = memory[i];
      ASSERT_EQ(e.result.kind, m.result.kind) << where;
      EXPECT_EQ(e.result.float_bits, m.result.float_bits) << where;
      EXPECT_EQ(e.result.int_value, m.result.int_value) << where;
      EXPECT_EQ(e.result.consumed, m.result.consumed) << where;
      EXPECT_EQ(e.line, m.line) << where;
      EXPECT_EQ(e.column, m.column) << where;
      // Only buffered bytes can be shown, but those include every byte the
      // read consumed of a token that was not cut off for its length.
      const size_t start = skip_c_space(text, static_cast<size_t>(before));
      size_t used = static_cast<size_t>(e.result.consumed) - start;
      if (used < 4000) {
        size_t least = std::min(m.token.size(), used);
        EXPECT_GE(e.token.size(), least) << where << ": token " << shown(e.token);
        EXPECT_EQ(e.token, m.token.substr(0, e.token.size())) << where;
      }
    }
  }
}

TEST(number_reader, chunked_reads_match_reads_from_memory) {
  text_grammar grammar(0xc4'ed'5eedULL);
  file_of file;
  for (int i = 0; i < 6000 && failures() < 40; ++i) {
    std::string text = grammar.next();
    // Some strings carry more numbers, across lines.
    for (int k = static_cast<int>(grammar.pick(4)); k > 0; --k)
      text += (grammar.pick(2) ? "\n" : " \r\n\t") + grammar.next();
    std::vector<conversion> pattern;
    for (int k = 0; k < 3; ++k)
      pattern.push_back(grammar.pick(3) == 0 ? conversion::integer : conversion::real);
    expect_same_through_fd(text, pattern, file);
  }
  // A long file of good numbers, some longer than a refill, over many lines.
  std::mt19937_64 rng(77);
  std::string text;
  char number[64];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(number, sizeof number, i % 3 ? "%.9g" : "%a",
                  static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(rng()))));
    text += number;
    if (i % 1000 == 7) text += std::string(6000, '0') + "1e-6000";
    // Some of more than 19 digits, close to halfway between two floats.
    if (i % 7 == 3) text += " 1.00000005960464477539062" + std::to_string(rng() % 100000) + "e-3";
    text += rng() % 5 == 0 ? "\n" : rng() % 2 ? " " : "\r\n";
  }
  expect_same_through_fd(text, {conversion::real}, file);
}

// The points a quarter and three quarters of a step above floats of the
// top subnormal binade, 2^-127 to 2^-126, where strtof's decimal conversion
// leaves out the 25th significant bit (see round_binary), written in many
// ways: exact, one unit off in its last digit either way, with a nonzero
// digit far past it, digits and an exponent, fixed, signed, with leading
// and trailing zeros, the point anywhere, and just above. Seeded floats,
// even and odd, and the binade's ends; the ends' spellings are also read
// ending anywhere near the end of the input, and through a descriptor in
// chunks that cut them at every place.
TEST(number_reader, quarter_points_of_the_top_subnormal_binade_read_as_the_c_library_reads_them) {
  const std::vector<uint32_t> ends = {0x400000, 0x400001, 0x5a3c7e, 0x7fffcc, 0x7ffffe, 0x7fffff};
  std::vector<uint32_t> floats = ends;
  std::mt19937_64 rng(0x3'4a7e'5b0dULL);
  for (int i = 0; i < 3'000; ++i)
    floats.push_back(0x400000 | static_cast<uint32_t>(rng() & 0x3fffff));
  file_of file;
  for (size_t k = 0; k < floats.size() && !HasFailure(); ++k) {
    const uint32_t s = floats[k];
    for (double quarters : {1.0, 3.0}) {
      const double point = std::ldexp(4.0 * s + quarters, -151);
      char fixed[200];
      std::snprintf(fixed, sizeof fixed, "%.151f", point);
      // The value is digits * 10^-151.
      std::string digits = fixed;
      digits = digits.substr(digits.find_first_not_of("0.", 0));
      int n = static_cast<int>(digits.size());
      auto with_exponent = [](const std::string& mantissa, int e) {
        return mantissa + "e" + std::to_string(e);
      };
      const std::string exact = exact_decimal(point);
      const size_t e = exact.find('e');
      const std::vector<std::string> cases = {
          exact,
          "-" + exact,
          last_digit_moved(exact, 1),
          last_digit_moved(exact, -1),
          exact.substr(0, e) + std::string(30, '0') + "1" + exact.substr(e),
          digits + "e-151",
          fixed,
          "-" + std::string(fixed),
          "+" + std::string(fixed),
          "000" + std::string(fixed) + "000000",
          with_exponent(digits.substr(0, 1) + "." + digits.substr(1), n - 152),
          with_exponent("-" + digits.substr(0, 17) + "." + digits.substr(17), n - 168),
          with_exponent("0.00000" + digits + "0000000000", n - 146),
          with_exponent(digits + std::string(200, '0'), -351),
          with_exponent(digits + "1", -152),
      };
      for (const std::string& token : cases) {
        expect_reads_as_strtof(token);
        if (k >= ends.size()) continue;
        for (size_t pad = 0; pad <= 40 && failures() < 40; pad += 8)
          expect_sequence_like_libc(token + " " + std::string(pad, '7'), {conversion::real});
        expect_same_through_fd(token + " 5", {conversion::real}, file);
      }
    }
  }
}

TEST(number_reader, tracks_line_column_and_token_text) {
  // Each case reads floats until the first failure; the last read is the
  // one described.
  struct {
    const char* text;
    int reads;
    scan_result kind;
    int64_t line, column;
    const char* token;
  } cases[] = {
      {"1", 1, scan_result::ok, 1, 1, "1"},
      {"  1.5 x", 2, scan_result::no_number, 1, 7, "x"},
      {"1\n2\n  abc def", 3, scan_result::no_number, 3, 3, "abc"},
      {"1\r\n2\r\n\tinfin\r\n", 3, scan_result::no_number, 3, 2, "infin"},
      {"1 2\n", 3, scan_result::end_of_file, 2, 1, ""},
      {"\n\n\n", 1, scan_result::end_of_file, 4, 1, ""},
      {"1e5e5", 2, scan_result::no_number, 1, 4, "e5"},
      {"10 20\n30 40 5.0.1", 6, scan_result::ok, 2, 10, ".1"},
      {"\v\f1 \n -", 2, scan_result::no_number, 2, 2, "-"},
  };
  file_of file;
  for (const auto& c : cases) {
    std::string text = c.text;
    for (size_t max_read : {size_t{0}, size_t{1}, size_t{2}, size_t{4096}}) {
      std::unique_ptr<number_reader> in =
          max_read == 0 ? std::make_unique<number_reader>(std::string_view(text))
                        : std::make_unique<number_reader>(file.hold(text), max_read);
      scan_result r = scan_result::ok;
      float f;
      for (int i = 0; i < c.reads; ++i) r = in->read_float(f);
      std::string where = shown(text) + " in chunks of " + std::to_string(max_read);
      EXPECT_EQ(r, c.kind) << where;
      EXPECT_EQ(in->line(), c.line) << where;
      EXPECT_EQ(in->column(), c.column) << where;
      // A token that failed on its first byte may show less from a
      // descriptor: only what is buffered.
      std::string token(in->token_text());
      if (max_read == 0 || max_read == 4096) {
        EXPECT_EQ(token, c.token) << where;
      } else {
        EXPECT_EQ(token, std::string(c.token).substr(0, token.size())) << where;
      }
    }
  }
}

// A token split by a refill keeps its text: "4294967297" read one byte at a
// time is still quoted whole.
TEST(number_reader, keeps_the_text_of_a_token_split_by_refills) {
  file_of file;
  std::string text = "1 2\n4294967297 9";
  auto in = std::make_unique<number_reader>(file.hold(text), 1);
  int32_t v;
  ASSERT_EQ(in->read_int(v), scan_result::ok);
  ASSERT_EQ(in->read_int(v), scan_result::ok);
  EXPECT_EQ(in->read_int(v), scan_result::out_of_range);
  EXPECT_EQ(in->token_text(), "4294967297");
  EXPECT_EQ(in->line(), 2);
  EXPECT_EQ(in->column(), 1);
}

TEST(number_reader, does_not_wait_on_an_open_pipe_once_it_has_the_numbers) {
  for (size_t max_read : {size_t{1}, number_reader::buffer_size}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "2 3\n", 4), 4);
    // The writer stays open; a reader that asks for more than it needs hangs.
    auto done = std::async(std::launch::async, [fd = fds[0], max_read] {
      auto in = std::make_unique<number_reader>(fd, max_read);
      int32_t a = 0, b = 0;
      bool ok = in->read_int(a) == scan_result::ok && in->read_int(b) == scan_result::ok;
      return ok && a == 2 && b == 3;
    });
    bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Closing the writer ends a hung read, so the test fails instead of hanging.
    close(fds[1]);
    EXPECT_TRUE(finished) << "the reader blocked on the pipe, chunks of " << max_read;
    EXPECT_TRUE(done.get()) << "chunks of " << max_read;
    close(fds[0]);
  }
}

TEST(number_reader, reports_a_failed_read) {
  // A descriptor open for writing only cannot be read.
  int fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    auto in = std::make_unique<number_reader>(fd);
    float f;
    int32_t v;
    EXPECT_EQ(in->read_float(f), scan_result::read_failed);
    EXPECT_EQ(in->read_errno(), EBADF);
    EXPECT_EQ(in->read_int(v), scan_result::read_failed);
  }
  close(fd);
}

// Reads with `how` from `in` until a read fails, and gives its result.
scan_result read_until_failure(number_reader& in, conversion how) {
  for (;;) {
    scan_result r = reader_scan(in, how, 0).kind;
    if (r != scan_result::ok) return r;
  }
}

TEST(number_reader, completes_the_text_of_a_failed_number_from_a_file) {
  // Longer than the reader keeps buffered across a refill.
  const std::string long_digits = "1" + std::string(5000, '7');
  // Each text fails on the number whose text, cut at 64 bytes, is `token`.
  struct {
    std::string text;
    conversion how;
    scan_result kind;
    std::string token;
  } cases[] = {
      {"1 abcdef", conversion::real, scan_result::no_number, "abcdef"},
      {"1 ab\tcd", conversion::real, scan_result::no_number, "ab"},
      {"2 3\n  -x\n", conversion::real, scan_result::no_number, "-x"},
      {"1 2 nan(", conversion::real, scan_result::no_number, "("},
      {"1 " + std::string(100, 'q'), conversion::real, scan_result::no_number,
       std::string(64, 'q')},
      {"4294967297", conversion::integer, scan_result::out_of_range, "4294967297"},
      {long_digits + " 1", conversion::integer, scan_result::out_of_range,
       long_digits.substr(0, 64)},
  };
  file_of file;
  for (const auto& c : cases) {
    for (size_t max_read : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{4096}}) {
      std::unique_ptr<number_reader> in =
          max_read == 0 ? std::make_unique<number_reader>(std::string_view(c.text))
                        : std::make_unique<number_reader>(file.hold(c.text), max_read);
      std::string where = shown(c.text) + " in chunks of " + std::to_string(max_read);
      ASSERT_EQ(read_until_failure(*in, c.how), c.kind) << where;
      int64_t line = in->line(), column = in->column();
      // No time to wait: a regular file has the rest at once.
      in->complete_token_text(number_reader::max_token_text, std::chrono::milliseconds(0));
      EXPECT_EQ(in->token_text(), c.token) << where;
      EXPECT_EQ(in->line(), line) << where;
      EXPECT_EQ(in->column(), column) << where;
    }
  }
}

// Writes `text` to the pipe's writing end.
void send_text(int fd, const std::string& text) {
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(number_reader, waits_a_bounded_time_for_the_rest_of_a_failed_number) {
  using std::chrono::milliseconds;
  using clock = std::chrono::steady_clock;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  send_text(fds[1], "1 ab");
  auto in = std::make_unique<number_reader>(fds[0]);
  int32_t label;
  float value;
  ASSERT_EQ(in->read_int(label), scan_result::ok);
  ASSERT_EQ(in->read_float(value), scan_result::no_number);
  EXPECT_EQ(in->token_text(), "ab");
  // More comes, then the writer stalls with the pipe open: the wait ends.
  send_text(fds[1], "cd");
  clock::time_point start = clock::now();
  in->complete_token_text(number_reader::max_token_text, milliseconds(300));
  clock::duration waited = clock::now() - start;
  EXPECT_EQ(in->token_text(), "abcd");
  EXPECT_GE(waited, milliseconds(300));
  EXPECT_LT(waited, milliseconds(5000));
  // The rest of the number, and more: white space ends it with no wait.
  send_text(fds[1], "ef gh");
  start = clock::now();
  in->complete_token_text(number_reader::max_token_text, milliseconds(60000));
  EXPECT_EQ(in->token_text(), "abcdef");
  EXPECT_LT(clock::now() - start, milliseconds(5000));
  close(fds[1]);
  close(fds[0]);
}

TEST(number_reader, reads_no_more_of_a_failed_number_than_asked) {
  using std::chrono::milliseconds;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bad(41, 'q');
  send_text(fds[1], "1 " + bad.substr(0, 20));
  auto in = std::make_unique<number_reader>(fds[0]);
  float value;
  ASSERT_EQ(in->read_float(value), scan_result::ok);
  ASSERT_EQ(in->read_float(value), scan_result::no_number);
  // 41 bytes asked and 41 sent: none waits for a 42nd, though the writer
  // stays open.
  send_text(fds[1], bad.substr(20));
  auto start = std::chrono::steady_clock::now();
  in->complete_token_text(41, milliseconds(60000));
  EXPECT_EQ(in->token_text(), bad);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
  // At the end of the input it stops with what came.
  close(fds[1]);
  in->complete_token_text(number_reader::max_token_text, milliseconds(60000));
  EXPECT_EQ(in->token_text(), bad);
  close(fds[0]);
}

// One read as a run makes it, at the cursor or through the reader, and what
// the reader tells after it. Line, column and token text count only after a
// failure; `echo` is what "%f" writes from a whole number's digits.
struct run_step {
  scan_result kind = scan_result::ok;
  uint32_t float_bits = 0;
  int32_t int_value = 0;
  int64_t offset = 0;
  int64_t line = 0, column = 0;
  std::string token;
};

run_step read_step(number_reader& in, conversion how, bool at_cursor, const std::string& where) {
  run_step s;
  float f = -12345.0f;
  if (at_cursor) {
    const char* p = in.cursor();
    if (how == conversion::real) {
      const char* digits = nullptr;
      s.kind = in.read_float_at(p, f, digits);
      if (s.kind == scan_result::ok && digits != nullptr) {
        char want[64];
        std::snprintf(want, sizeof want, "%f", static_cast<double>(f));
        std::string echo = (std::signbit(f) ? "-" : "") + std::string(digits, p) + ".000000";
        EXPECT_EQ(echo, want) << where << ": the whole number's digits";
      }
    } else {
      s.kind = in.read_int_at(p, s.int_value);
    }
    in.commit(p);
  } else if (how == conversion::real) {
    s.kind = in.read_float(f);
  } else {
    s.kind = in.read_int(s.int_value);
  }
  if (how == conversion::real && s.kind == scan_result::ok)
    s.float_bits = std::bit_cast<uint32_t>(f);
  s.offset = in.offset();
  if (s.kind != scan_result::ok) {
    s.line = in.line();
    s.column = in.column();
    s.token = std::string(in.token_text());
  }
  return s;
}

// Reads `text` with the conversions of `pattern` ('i' for "%d", 'f' for
// "%f", in turn) at the cursor and through the reader, from memory and
// through a descriptor in chunks of several sizes, up to the first read
// that fails; every step must agree.
void expect_cursor_reads_as_reader(const std::string& text, std::string_view pattern,
                                   file_of (&files)[2]) {
  for (size_t max_read :
       {size_t{0}, size_t{1}, size_t{3}, size_t{64}, size_t{4096}, number_reader::buffer_size}) {
    // Each its own copy: guarded() keeps one, a descriptor has one offset.
    std::string copy = text;
    std::unique_ptr<number_reader> readers[2];
    for (int k = 0; k < 2; ++k)
      readers[k] = max_read == 0 ? std::make_unique<number_reader>(k == 0 ? guarded(text)
                                                                          : std::string_view(copy))
                                 : std::make_unique<number_reader>(files[k].hold(text), max_read);
    for (size_t i = 0; i < 64; ++i) {
      conversion how = pattern[i % pattern.size()] == 'i' ? conversion::integer : conversion::real;
      std::string where = "read " + std::to_string(i) + " of " + shown(text) + " in chunks of " +
                          std::to_string(max_read);
      run_step want = read_step(*readers[0], how, false, where);
      run_step got = read_step(*readers[1], how, true, where + " at the cursor");
      ASSERT_EQ(got.kind, want.kind) << where;
      EXPECT_EQ(got.float_bits, want.float_bits)
          << where << ": " << hexfloat_bits(got.float_bits) << ", read_float "
          << hexfloat_bits(want.float_bits);
      EXPECT_EQ(got.int_value, want.int_value) << where;
      EXPECT_EQ(got.offset, want.offset) << where;
      EXPECT_EQ(got.line, want.line) << where;
      EXPECT_EQ(got.column, want.column) << where;
      EXPECT_EQ(got.token, want.token) << where;
      if (got.kind != scan_result::ok || failures() > 0) break;
    }
  }
}

TEST(number_reader, reads_at_the_cursor_as_through_the_reader) {
  struct {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"1 2.5 -3 4\n2 0.0002003268221376726 1e-5 0x1.8p+1\n3 -7 12345678 1234567\n", "ifff"},
      {"-4 0 -0 +0 007\r\n+5 1.000000059604644775390625 8388608.5 nan\r\n", "iffff"},
      {"1 2 3\n4 5 6\n7 8 x\n", "iff"},
      {"1 2 3\n2147483648 5 6\n", "iff"},
      {"1 2 3\n-2147483648 5 6\n-2147483649 1 1\n", "iff"},
      {"1 2\n\n\n  \t3 4\n\v\f5 infinity\n6 -INF\n7 1e\n", "if"},
      {"9 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5 13.5 14.5 15.5 16.5 0x1p-149",
       "ifffffffffffffffff"},
      {"1 1.5e+ 2", "iff"},
      {"1 00000000000000000000000000000000000000000001 2 3 4 5 6 7 8 9 10 11 12 13 14", "if"},
      {"1 0.0000000000000000000000000000000012345678901234567890e20 7 7 7 7 7 7 7 7 7", "if"},
      {"", "i"},
      {"   \n", "f"},
  };
  file_of files[2];
  for (const auto& c : cases) expect_cursor_reads_as_reader(c.text, c.pattern, files);
  // Every edge token as a value among others, far enough from the end of the
  // input for the padded route, and at its very end.
  for (const std::string& token : edge_tokens()) {
    if (token.size() > 200 || failures() > 0) continue;
    std::string line = "7 1.25 " + token + " -3 0.5\n8 12 0.0033059443718483077 6\n";
    expect_cursor_reads_as_reader(line + line + line, "iffff", files);
    expect_cursor_reads_as_reader("7 " + token, "if", files);
  }
}

}  // namespace

}  // namespace densescale
