// Reading numbers from text exactly as fscanf's "%d" and "%f" read them.
//
// White space is what isspace() takes in the C locale. "%d" takes an
// optional sign and decimal digits. "%f" takes an optional sign, then
// "nan", "inf" or "infinity" in any case, or decimal digits with an optional
// point and "e" exponent, or "0x" and hex digits with an optional point and
// "p" exponent, consuming just the bytes fscanf consumes (so "1e+" followed
// by a blank reads as 1 and leaves the blank). Values are rounded straight to
// single precision.
//
// The input is read with one read() call per refill, and only when the byte
// the current number needs is not buffered yet, so a pipe whose writer stays
// open never blocks a run that has what it needs.
#ifndef DENSESCALE_NUMBER_IO_NUMBER_READER_H_
#define DENSESCALE_NUMBER_IO_NUMBER_READER_H_

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number_io/digit_words.h"
#include "number_io/float_convert.h"
#include "number_io/float_grammar.h"

// White space as isspace() has it in the C locale.
inline bool is_c_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// How one read of a number ended.
enum class scan_result {
  ok,            // the value is set
  end_of_file,   // only white space was left
  no_number,     // the text at the position does not start a number
  out_of_range,  // an integer outside the signed 32-bit range
  read_failed,   // read() failed; see read_errno()
};

// 1 for the bytes of a sign, '+' and '-', and 0 for every other.
inline constexpr auto sign_length = [] {
  std::array<uint8_t, 256> length{};
  length['+'] = length['-'] = 1;
  return length;
}();

// A forward-only reader of numbers from a file descriptor or a string,
// tracking the line and column of each number it tries.
class number_reader {
 public:
  // Bytes buffered at once.
  static constexpr size_t buffer_size = 64 * 1024;
  // Most bytes token_text() shows.
  static constexpr size_t max_token_text = 64;

  // Reads the file open on `fd`, asking read() for at most `max_read`
  // bytes at a time.
  explicit number_reader(int fd, size_t max_read = buffer_size);
  // Reads `text`, which must outlive the reader.
  explicit number_reader(std::string_view text);
  number_reader(const number_reader&) = delete;
  number_reader& operator=(const number_reader&) = delete;

  // Reads an integer as "%d" does.
  scan_result read_int(int32_t& value);
  // Reads a real as "%f" does. Inline: it runs for every value of a run.
  scan_result read_float(float& value);

  // Reading a run of numbers with the position in registers. read_float()
  // keeps the position in the reader, so that every value loads it and the
  // end of the buffer and stores it and the number's start back (a char
  // store, as the echo's, may alias any of them). A loop that reads many
  // values instead takes the cursor() once, reads at it, and hands the
  // position back with commit() before any other call on the reader, taking
  // it again after:
  //
  //   const char* p = in.cursor();
  //   for (...) if (in.read_float_at(p, value, digits) != scan_result::ok) ...
  //   in.commit(p);
  const char* cursor() const { return pos_; }
  // Takes back the cursor: everything before `p` is consumed.
  void commit(const char* p) { pos_ = p; }
  // Reads a real at the cursor `p` as read_float() does, moving `p` past
  // it. Whatever the padded scan leaves goes through the reader itself,
  // `p` committed first and taken again after; so a read that fails leaves
  // line(), column() and token_text() as read_float() does, while one that
  // succeeds leaves them as they were. `digits` is set to where the real's
  // digits start, past its sign, when it is a whole number of one to seven
  // digits and no leading zero: then "%f" writes the value's sign, those
  // digits up to `p` and ".000000". Otherwise `digits` is null. Inline: it
  // runs for every value of a run.
  scan_result read_float_at(const char*& p, float& value, const char*& digits);
  // Reads an integer at the cursor `p` as read_int() does, in the same way.
  // Inline: it runs for every line of a run.
  scan_result read_int_at(const char*& p, int32_t& value);

