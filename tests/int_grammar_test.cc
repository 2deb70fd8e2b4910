// The reader's three scans of "%d" held to the grammar of int_grammar.h,
// with the C library as the oracle on generated texts (libc_scan:
// sscanf's "%lld", out of range where its value does not fit 32 bits):
// read_padded_int in the padded window, read_short_int on a short buffer,
// and read_int's own scan through refills of one byte. Each gives the
// result, the value and the bytes consumed that the C library gives.
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "number_io/int_grammar.h"
#include "number_io/int_shortcut.h"
#include "number_io/number_reader.h"
#include "number_io/padded_source.h"
#include "number_test_support.h"
#include "test_support.h"

namespace densescale {

namespace {

// Texts for "%d": white space or none, signs, leading zeros, digit runs of
// every length around the range's ends, then the byte that ends them.
std::vector<std::string> generated_texts(std::mt19937_64& rng) {
  const char* spaces[] = {"", "", " ", "\t", "\n", " \n\r\v\f"};
  const char* signs[] = {"", "", "-", "+", "--", "+-", "-+"};
  const char* ends[] = {"",  " ", "\t", "\n", "\r", "\v", "\f",   ":",    "/",
                        "x", ".", "e",  "-",  "+",  "a",  "\x7f", "\x80", "\xff"};
  // clang-format off
  const char* limits[] = {"2147483647", "2147483648", "2147483646", "4294967295",
                          "4294967296", "9999999999", "10000000000", "99999999999",
                          "9223372036854775807", "9223372036854775808",
                          "18446744073709551616", "999999999", "1000000000", "9999999",
                          "10000000", "0"};
  // clang-format on
  std::vector<std::string> texts;
  for (int i = 0; i < 20'000; ++i) {
    std::string digits = i % 4 == 0 ? limits[rng() % std::size(limits)]
                                    : random_digits(rng, rng() % (rng() % 2 ? 9 : 24));
    digits.insert(0, std::string(rng() % 3 == 0 ? rng() % 12 : 0, '0'));
    std::string text = spaces[rng() % std::size(spaces)];
    text += signs[rng() % std::size(signs)] + digits + ends[rng() % std::size(ends)];
    texts.push_back(text + (rng() % 2 ? "7" : ""));
  }
  // The grammar's edge tokens of "%f", which start many ways "%d" ends.
  for (const std::string& token : edge_tokens())
    if (token.find('\0') == std::string::npos && token.size() < 100) texts.push_back(token);
  return texts;
}

// One scan's reading of a text beside the C library's.
void expect_as_c_library(const char* scan, const std::string& text, scan_result got, int32_t value,
                         size_t consumed) {
  scanned want = libc_scan(text, conversion::integer);
  std::string about = std::string(scan) + " on \"" + escape_bytes(text) + "\"";
  ASSERT_EQ(got, want.kind) << about << ": the result";
  if (want.kind == scan_result::ok) {
    ASSERT_EQ(value, want.int_value) << about << ": the value";
  }
  if (want.kind == scan_result::ok || want.kind == scan_result::out_of_range) {
    ASSERT_EQ(static_cast<int64_t>(consumed), want.consumed) << about << ": the bytes consumed";
  }
}

// read_padded_int, as read_int_at() tries it at a line break with the
// padded window after it: it takes the token whole, or it declines and
// read_int takes it.
TEST(int_grammar, padded_scan_reads_as_sscanf) {
  std::mt19937_64 rng(0x1'47'5407ULL);
  int taken = 0;
  for (const std::string& text : generated_texts(rng)) {
    std::string buffer = "\n" + text + std::string(2 * padded_window, ' ');
    int32_t value = 0;
    const char* end = read_padded_int(buffer.data() + 1, value);
    if (end != nullptr) {
      ++taken;
      expect_as_c_library("read_padded_int", text, scan_result::ok, value,
                          static_cast<size_t>(end - buffer.data() - 1));
    }
    number_reader in(buffer);
    const char* p = in.cursor();
    scan_result r = in.read_int_at(p, value);
    expect_as_c_library("read_int_at", buffer, r, value, static_cast<size_t>(p - buffer.data()));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(taken, 200) << "read_padded_int took too few texts to test it";
}

// read_short_int first, then read_int's own scan, on a buffer that ends
// where the text ends.
TEST(int_grammar, short_scan_reads_as_sscanf) {
  std::mt19937_64 rng(0x5407'1ULL);
  for (const std::string& text : generated_texts(rng)) {
    number_reader in(text);
    int32_t value = 0;
    scan_result r = in.read_int(value);
    expect_as_c_library("read_int", text, r, value, static_cast<size_t>(in.offset()));
    if (HasFatalFailure()) return;
  }
}

// read_int's own scan with every byte a refill of its own, so that the
// short case never has white space buffered after the digits.
TEST(int_grammar, bounded_scan_reads_as_sscanf_across_refills) {
  memory_file file("int_grammar_test");
  ASSERT_TRUE(file.ok());
  std::mt19937_64 rng(0x5407'2ULL);
  std::vector<std::string> texts = generated_texts(rng);
  for (size_t i = 0; i < texts.size(); i += 4) {
    const std::string& text = texts[i];
    ASSERT_TRUE(file.fill(text));
    number_reader in(file.fd(), 1);
    int32_t value = 0;
    scan_result r = in.read_int(value);
    expect_as_c_library("read_int across refills", text, r, value,
                        static_cast<size_t>(in.offset()));
    if (HasFatalFailure()) return;
  }
}

}  // namespace

}  // namespace densescale
