#include "number_io/number_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_hex_letter(int c) {
  int lower = c | 0x20;
  return lower >= 'a' && lower <= 'f';
}

// Folds an ASCII letter to lower case; other bytes never compare equal to a
// lower-case letter after this, except their own lower-case forms.
int lower(int c) { return c | 0x20; }

// An exponent this large is already far beyond every float; it stops growing.
constexpr int64_t exponent_cap = 1'000'000'000'000;

// A bigger token is not kept whole when a refill splits it, only the first
// bytes that its message quotes.
constexpr ptrdiff_t max_kept_token = 4096;

// Adds one mantissa digit to `t`: leading zeros only move the exponent,
// digits past the kept ones only mark the token sticky.
void add_mantissa_digit(float_token& t, char c, bool hex, bool after_dot) {
  int unit = hex ? 4 : 1;
  int limit = hex ? max_hex_token_digits : max_token_digits;
  if (t.ndigits == 0 && c == '0') {
    if (after_dot) t.exponent -= unit;
  } else if (t.ndigits < limit) {
    t.digits[t.ndigits++] = c;
    if (after_dot) t.exponent -= unit;
  } else {
    if (c != '0') t.sticky = true;
    if (!after_dot) t.exponent += unit;
  }
}

}  // namespace

number_reader::number_reader(int fd, size_t max_read)
    : fd_(fd),
      max_read_(std::clamp<size_t>(max_read, 1, buffer_size)),
      begin_(storage_),
      pos_(storage_),
      end_(storage_) {}

number_reader::number_reader(std::string_view text)
    : begin_(text.data()), pos_(text.data()), end_(text.data() + text.size()) {}

std::string_view number_reader::token_text() const {
  if (token_ == nullptr) return {token_head_, token_head_size_};
  const char* p = token_;
  while (p < end_ && static_cast<size_t>(p - token_) < max_token_text && !is_c_space(*p)) ++p;
  return {token_, static_cast<size_t>(p - token_)};
}

void number_reader::complete_token_text(size_t wanted, std::chrono::milliseconds wait) {
  wanted = std::min(wanted, max_token_text);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // A number no longer buffered was longer than any quote: its first bytes
  // are kept already. A string, a finished file or a failed one has no more
  // to give, and poll() would wait out the deadline on no descriptor.
  while (token_ != nullptr && fd_ >= 0 && !at_eof_ && errno_ == 0) {
    std::string_view text = token_text();
    if (text.size() >= wanted || text.data() + text.size() < end_) return;
    // The rest of the buffer is the number's; refill() keeps it.
    pos_ = end_;
    if (!wait_for_input(deadline) || !refill()) return;
  }
}