  // Line and column, counting bytes from 1, where the last number tried
  // starts (or where the input ended, after end_of_file); of reads at a
  // cursor, only one that failed counts.
  int64_t line() const { return line_; }
  int64_t column() const { return token_offset() - line_start_ + 1; }
  // The bytes of the last number tried up to the next white space, at most
  // max_token_text, as far as they are buffered (of a number too long to
  // keep buffered, its first bytes): the offending text of a failed read.
  std::string_view token_text() const;
  // After a failed read, reads on until token_text() holds `wanted` bytes
  // (at most max_token_text) or reaches white space or the end of the
  // input, waiting at most `wait` in all for bytes that have not come yet;
  // a regular file never makes it wait. It may consume what follows the
  // number: call it only once reading is over.
  void complete_token_text(size_t wanted, std::chrono::milliseconds wait);
  // The errno of the failed read() after read_failed.
  int read_errno() const { return errno_; }
  // Bytes consumed so far.
  int64_t offset() const { return base_ + (pos_ - begin_); }

 private:
  // Offset in the input of the last number tried.
  int64_t token_offset() const {
    return token_ != nullptr ? base_ + (token_ - begin_) : token_offset_;
  }

  // Bytes the padded scan may look at from the start of a number, all of
  // them buffered: more than the longest number it takes and the word it
  // loads past it.
  static constexpr ptrdiff_t padded_window = 64;

  class bounded_source;

  bool read_short_int(int32_t& value);
  static const char* read_padded_int(const char* start, int32_t& value);
  // Where a read out of line ends, null for none (`value` then unset), and
  // the value it read: both come back in registers, so that the caller's
  // value never has its address taken and can stay in one.
  struct padded_read {
    const char* end;
    float value;
  };

  const char* read_padded_float(const char* start, float& value, const char*& digits);
  padded_read read_long_float(const char* start);
  padded_read read_digits_then_x(const char* start);
  scan_result read_bounded_float(float& value);
  int peek();
  bool refill();
  void set_end(const char* end);
  bool wait_for_input(std::chrono::steady_clock::time_point deadline) const;
  void skip_space();
  void begin_token();
  scan_result no_number_or_failure() const;

  int fd_ = -1;
  size_t max_read_ = buffer_size;
  const char* begin_ = nullptr;  // start of the buffered bytes
  const char* pos_ = nullptr;    // next byte to consume
  const char* end_ = nullptr;    // end of the buffered bytes
  // Where the padded scan can no longer start: below it, more than
  // padded_window bytes are buffered. The buffer's start when it never can.
  // Kept with end_ by set_end(), so that a read compares with it alone: a
  // loop reading at a cursor then needs no register for it.
  const char* padded_limit_ = nullptr;
  int64_t base_ = 0;             // offset in the input of begin_
  bool at_eof_ = false;
  int errno_ = 0;
  // A number holds no newline, so these stay those of the last number tried
  // until the next read.
  int64_t line_ = 1;        // line of pos_
  int64_t line_start_ = 0;  // offset of the first byte of that line
  const char* token_ = nullptr;  // start of the last number tried, if buffered
  int64_t token_offset_ = 0;     // its offset, once it is no longer buffered
  // The first bytes of the last number tried, once it is no longer buffered.
  char token_head_[max_token_text] = {};
  size_t token_head_size_ = 0;
  char storage_[buffer_size];
};

// The grammar's source over a buffer that holds at least padded_window
// bytes from `start`, the start of a number: no byte is checked against the
// end of the buffer. It takes at most 19 mantissa digits, 16 hex digits and
// seven exponent digits, and gives up on longer runs, so it never looks
// past start + 48; the bounded scan then takes the number.
class padded_source {
 public:
  explicit padded_source(const char* start) : p_(start) {}
  int peek() const { return static_cast<unsigned char>(*p_); }
  void skip() { ++p_; }
  const char* position() const { return p_; }

  // Decimal digits a word at a time, counting leading zeros among them.
  [[gnu::always_inline]] bool mantissa_digits(plain_float_token& t, bool hex, bool after_dot,
                                              bool& got) {
    if (hex) return hex_digits(t, after_dot, got);
    for (;;) {
      uint64_t word = load_digit_word(p_);
      int n = leading_digits(word);
      if (n == 0) return true;
      if (t.ndigits + n > max_significand_digits) return false;
      t.significand = t.significand * digit_word_pow10[n] + digits_value(word, n);
      t.ndigits += n;
      if (after_dot) t.exponent -= n;
      got = true;
      p_ += n;
      if (n < 8) return true;
    }
  }

