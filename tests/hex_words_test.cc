// The scans of hex digits a word or 16 bytes at a time against the C
// library's strspn and strtoul on the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "number_io/hex_words.h"
#include "number_test_support.h"
#include "test_support.h"

namespace densescale {

namespace {

// A run of hex digits as strtoul and strspn find it in `bytes`: its length
// and the value of its first eight digits, scaled as if there were eight.
hex_run libc_hex_run(const char* bytes) {
  std::string window(bytes, 16);
  for (char& c : window)
    if (c == '\0') c = ' ';  // strspn and strtoul stop at the end of a string
  hex_run run{};
  run.length = static_cast<int>(std::strspn(window.c_str(), "0123456789abcdefABCDEF"));
  int eight = std::min(run.length, 8);
  std::string first = window.substr(0, static_cast<size_t>(eight)) + std::string(8 - eight, '0');
  run.value = std::strtoul(first.c_str(), nullptr, 16);
  for (int i = 8; i < run.length; ++i) run.sticky |= window[static_cast<size_t>(i)] != '0';
  return run;
}

// Checks one scan of the 16 bytes at `bytes` against libc_hex_run. Past 16
// digits only the length counts.
void expect_hex_run(const char* name, hex_run got, const char* bytes) {
  hex_run want = libc_hex_run(bytes);
  std::string shown_bytes = "\"" + escape_bytes(std::string_view(bytes, 16)) + "\"";
  EXPECT_EQ(got.length, want.length) << name << " of " << shown_bytes;
  if (want.length == 16) return;
  EXPECT_EQ(got.value, want.value) << name << " of " << shown_bytes;
  EXPECT_EQ(got.sticky, want.sticky) << name << " of " << shown_bytes;
}

// Seeded 16-byte windows: runs of hex digits of every length, in both cases,
// with runs of zeros (which only count as nonzero or not past the eighth),
// then a byte just outside the digits' ranges or any byte at all.
TEST(hex_words, hex_runs_scan_as_strtoul_reads_them) {
  std::mt19937_64 rng(0x4e8'2016'5ca9ULL);
  const char* digits = "0123456789abcdefABCDEF";
  const char edges[] = {'/', ':',  '@',    'G',    '`',    'g',    'p',    'P',    'x',   '.',
                        ' ', '\0', '\x80', '\xb0', '\xc1', '\xe6', '\xff', '\x10', '\x7f'};
  for (int i = 0; i < 100'000 && failures() < 40; ++i) {
    char bytes[16];
    int length = static_cast<int>(rng() % 17);
    bool zeros = rng() % 3 == 0;
    for (int k = 0; k < 16; ++k)
      bytes[k] = zeros && k >= 1 && rng() % 4 != 0 ? '0' : digits[rng() % 22];
    if (length < 16)
      bytes[length] = rng() % 2 ? edges[rng() % sizeof edges] : static_cast<char>(rng());
    expect_hex_run("scan_hex_run_words", scan_hex_run_words(bytes), bytes);
#if defined(__SSE2__)
    expect_hex_run("scan_hex_run_sse2", scan_hex_run_sse2(bytes), bytes);
#endif
  }
}

}  // namespace

}  // namespace densescale
