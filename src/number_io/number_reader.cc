#include "number_io/number_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "number_io/digit_words.h"
#include "number_io/int_grammar.h"
#include "number_io/long_decimal_scan.h"

namespace densescale {

namespace {

// An exponent this large is already far beyond every float; it stops growing.
constexpr int64_t exponent_cap = 1'000'000'000'000;

// A bigger token is not kept whole when a refill splits it, only the first
// bytes that its message quotes.
constexpr ptrdiff_t max_kept_token = 4096;

// Adds up to `room` digits from `p` on, before `end`, to `significand`, a
// word at a time while eight bytes are left; returns where they stop.
const char* significand_digits(uint64_t& significand, int room, const char* p, const char* end) {
  while (room >= 8 && end - p >= 8) {
    uint64_t word = load_digit_word(p);
    int n = leading_digits(word);
    if (n > 0) significand = significand * digit_word_pow10[n] + digits_value(word, n);
    p += n;
    room -= n;
    if (n < 8) return p;
  }
  for (const char* full = p + room; p < end && p < full && is_decimal_digit(*p); ++p)
    significand = significand * 10 + static_cast<uint64_t>(*p - '0');
  return p;
}

// Adds the digits from `p` on, before `end`, to the tail of `t`, a word at a
// time while eight bytes are left; returns where they stop. Past the kept
// digits only whether one is nonzero counts (fact 12).
const char* tail_digits(float_token& t, const char* p, const char* end) {
  int ntail = t.ntail;
  uint64_t nonzero = 0, past_kept = 0;
  for (bool more = true; more;) {
    int n = 0;
    uint64_t word = 0;
    if (end - p >= 8) {
      word = load_digit_word(p);
      n = leading_digits(word);
      more = n == 8;
    } else if (p < end && is_decimal_digit(*p)) {
      word = static_cast<unsigned char>(*p);
      n = 1;
    }
    if (n == 0) break;
    int kept = std::min(n, max_tail_digits - ntail);
    // A whole word, into the room past the kept digits.
    store_le64(t.tail + ntail, word);
    ntail += kept;
    nonzero |= nonzero_digit_bytes(word, n);
    past_kept |= nonzero_digit_bytes(word, n) & ~byte_mask(kept);
    p += n;
  }
  t.ntail = ntail;
  t.sticky |= nonzero != 0;
  t.tail_sticky |= past_kept != 0;
  return p;
}

// Adds the decimal digits from `p` on, up to `end` or the first byte that is
// no digit, to `t`, and returns where they stop. Digits are counted from the
// first nonzero one: leading zeros only move the exponent, the first 19
// make the significand, later ones go to the tail and mark the token sticky.
// The token carries the count over a refill.
const char* buffered_decimal_digits(float_token& t, bool after_dot, const char* p,
                                    const char* end) {
  if (t.ndigits == 0) {
    const char* zeros = p;
    while (p < end && *p == '0') ++p;
    if (after_dot) t.exponent -= p - zeros;
  }
  const char* first = p;
  p = significand_digits(t.significand, max_significand_digits - t.ndigits, p, end);
  t.ndigits += static_cast<int>(p - first);
  if (after_dot) t.exponent -= p - first;
  first = p;
  if (t.ndigits == max_significand_digits) p = tail_digits(t, p, end);
  if (!after_dot) t.exponent += p - first;
  return p;
}

// Adds one hex digit of value `v` to `t`, as buffered_decimal_digits adds
// decimal ones: four bits each, and no tail.
void add_hex_digit(float_token& t, int v, bool after_dot) {
  if (t.ndigits == 0 && v == 0) {
    t.exponent -= after_dot ? 4 : 0;
  } else if (t.ndigits < max_hex_significand_digits) {
    t.significand = t.significand << 4 | static_cast<uint64_t>(v);
    ++t.ndigits;
    t.exponent -= after_dot ? 4 : 0;
  } else {
    t.exponent += after_dot ? 0 : 4;
    t.sticky |= v != 0;
  }
}

}  // namespace

number_reader::number_reader(int fd, size_t max_read)
    : fd_(fd),
      max_read_(std::clamp<size_t>(max_read, 1, buffer_size)),
      begin_(storage_),
      pos_(storage_),
      end_(storage_),
      padded_limit_(storage_) {}

number_reader::number_reader(std::string_view text) : begin_(text.data()), pos_(text.data()) {
  set_end(text.data() + text.size());
}

// Sets the end of the buffered bytes, begin_ already set, and the limit
// of the padded scan with it.
void number_reader::set_end(const char* end) {
  end_ = end;
  padded_limit_ = end - begin_ > padded_window ? end - padded_window : begin_;
}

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
  pos_ = storage_ + kept;
  set_end(pos_);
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
  set_end(end_ + n);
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

// The common case, decided on buffered bytes alone: up to nine digits with
// an optional sign, then white space, which ends the token there; in range
// with no check (facts 2, 3 and 5 of the grammar of %d). Consumes nothing
// when it returns false. It runs for every read_int(): the labels that
// read_padded_int leaves, and the max-min file's integers.
bool number_reader::read_short_int(int32_t& value) {
  const char* p = pos_;
  bool negative = p < end_ && *p == '-';
  if (p < end_ && (*p == '-' || *p == '+')) ++p;
  const char* digits = p;
  uint32_t magnitude = 0;
  while (p < end_ && is_decimal_digit(*p) && p - digits < max_unchecked_int_digits)
    magnitude = magnitude * 10 + static_cast<uint32_t>(*p++ - '0');
  if (p == digits || p == end_ || !is_c_space(*p)) return false;
  value = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  pos_ = p;
  return true;
}

// The grammar of "%d" in code (int_grammar.h), after the short case: every
// byte through peek(), across refills. Once the value passes 10^10, later
// digits only mark it out of range (fact 4 of the grammar of %d).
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
  if (!is_decimal_digit(c)) return no_number_or_failure();
  uint64_t magnitude = 0;
  bool huge = false;
  do {
    if (magnitude < 10'000'000'000)
      magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    else
      huge = true;
    ++pos_;
    c = peek();
  } while (is_decimal_digit(c));
  if (errno_ != 0) return scan_result::read_failed;
  if (huge || magnitude > max_int_magnitude(negative)) return scan_result::out_of_range;
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                        : static_cast<int64_t>(magnitude));
  return scan_result::ok;
}