  // Most decimal mantissas have a short integer part and a point: then the
  // digits on both sides of it, the point left out, make one word, and the
  // fraction goes on a word at a time. That gives what scan_mantissa gives,
  // which takes the rest.
  [[gnu::always_inline]] bool mantissa(plain_float_token& t, bool hex, bool& got_digit,
                                       bool& got_dot) {
    if (hex) return scan_mantissa(*this, t, hex, got_digit, got_dot);
    uint64_t word = load_digit_word(p_);
    int whole = leading_digits(word);
    if (whole == 8) return scan_mantissa(*this, t, hex, got_digit, got_dot);
    int count = whole;
    if (p_[whole] == '.') {
      word = first_bytes(word, whole) | load_digit_word(p_ + whole + 1) << (8 * whole);
      count = leading_digits(word);
      got_dot = true;
      ++p_;
    }
    if (count > 0) {
      t.significand = digits_value(word, count);
      t.ndigits = count;
      t.exponent = whole - count;
      got_digit = true;
    }
    p_ += count;
    // Eight digits may go on: only a fraction can, its point behind them.
    return count < 8 || mantissa_digits(t, false, true, got_digit);
  }

  // The common token whole, before the grammar: an optional sign, one to
  // seven digits, an optional point and digits, at most 19 digits in all,
  // an optional "e" with an optional sign and one to seven digits, then a
  // byte no higher than a blank. No such byte is part of the grammar, so it
  // ends the token where scan_float would, and what is set here is what
  // scan_float gives for it. Anything else consumes nothing: a mantissa of
  // more than 19 digits is long, for the long scan to take at once, since
  // the grammar would give up on it too, or nearly always (it leaves a
  // leading zero out of its count); digits and then an "x", as every hex
  // token starts, are for the hex routes, the position left past the sign;
  // the rest is other, for the grammar.
  // Digits alone are a whole number, which sets only the sign and the
  // significand: its exponent is zero. This runs for every value; benchmark
  // it.
  enum class short_scan { settled, whole_number, other, long_mantissa, digits_then_x };
  [[gnu::always_inline]] short_scan short_decimal(plain_float_token& t) {
    const char* p = p_;
    bool negative = *p == '-';
    // By a table, not two tests: the grammar's own test of the sign is then
    // not taken for the same value, which the loop would keep on the stack
    // for it on every read.
    p += sign_length[static_cast<unsigned char>(*p)];
    uint64_t significand;
    int count;
    int64_t exponent;
    // A digit and then a point, both bytes in one test: less '0' and '.'
    // they make a 16-bit number below 10, the digit's value, and no other
    // pair does (a byte below '0' borrows and leaves at least 0xd0).
    uint16_t pair;
    std::memcpy(&pair, p, sizeof pair);
    unsigned first = static_cast<uint16_t>(pair - ('.' << 8 | '0'));
    if (first < 10) {
      const char* fraction = p + 2;
      if (!fraction_after_one_digit(p, first, significand, count)) return short_scan::long_mantissa;
      exponent = fraction - p;  // minus the count of digits after the point
    } else if (pair == ('x' << 8 | '0')) {
      // "0x", as "%a" starts every token: it leaves before any decimal
      // work. "0X" and the like leave after the digits before the "X".
      p_ = p;
      return short_scan::digits_then_x;
    } else {
      short_scan whole = whole_digits_first(p, t, negative, significand, count, exponent);
      if (whole != short_scan::settled) return whole;
    }
    if (static_cast<unsigned char>(*p) > ' ' && !short_exponent(p, exponent))
      return short_scan::other;
    t.negative = negative;
    t.significand = significand;
    t.ndigits = count;
    t.exponent = exponent;
    p_ = p;
    return short_scan::settled;
  }

  // Whether the token starts with an optional sign and "0x" or "0X".
  [[gnu::always_inline]] bool hex_prefix() const {
    const char* p = after_sign();
    return p[0] == '0' && lower_letter(static_cast<unsigned char>(p[1])) == 'x';
  }

