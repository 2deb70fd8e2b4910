#include "number_io/long_decimal_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "number_io/char_classes.h"
#include "number_io/contract.h"
#include "number_io/decimal_shortcuts.h"
#include "number_io/digit_words.h"

namespace densescale {

namespace {

// The length of the run of digits from `p` on, a word at a time, moving `p`
// past it; -1 where fewer than eight bytes are left to load.
int digit_run(const char*& p, const char* end) {
  const char* start = p;
  for (;;) {
    if (end - p < 8) return -1;
    int n = leading_digits(load_digit_word(p));
    p += n;
    if (n < 8) return static_cast<int>(p - start);
  }
}

// How many of the `n` digits from `p` on are leading zeros. It loads words
// from within the digits only, like the functions after it: their caller
// has checked that eight bytes past the last digit are buffered.
int leading_zeros(const char* p, int n) {
  if (n == 0 || *p != '0') return 0;
  int zeros = 0;
  for (;;) {
    int more = std::countr_zero(load_digit_word(p + zeros) ^ 0x3030303030303030) >> 3;
    zeros += more;
    if (more < 8 || zeros >= n) return std::min(zeros, n);
  }
}

// The value of the `n` (0 to 19) digits from `p` on.
[[gnu::always_inline]] inline uint64_t digits_at(const char* p, int n) {
  DENSESCALE_ASSERT(n >= 0 && n <= max_significand_digits);
  uint64_t value = 0;
  for (; n >= 8; n -= 8, p += 8) value = value * 100'000'000 + digits_value(load_digit_word(p), 8);
  if (n > 0) value = value * digit_word_pow10[n] + digits_value(load_digit_word(p), n);
  return value;
}

// Whether any of the `n` digits from `p` on is not zero.
bool any_nonzero(const char* p, int n) {
  uint64_t nonzero = 0;
  for (int i = 0; i < n; i += 8)
    nonzero |= nonzero_digit_bytes(load_digit_word(p + i), std::min(8, n - i));
  return nonzero != 0;
}

// Adds the `n` digits from `p` on to the tail of `t`, as many as it keeps,
// whole words at a time into the room past them; of the rest only whether
// one is nonzero counts (fact 12).
[[gnu::always_inline]] inline void append_tail(float_token& t, const char* p, int n) {
  int kept = std::min(n, max_tail_digits - t.ntail);
  uint64_t nonzero = 0;
  for (int i = 0; i < kept; i += 8) {
    uint64_t word = load_digit_word(p + i);
    store_le64(t.tail + t.ntail + i, word);
    nonzero |= nonzero_digit_bytes(word, std::min(8, kept - i));
  }
  t.ntail += kept;
  bool past_kept = kept < n && any_nonzero(p + kept, n - kept);
  t.sticky |= past_kept || nonzero != 0;
  t.tail_sticky |= past_kept;
}

// The value of the 19 digits from `p` on, in three words.
[[gnu::always_inline]] inline uint64_t nineteen_digits(const char* p) {
  uint64_t high =
      digits_value(load_digit_word(p), 8) * 100'000'000 + digits_value(load_digit_word(p + 8), 8);
  auto digit = [p](int i) { return static_cast<uint64_t>(p[i] - '0'); };
  return high * 1000 + digit(16) * 100 + digit(17) * 10 + digit(18);
}

// Sets the mantissa of `t` from the `na` digits at `a` before the point and
// the `nb` digits at `b` after it. The value is the digits of both, leading
// zeros left out, as one integer S times 10^-nb; the first 19 digits of S
// make the significand, the rest the tail. When the first 19 straddle the
// point, they are put together in `joined`, a word at a time: their
// caller has checked that 32 bytes past the digits are buffered, and 24
// bytes from any digit's place lie within them.
void set_long_mantissa(float_token& t, const char* a, int na, const char* b, int nb) {
  int za = leading_zeros(a, na);
  int zb = za == na ? leading_zeros(b, nb) : 0;
  a += za;
  b += zb;
  int la = na - za, lb = nb - zb;
  int k = std::min(la + lb, max_significand_digits);
  t.ndigits = k;
  t.exponent = la + lb - k - nb;
  if (k < max_significand_digits) {
    t.significand = digits_at(a, la) * pow10_u64[static_cast<size_t>(lb)] + digits_at(b, lb);
  } else if (la >= k) {
    t.significand = nineteen_digits(a);
    if (la > k) append_tail(t, a + k, la - k);
    if (lb > 0) append_tail(t, b, lb);
  } else {
    char joined[48];
    std::memcpy(joined, a, 24);
    std::memcpy(joined + la, b, 24);
    t.significand = nineteen_digits(joined);
    append_tail(t, b + (k - la), lb - (k - la));
  }
}

}  // namespace

const char* scan_long_decimal(float_token& t, const char* p, const char* end) {
  if (end - p < 8) return nullptr;
  t.negative = *p == '-';
  p += *p == '-' || *p == '+';
  if (p[0] == '0' && lower_letter(static_cast<unsigned char>(p[1])) == 'x') return nullptr;
  const char* a = p;
  int na = digit_run(p, end), nb = 0;
  const char* b = p;
  if (na >= 0 && *p == '.') {
    b = ++p;
    nb = digit_run(p, end);
  }
  // Bytes past the digits for the words loaded within them, and the
  // exponent's form below.
  if (na < 0 || nb < 0 || na + nb == 0 || end - p < 32) return nullptr;
  set_long_mantissa(t, a, na, b, nb);
  // The 32 bytes buffered past the digits hold all that the exponent takes.
  if (static_cast<unsigned char>(*p) > ' ' && !short_exponent(p, t.exponent)) return nullptr;
  return p;
}

}  // namespace densescale