// Whether read() has something to give, bytes, the end of the input or an
// error, before `deadline`. poll() says so at once for a regular file.
bool number_reader::wait_for_input(std::chrono::steady_clock::time_point deadline) const {
  using std::chrono::milliseconds;
  for (;;) {
    auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    struct pollfd p = {fd_, POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// The next byte, or -1 at the end of the input or after a failed read.
inline int number_reader::peek() {
  if (pos_ == end_ && !refill()) return -1;
  return static_cast<unsigned char>(*pos_);
}

// Called only when every buffered byte is consumed. Keeps the bytes of the
// number being read, or the first of a long one, so that a failure can
// still quote them, then asks read() once for more.
bool number_reader::refill() {
  if (fd_ < 0 || at_eof_ || errno_ != 0) return false;
  size_t kept = 0;
  if (token_ != nullptr && end_ - token_ <= max_kept_token) {
    kept = static_cast<size_t>(end_ - token_);
    std::memmove(storage_, token_, kept);
    base_ += token_ - begin_;
    token_ = storage_;
  } else {
    if (token_ != nullptr) {
      token_offset_ = base_ + (token_ - begin_);
      // Its first bytes still make its quote.
      token_head_size_ = std::min(static_cast<size_t>(end_ - token_), max_token_text);
      std::memcpy(token_head_, token_, token_head_size_);
    }
    base_ += end_ - begin_;
    token_ = nullptr;
  }
  begin_ = storage_;
  pos_ = end_ = storage_ + kept;
  size_t room = std::min(max_read_, buffer_size - kept);
  ssize_t n;
  do {
    n = ::read(fd_, storage_ + kept, room);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    errno_ = errno;
    return false;
  }
  if (n == 0) {
    at_eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

void number_reader::skip_space() {
  token_ = nullptr;
  // Numbers are mostly apart by one blank.
  if (end_ - pos_ >= 2 && pos_[0] == ' ' && !is_c_space(pos_[1])) {
    ++pos_;
    return;
  }
  for (;;) {
    while (pos_ < end_) {
      char c = *pos_;
      if (!is_c_space(c)) return;
      if (c == '\n') {
        ++line_;
        line_start_ = offset() + 1;
      }
      ++pos_;
    }
    if (!refill()) return;
  }
}

void number_reader::begin_token() { token_ = pos_; }

scan_result number_reader::no_number_or_failure() const {
  return errno_ != 0 ? scan_result::read_failed : scan_result::no_number;
}

// Consumes the letters of `lower_word` in any case; false at the first byte
// that differs.
bool number_reader::expect_letters(const char* lower_word) {
  for (; *lower_word != '\0'; ++lower_word) {
    int c = peek();
    if (c < 0 || lower(c) != *lower_word) return false;
    ++pos_;
  }
  return true;
}

// The common case, decided on buffered bytes alone: up to nine digits with
// an optional sign, then white space. Consumes nothing when it returns false.
// This runs for every label; benchmark it.
bool number_reader::read_short_int(int32_t& value) {
  const char* p = pos_;
  bool negative = p < end_ && *p == '-';
  if (p < end_ && (*p == '-' || *p == '+')) ++p;
  const char* digits = p;
  uint32_t magnitude = 0;
  while (p < end_ && is_digit(*p) && p - digits < 9)
    magnitude = magnitude * 10 + static_cast<uint32_t>(*p++ - '0');
  if (p == digits || p == end_ || !is_c_space(*p)) return false;
  value = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  pos_ = p;
  return true;
}

scan_result number_reader::read_int(int32_t& value) {
  skip_space();
  begin_token();
  if (read_short_int(value)) return scan_result::ok;
  int c = peek();
  if (c < 0) return errno_ != 0 ? scan_result::read_failed : scan_result::end_of_file;
  bool negative = c == '-';
  if (c == '-' || c == '+') {
    ++pos_;
    c = peek();
  }
  if (!is_digit(c)) return no_number_or_failure();
  uint64_t magnitude = 0;
  bool huge = false;
  do {
    if (magnitude < 10'000'000'000)
      magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    else
      huge = true;
    ++pos_;
    c = peek();
  } while (is_digit(c));
  if (errno_ != 0) return scan_result::read_failed;
  uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (huge || magnitude > limit) return scan_result::out_of_range;
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                        : static_cast<int64_t>(magnitude));
  return scan_result::ok;
}

// The common case, decided on buffered bytes alone: a sign, at most 19
// significant decimal digits with an optional point, an optional exponent of
// at most four digits, then white space, whose value the short decimal
// route converts exactly. Consumes nothing when it returns false, and the
// general scanner takes over. This runs for every value; benchmark it.
bool number_reader::read_short_float(float& value) {
  const char* p = pos_;
  const char* end = end_;
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  uint64_t mantissa = 0;
  const char* digits = p;
  for (; p < end && is_digit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  ptrdiff_t count = p - digits;
  int64_t exponent = 0;
  if (p < end && *p == '.') {
    const char* fraction = ++p;
    for (; p < end && is_digit(*p); ++p)
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    exponent = -(p - fraction);
    count += p - fraction;
  }
  // Up to 19 digits cannot overflow the mantissa.
  if (count == 0 || count > 19) return false;
  if (p < end && lower(*p) == 'e') {
    ++p;
    bool exponent_negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* exponent_digits = p;
    int written = 0;
    while (p < end && is_digit(*p) && p - exponent_digits < 4)
      written = written * 10 + (*p++ - '0');
    if (p == exponent_digits) return false;
    exponent += exponent_negative ? -written : written;
  }
  if (p == end || !is_c_space(*p)) return false;
  if (!convert_short_decimal(negative, mantissa, exponent, value)) return false;
  pos_ = p;
  return true;
}

// Everything the wide scanner leaves: line breaks and other white space, the
// last bytes of the buffer, long and odd forms. Kept out of line so that the
// common case pays for none of its registers.
[[gnu::noinline]] scan_result number_reader::read_float_generally(float& value) {
  skip_space();
  begin_token();
  if (read_short_float(value)) return scan_result::ok;
  return read_float_slowly(value);
}

scan_result number_reader::read_float_slowly(float& value) {
  int c = peek();
  if (c < 0) return errno_ != 0 ? scan_result::read_failed : scan_result::end_of_file;
  float_token& t = scratch_;
  t.kind = float_token::form::decimal;
  t.negative = c == '-';
  t.sticky = false;
  t.ndigits = 0;
  t.exponent = 0;
  if (c == '-' || c == '+') {
    ++pos_;
    c = peek();
    if (c < 0) return no_number_or_failure();
  }
  if (lower(c) == 'n' || lower(c) == 'i') {
    bool nan = lower(c) == 'n';
    ++pos_;
    if (!expect_letters(nan ? "an" : "nf")) return no_number_or_failure();
    // "inf" may go on to "infinity", but then it must be all of it.
    if (!nan && lower(peek()) == 'i') {
      ++pos_;
      if (!expect_letters("nity")) return no_number_or_failure();
    }
    if (errno_ != 0) return scan_result::read_failed;
    t.kind = nan ? float_token::form::nan : float_token::form::infinity;
    value = convert_token(t);
    return scan_result::ok;
  }
  // From here on this follows the C library's scanner byte by byte: what it
  // consumes, and what strtof then makes of the consumed bytes.
  bool hex = false, got_digit = false, got_dot = false, got_e = false;
  bool after_e_letter = false, exponent_digits = false, exponent_negative = false;
  int64_t exponent = 0, consumed = 0;
  if (c == '0') {
    ++pos_;
    ++consumed;
    c = peek();
    if (c >= 0 && lower(c) == 'x') {
      ++pos_;
      ++consumed;
      hex = true;
      c = peek();
    } else {
      got_digit = true;
    }
  }
  if (hex) t.kind = float_token::form::hex;
  int exponent_letter = hex ? 'p' : 'e';
  while (c >= 0) {
    bool e_letter = false;
    if (is_digit(c) && got_e) {
      exponent_digits = true;
      exponent = std::min(exponent * 10 + (c - '0'), exponent_cap);
    } else if (is_digit(c) || (hex && !got_e && is_hex_letter(c))) {
      add_mantissa_digit(t, static_cast<char>(c), hex, got_dot);
      got_digit = true;
    } else if (after_e_letter && (c == '-' || c == '+')) {
      exponent_negative = c == '-';
    } else if (got_digit && !got_e && lower(c) == exponent_letter) {
      got_e = got_dot = true;
      e_letter = true;
    } else if (!got_dot && c == '.') {
      got_dot = true;
    } else {
      break;
    }
    after_e_letter = e_letter;
    ++pos_;
    ++consumed;
    c = peek();
  }
  if (errno_ != 0) return scan_result::read_failed;
  // Nothing after the sign, or "0x" alone, is no number; so is a point with
  // no digit, which strtof rejects. "0x." is zero: strtof reads its "0".
  if (consumed == 0 || (hex && consumed == 2) || (!hex && !got_digit))
    return scan_result::no_number;
  // strtof ignores an exponent letter with no digits after it.
  if (exponent_digits) t.exponent += exponent_negative ? -exponent : exponent;
  value = convert_token(t);
  return scan_result::ok;
}