  // The common hex token whole, before the grammar, after hex_prefix(): an
  // optional sign, "0x" or "0X", then one hex digit, a point and up to 15 hex
  // digits, or one to seven hex digits and no point; then an optional "p" or
  // "P" with an optional sign and one to seven digits. Whatever byte follows,
  // the grammar ends the token there too: it takes nothing after the
  // exponent's digits, and after a mantissa with its point, or one not
  // followed by a point, only a "p". Anything else consumes nothing and is
  // for the grammar. `t` gets the sign and a significand below 2^63 and
  // exponent that round as the token does: the first eight digits, zeros
  // standing for those missing, times two, and one unit more if any digit
  // after them is nonzero, which needs their value to be at least 2^24 (here:
  // a first digit other than zero). Then that and the token lie strictly
  // between the same two multiples of the eighth digit's place, and every
  // float and every point halfway between two lies on such a multiple at that
  // size. This runs for every hex value; benchmark it.
  [[gnu::always_inline]] bool short_hex(plain_float_token& t) {
    const char* p = p_;
    bool negative = *p == '-';
    p += 2 + (negative || *p == '+');
    // A digit, the point and the digits after it make one word, as the
    // decimal digits around a point do in short_decimal.
    bool dot = p[1] == '.';
    uint64_t word = dot ? static_cast<unsigned char>(p[0]) | load_digit_word(p + 2) << 8
                        : load_digit_word(p);
    uint64_t not_hex = classify_hex_bytes(word);
    int n = leading_hex_digits(not_hex);
    if (n == 0 || (!dot && (n == 8 || p[n] == '.'))) return false;
    int64_t exponent = dot ? -28 : 4 * n - 32;
    uint64_t value;
    int more = 0;
    bool sticky = false;
    if (not_hex != 0)
      value = hex_word_value(leading_hex_bytes(word, not_hex));
    else if (!more_hex_digits(p + 9, word, value, more, sticky))
      return false;
    p += n + dot + more;
    if (lower_letter(static_cast<unsigned char>(*p)) == 'p' && !hex_exponent(p, exponent))
      return false;
    t.kind = float_form::hex;
    t.negative = negative;
    t.significand = 2 * value + sticky;
    t.exponent = exponent - 1;
    p_ = p;
    return true;
  }

  // The commonest hex token whole, before short_hex, which takes it too: an
  // optional sign, "0x1." or "0X1.", up to 15 hex digits and an optional
  // exponent as short_hex has it, from the position past the sign, where
  // short_decimal leaves a hex token. The leading one fixes the scale, so the
  // first eight digits are read with no count of them and the rest only
  // need to be digits, and nonzero or not. `t` gets the binary exponent and,
  // as its significand, the 32 bits of fraction after the one, the lowest
  // set also if a digit after the eighth is nonzero: what
  // round_one_point_inline takes; the sign is the caller's. Anything else
  // consumes nothing.
  [[gnu::always_inline]] bool short_hex_one(plain_float_token& t) {
    const char* p = p_;
    if (!starts_hex_one_point(load_digit_word(p))) return false;
    // "%a" writes 13 digits for most doubles, 6 for floats: one run of 16
    // bytes holds them and the letter after.
    hex_run run = scan_hex_run(p + 4);
    if (run.length == 16) return false;
    uint64_t fraction = run.value;
    bool sticky = run.sticky;
    p += 4 + run.length;
    int64_t exponent = 0;
    if (lower_letter(static_cast<unsigned char>(*p)) == 'p' && !signed_hex_exponent(p, exponent))
      return false;
    t.kind = float_form::hex;
    // 32 bits of fraction after the one, the lowest also sticky.
    t.significand = fraction | sticky;
    t.exponent = exponent;
    p_ = p;
    return true;
  }

  // Zero as "%a" and float.hex write it: an optional sign, "0x0p" or
  // "0x0.0p" in either case and an exponent as short_hex has it, which the
  // grammar ends where short_hex does. `t` gets the sign. Anything else
  // consumes nothing.
  [[gnu::always_inline]] bool short_hex_zero(plain_float_token& t) {
    const char* p = after_sign();
    int length = hex_zero_length(load_digit_word(p));
    if (length == 0) return false;
    p += length - 1;
    int64_t exponent = 0;
    if (!hex_exponent(p, exponent)) return false;
    t.negative = *p_ == '-';
    p_ = p;
    return true;
  }