// Mostly tokens of 20 to 40 digits, written close to a midpoint between
// two floats. Out of line: the padded scan leaves few tokens to it.
[[gnu::noinline]] number_reader::padded_read number_reader::read_long_float(const char* start) {
  float_token t;
  const char* p = scan_long_decimal(t, start, end_);
  if (p == nullptr) return {nullptr, 0};
  return {p, convert_token(t)};
}

// The grammar's source over the reader itself: every byte through peek(),
// which refills the buffer when it runs out. It never gives up.
class number_reader::bounded_source {
 public:
  explicit bounded_source(number_reader& in) : in_(in) {}
  int peek() { return in_.peek(); }
  void skip() { ++in_.pos_; }

  bool mantissa_digits(float_token& t, bool hex, bool after_dot, bool& got) {
    if (hex) {
      for (int c, v; (v = hex_digit_value(c = peek())) >= 0; skip(), got = true)
        add_hex_digit(t, v, after_dot);
      return true;
    }
    // Decimal digits from the buffered bytes, checked against their end,
    // then from the next refill, until a byte that is no digit.
    do {
      const char* start = in_.pos_;
      in_.pos_ = buffered_decimal_digits(t, after_dot, start, in_.end_);
      got |= in_.pos_ != start;
    } while (is_decimal_digit(peek()));
    return true;
  }

  bool exponent_digits(int64_t& value, bool& got) {
    for (int c; is_decimal_digit(c = peek()); skip(), got = true)
      value = std::min(value * 10 + (c - '0'), exponent_cap);
    return true;
  }

 private:
  number_reader& in_;
};

// Everything the padded scan leaves: line breaks and other white space, the
// last bytes of the buffer, long and odd forms. Out of line: the padded scan
// leaves few tokens to it.
[[gnu::noinline]] scan_result number_reader::read_bounded_float(float& value) {
  skip_space();
  begin_token();
  if (peek() < 0) return errno_ != 0 ? scan_result::read_failed : scan_result::end_of_file;
  float_token t;
  bounded_source in(*this);
  grammar_end end = scan_float(in, t);
  if (errno_ != 0) return scan_result::read_failed;
  if (end != grammar_end::number) return scan_result::no_number;
  value = convert_token(t);
  return scan_result::ok;
}

}  // namespace densescale