  // At most eight digits, as one word.
  [[gnu::always_inline]] bool exponent_digits(int64_t& value, bool& got) {
    uint64_t word = load_digit_word(p_);
    int n = leading_digits(word);
    if (n == 8) return false;
    if (n > 0) value = static_cast<int64_t>(digits_value(word, n));
    got = n > 0;
    p_ += n;
    return true;
  }

 private:
  // The position after an optional sign, '+' or '-' found as those bytes
  // whose distance from '+' is 0 or 2: a form unlike short_decimal's, which
  // the compiler would otherwise share, holding a register for it on the
  // decimal route.
  [[gnu::always_inline]] const char* after_sign() const {
    return p_ + (((static_cast<unsigned char>(*p_) - '+') & ~2) == 0);
  }

  // short_decimal's mantissa from `p`, past the sign, when it is not one
  // digit and a point: one to seven digits, then a point and digits or not,
  // up to the byte after them. `settled` leaves the exponent and the end to
  // the caller; a whole number is done here.
  [[gnu::always_inline]] short_scan whole_digits_first(const char*& p, plain_float_token& t,
                                                       bool negative, uint64_t& significand,
                                                       int& count, int64_t& exponent) {
    uint64_t word = load_digit_word(p);
    int whole = leading_digits(word);
    if (whole == 0 || whole == 8) return short_scan::other;
    count = whole;
    if (p[whole] == '.') {
      // The digits on both sides of the point make one word: the bytes from
      // the point on are those one further.
      word = skip_byte(word, load_digit_word(p + 1), whole);
      count = leading_digits(word);
      ++p;
    } else if (static_cast<unsigned char>(p[whole]) <= ' ') {
      t.negative = negative;
      t.significand = digits_value(word, whole);
      t.ndigits = whole;
      p_ = p + whole;
      return short_scan::whole_number;
    } else if (lower_letter(static_cast<unsigned char>(p[whole])) == 'x') {
      // A hex token leaves before its "0" is valued.
      p_ = p;
      return short_scan::digits_then_x;
    }
    p += count;
    if (count < 8) {
      significand = digits_value(word, count);
    } else {
      // Eight digits may go on: only a fraction can, its point behind them.
      significand = eight_digits_value(word);
      if (!fraction_words(p, significand, count)) return short_scan::long_mantissa;
    }
    exponent = whole - count;
    return short_scan::settled;
  }

  // A mantissa of one digit, `first`, a point and a fraction, as "%e" and
  // most shortest forms write it, from `p` at the digit up to the byte after
  // them: the fraction's words start right after the point, with no join.
  // Fewer than eight digits after it, or a full word and what fraction_words
  // takes after that, so 19 digits in all at most.
  [[gnu::always_inline]] static bool fraction_after_one_digit(const char*& p, uint64_t first,
                                                              uint64_t& significand, int& count) {
    p += 2;
    uint64_t word = load_digit_word(p);
    if (non_digit_bytes(word) != 0) {
      int n = leading_digits(word);
      significand = append_digits(first, word, n);
      count = 1 + n;
      p += n;
      return true;
    }
    significand = first * digit_word_pow10[8] + eight_digits_value(word);
    count = 9;
    p += 8;
    return fraction_words(p, significand, count);
  }

  // The fraction's digits after the mantissa's first `count` (eight or
  // nine), while the mantissa holds at most 19 digits in all: a full word of
  // them, then at most three or two more, or fewer than eight.
  [[gnu::always_inline]] static bool fraction_words(const char*& p, uint64_t& significand,
                                                    int& count) {
    uint64_t word = load_digit_word(p);
    if (non_digit_bytes(word) == 0) {
      significand = significand * digit_word_pow10[8] + eight_digits_value(word);
      p += 8;
      count += 8;
      // A full word mostly ends the mantissa, as in "%.16e": one byte tells.
      unsigned first = static_cast<unsigned char>(*p) - unsigned{'0'};
      return first >= 10 || last_digits(p, first, significand, count);
    }
    // Eight digits mostly end the mantissa, as in "%.8e"; nine or ten,
    // as "%.9g" and "%.9f" write a value below ten, leave one here, cheaper
    // alone than shifted into a word.
    int n = leading_digits(word);
    if (n == 0) return true;
    if (n == 1) {
      significand = significand * 10 + (static_cast<unsigned char>(*p) - unsigned{'0'});
      count += 1;
      p += 1;
      return true;
    }
    significand = append_digits(significand, word, n);
    count += n;
    p += n;
    return true;
  }

  // The digits at `p`, the first of them `first`, after the mantissa's
  // first `count` (16 or 17), while it holds at most 19 digits in all: at
  // most three, byte by byte.
  [[gnu::always_inline]] static bool last_digits(const char*& p, unsigned first,
                                                 uint64_t& significand, int& count) {
    unsigned second = static_cast<unsigned char>(p[1]) - unsigned{'0'};
    if (second >= 10) {
      significand = significand * 10 + first;
      count += 1;
      p += 1;
      return true;
    }
    unsigned third = static_cast<unsigned char>(p[2]) - unsigned{'0'};
    if (third >= 10) {
      significand = significand * 100 + first * 10 + second;
      count += 2;
      p += 2;
      return count <= max_significand_digits;
    }
    if (count + 3 > max_significand_digits || static_cast<unsigned char>(p[3]) - unsigned{'0'} < 10)
      return false;
    significand = significand * 1000 + first * 100 + second * 10 + third;
    count += 3;
    p += 3;
    return true;
  }

  // The rest of short_decimal's token, from a byte above a blank at `p`: an
  // "e", a sign and one to seven digits, added to `exponent`, then a byte no
  // higher than a blank. It looks at most ten bytes past `p`. The long scan
  // ends its tokens with it too.
 public:
  [[gnu::always_inline]] static bool short_exponent(const char*& p, int64_t& exponent) {
    if (lower_letter(static_cast<unsigned char>(*p)) != 'e') return false;
    const char* q = p + 1;
    bool negative = *q == '-';
    q += negative || *q == '+';
    // Mostly two digits or one, byte by byte; longer runs as a word.
    unsigned first = static_cast<unsigned char>(q[0]) - '0';
    unsigned second = static_cast<unsigned char>(q[1]) - '0';
    if (first >= 10) return false;
    int64_t written = first;
    if (second < 10 && static_cast<unsigned char>(q[2]) <= ' ') {
      written = first * 10 + second;
      p = q + 2;
    } else if (second >= 10) {
      if (static_cast<unsigned char>(q[1]) > ' ') return false;
      p = q + 1;
    } else {
      uint64_t word = load_digit_word(q);
      int n = leading_digits(word);
      if (n == 8 || static_cast<unsigned char>(q[n]) > ' ') return false;
      written = static_cast<int64_t>(digits_value(word, n));
      p = q + n;
    }
    exponent += negative ? -written : written;
    return true;
  }

 private:
  // Hex digits a word at a time, counting leading zeros among them.
  [[gnu::always_inline]] bool hex_digits(plain_float_token& t, bool after_dot, bool& got) {
    for (;;) {
      uint64_t word = load_digit_word(p_);
      uint64_t not_hex = classify_hex_bytes(word);
      int n = leading_hex_digits(not_hex);
      if (n == 0) return true;
      if (t.ndigits + n > max_hex_significand_digits) return false;
      t.significand = t.significand << (4 * n) | hex_digits_value(word, not_hex, n);
      t.ndigits += n;
      if (after_dot) t.exponent -= 4 * n;
      got = true;
      p_ += n;
      if (n < 8) return true;
    }
  }

  // short_hex's eight digits in `word`, a point among them, and the digits
  // of the fraction after them, in the word at `next`. Those, as in a
  // double's fraction, count only as nonzero or not: `sticky`, which needs
  // `value` to be at least 2^24; a first digit of zero is left to the
  // grammar. At most seven of them, `more`.
  [[gnu::always_inline]] static bool more_hex_digits(const char* next, uint64_t word,
                                                     uint64_t& value, int& more, bool& sticky) {
    value = hex_word_value(word);
    uint64_t after = load_digit_word(next);
    more = leading_hex_digits(classify_hex_bytes(after));
    if (more == 8 || value < (uint64_t{1} << 28)) return false;
    sticky = any_nonzero_hex(first_bytes(after, more));
    return true;
  }

  // The exponent of short_hex_one, its letter at `p`, into `exponent`, zero
  // before, as hex_exponent takes it. "%a" writes a sign and mostly one or
  // two digits: those are taken here, byte by byte; the rest goes to
  // hex_exponent.
  [[gnu::always_inline]] static bool signed_hex_exponent(const char*& p, int64_t& exponent) {
    unsigned sign = static_cast<unsigned char>(p[1]);
    unsigned first = static_cast<unsigned char>(p[2]) - unsigned{'0'};
    if (((sign - '+') & ~2u) != 0 || first >= 10) return hex_exponent(p, exponent);
    unsigned second = static_cast<unsigned char>(p[3]) - unsigned{'0'};
    if (second >= 10) {
      exponent = sign == '-' ? -int64_t{first} : first;
      p += 3;
      return true;
    }
    unsigned third = static_cast<unsigned char>(p[4]) - unsigned{'0'};
    if (third < 10) return hex_exponent(p, exponent);
    int64_t written = first * 10 + second;
    exponent = sign == '-' ? -written : written;
    p += 4;
    return true;
  }

  // The exponent of short_hex, its letter at `p`: a sign and one to seven
  // digits, added to `exponent` with a magnitude of at most 990. Mostly one
  // or two digits, byte by byte; longer runs as a word.
  [[gnu::always_inline]] static bool hex_exponent(const char*& p, int64_t& exponent) {
    const char* q = p + 1;
    bool negative = *q == '-';
    q += negative || *q == '+';
    unsigned digits[3];
    for (int i = 0; i < 3; ++i) digits[i] = static_cast<unsigned char>(q[i]) - '0';
    if (digits[0] >= 10) return false;
    int64_t written = digits[0];
    int n = 1;
    if (digits[1] < 10) {
      written = written * 10 + digits[1];
      n = 2;
      if (digits[2] < 10) {
        uint64_t word = load_digit_word(q);
        n = leading_digits(word);
        if (n == 8) return false;
        // Past 990 either way every float is infinity or zero: that keeps
        // short_hex's binary exponent within round_binary_inline's range.
        written = std::min<int64_t>(static_cast<int64_t>(digits_value(word, n)), 990);
      }
    }
    exponent += negative ? -written : written;
    p = q + n;
    return true;
  }

  const char* p_;
};

// A number at `start` whose bytes are all buffered, scanned and converted
// without a bound check per byte. Returns where it ends, or null for what
// it leaves to the bounded scan. It touches none of the reader's state:
// its callers keep the position where they like.
[[gnu::always_inline]] inline const char* number_reader::read_padded_float(const char* start,
                                                                          float& value,
                                                                          const char*& digits) {
  padded_source in(start);
  plain_float_token t;
  padded_source::short_scan quick = in.short_decimal(t);
  digits = nullptr;
  if (quick == padded_source::short_scan::whole_number) {
    // At most seven digits: below 2^24, so the float holds it exactly.
    float f = static_cast<float>(static_cast<int32_t>(t.significand));
    value = t.negative ? -f : f;
    const char* first = in.position() - t.ndigits;
    if (*first != '0' || t.ndigits == 1) digits = first;
    return in.position();
  }
  if (quick == padded_source::short_scan::settled) {
    value = convert_decimal(t.negative, t.significand, t.exponent, nullptr);
    return in.position();
  }
  // Near the end of the buffer the long scan leaves it to the bounded one.
  if (quick == padded_source::short_scan::long_mantissa) {
    padded_read r = read_long_float(start);
    if (r.end != nullptr) value = r.value;
    return r.end;
  }
  // Every hex token is digits, then "x", to short_decimal.
  if (quick == padded_source::short_scan::digits_then_x) {
    // The sign from the byte short_decimal has tested already.
    if (in.short_hex_one(t)) {
      float f = round_one_point_inline(t.significand, t.exponent);
      value = *start == '-' ? -f : f;
      return in.position();
    }
    padded_read r = read_digits_then_x(start);
    if (r.end != nullptr) value = r.value;
    return r.end;
  }
  if (scan_float(in, t) != grammar_end::number) return nullptr;
  value = convert_plain(t.kind, t.negative, t.significand, t.exponent);
  return in.position();
}

// read_padded_float for a token of digits and then "x" that short_hex_one
// does not take: short_hex_zero, short_hex, or else the grammar. Out of
// line, so that the decimal route keeps its registers, and the hex route
// its own.
[[gnu::noinline]] inline number_reader::padded_read number_reader::read_digits_then_x(
    const char* start) {
  padded_source in(start);
  plain_float_token t;
  float value;
  if (in.short_hex_zero(t)) {
    value = t.negative ? -0.0f : 0.0f;
  } else if (in.hex_prefix() && in.short_hex(t)) {
    float f = round_binary_inline(t.significand, t.exponent);
    value = t.negative ? -f : f;
  } else if (scan_float(in, t) == grammar_end::number) {
    value = convert_plain(t.kind, t.negative, t.significand, t.exponent);
  } else {
    return {nullptr, 0};
  }
  return {in.position(), value};
}

[[gnu::always_inline]] inline scan_result number_reader::read_float(float& value) {
  if (pos_ < padded_limit_) {
    // Values are mostly apart by one blank. Any other white space here is no
    // number to the padded scan, and the bounded one skips it, the blank too:
    // it starts from pos_, which only a settled read moves.
    const char* start = pos_ + (*pos_ == ' ');
    token_ = start;
    const char* digits;
    if (const char* end = read_padded_float(start, value, digits)) {
      pos_ = end;
      return scan_result::ok;
    }
  }
  return read_bounded_float(value);
}

// The padded scan stores no token_ here. Only refill(), token_text(),
// column() and complete_token_text() read it; every refill comes after
// skip_space(), which clears it, and read_bounded_float() sets it to the
// start of the number it tries; a failure is only ever reported by that
// scan. So a failed read sets it as read_float() would, and a stale one
// still points into the buffered bytes, which only a refill replaces.
[[gnu::always_inline]] inline scan_result number_reader::read_float_at(const char*& p,
                                                                      float& value,
                                                                      const char*& digits) {
  digits = nullptr;
  if (p < padded_limit_) {
    // The padded scan starts past one blank, as in read_float().
    if (const char* end = read_padded_float(p + (*p == ' '), value, digits)) {
      p = end;
      return scan_result::ok;
    }
  }
  commit(p);
  // Into a float of its own, as read_padded_float's calls out of line.
  float slow;
  scan_result r = read_bounded_float(slow);
  if (r == scan_result::ok) value = slow;
  p = cursor();
  return r;
}

// The common integer at `start`, where padded_window bytes are buffered: an
// optional sign and one to seven digits, then white space. Returns where it
// ends, or null for what read_short_int and the bounded scan take.
[[gnu::always_inline]] inline const char* number_reader::read_padded_int(const char* start,
                                                                        int32_t& value) {
  bool negative = *start == '-';
  const char* p = start + (negative || *start == '+');
  uint64_t word = load_digit_word(p);
  int n = leading_digits(word);
  if (n == 0 || n == 8 || !is_c_space(p[n])) return nullptr;
  // Below 10^7: no sign and magnitude overflows.
  auto magnitude = static_cast<int32_t>(digits_value(word, n));
  value = negative ? -magnitude : magnitude;
  return p + n;
}

// Mostly the label of a line, after the line break that ends the one
// before: that break is counted here as skip_space() counts it. token_ is
// left as read_float_at() leaves it, and for the same reasons.
[[gnu::always_inline]] inline scan_result number_reader::read_int_at(const char*& p,
                                                                    int32_t& value) {
  if (p < padded_limit_ && *p == '\n') {
    if (const char* end = read_padded_int(p + 1, value)) {
      ++line_;
      line_start_ = base_ + (p + 1 - begin_);
      p = end;
      return scan_result::ok;
    }
  }
  commit(p);
  scan_result r = read_int(value);
  p = cursor();
  return r;
}

#endif  // DENSESCALE_NUMBER_IO_NUMBER_READER_H_
