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
//
// Words used throughout the number layer:
// - padded: a scan with at least padded_window bytes buffered past the
//   number's start (padded_source.h), so that it checks no byte against the
//   end; the bounded scan checks every one.
// - settled: a shortcut has taken the whole token and set what the grammar
//   would set (short_scan::settled); a shortcut that does not settle a token
//   consumes nothing and names the route it is for.
// - usual route: the inline route that takes the common values, beside an
//   exact route out of line that takes every value; the readers' and the
//   writers' loops try the usual route first and check their room once a
//   line.
// - after_minus: a writer that works at an `out` holding a '-' already,
//   which a positive value's first digit overwrites (number_writer.h).
// - facts: what the shortcuts rely on in the grammars, each cited by its
//   number. Those of "%f" are numbered from 1, at the head of
//   float_grammar.h (1 to 9) and on at the head of float_convert.h (10 to
//   12), cited as "fact N"; those of "%d" are numbered from 1 again, at the
//   head of int_grammar.h, and cited as "fact N of the grammar of %d".
//
// The reader's routes, in the order a read tries them. Each route either
// takes the number, consuming what fscanf consumes and giving its value, or
// consumes nothing and hands it on:
//
//   "%f", read_float() and read_float_at():
//   1. The padded scan, read_padded_float, where more than padded_window
//      bytes are buffered past the position (it lies below padded_limit_),
//      from past one blank: no byte is checked against the end.
//      a. short_decimal (decimal_shortcuts.h), for every value: a decimal
//         token of at most 19 digits goes straight to the ladder,
//         convert_decimal (float_convert.h); a whole number of at most
//         seven digits is converted as an integer.
//      b. Where short_decimal finds more than 19 digits: scan_long_decimal
//         (long_decimal_scan.h), out of line, which checks the end once a
//         word and gives up within 32 bytes of it.
//      c. Where it finds digits and then an "x": short_hex_one
//         (hex_shortcuts.h), then, out of line, the grammar as in d.
//      d. Anything else, and the hex tokens c does not take: the grammar,
//         scan_float (float_grammar.h), over padded_source (padded_source.h),
//         which gives up on runs longer than it takes (20 digits, 17 hex
//         digits, 8 exponent digits).
//      A route that gives up, and a token that is no number, go to 2.
//   2. The bounded scan, read_bounded_float, out of line: white space
//      skipped, then the grammar over the reader itself, every byte checked
//      against the end, refilling the buffer. It never gives up, and it
//      alone reports what is no number, the end of the input and a failed
//      read(). It takes every read at or past padded_limit_, white space
//      other than one blank before the number, and whatever 1 hands on.
//
//   "%d", read_int() and read_int_at() (its grammar: int_grammar.h):
//   1. read_int_at() alone, at a line break with the padded window past
//      it: read_padded_int (int_shortcut.h).
//   2. read_int(): white space skipped, then read_short_int, on the
//      buffered bytes, checked against their end.
//   3. read_int()'s own scan of the grammar, through refills. It alone
//      reports failures.
#ifndef DENSESCALE_NUMBER_IO_NUMBER_READER_H_
#define DENSESCALE_NUMBER_IO_NUMBER_READER_H_

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "number_io/char_classes.h"
#include "number_io/contract.h"
#include "number_io/decimal_shortcuts.h"
#include "number_io/float_convert.h"
#include "number_io/float_grammar.h"
#include "number_io/float_token.h"
#include "number_io/hex_rounding.h"
#include "number_io/hex_shortcuts.h"
#include "number_io/int_shortcut.h"
#include "number_io/padded_source.h"

namespace densescale {

// How one read of a number ended.
enum class scan_result {
  ok,            // the value is set
  end_of_file,   // only white space was left
  no_number,     // the text at the position does not start a number
  out_of_range,  // an integer outside the signed 32-bit range
  read_failed,   // read() failed; see read_errno()
};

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

  // Reading a run of numbers at a cursor: where read_float() loads and
  // stores the reader's position for every value, a loop that reads many
  // takes the cursor() once, reads at it, and hands the position back with
  // commit() before any other call on the reader, taking it again after:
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
  // digits up to `p` and point_zeros (fixed_precision.h). Otherwise `digits`
  // is null. Inline: it runs for every value of a run.
  scan_result read_float_at(const char*& p, float& value, const char*& digits);
  // Reads an integer at the cursor `p` as read_int() does, in the same way.
  // Inline: it runs for every line of a run.
  scan_result read_int_at(const char*& p, int32_t& value);

  // The padded scan (route 1 above) of the number at `start`, which has at
  // least padded_window buffered bytes from it on: read_float_at()'s first
  // try, and `digits` as it sets it. Returns where the number ends, `value`
  // set, or null for what it leaves to the bounded scan. It touches none of
  // the reader's state: its callers keep the position where they like.
  const char* read_padded_float(const char* start, float& value, const char*& digits);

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

  class bounded_source;

  bool read_short_int(int32_t& value);
  // Where a read out of line ends, null for none (`value` then unset), and
  // the value it read.
  struct padded_read {
    const char* end;
    float value;
  };

  padded_read read_long_float(const char* start);
  padded_read read_padded_grammar(const char* start);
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
  // Kept with end_ by set_end(), so that a read compares with it alone.
  const char* padded_limit_ = nullptr;
  int64_t base_ = 0;  // offset in the input of begin_
  bool at_eof_ = false;
  int errno_ = 0;
  // A number holds no newline, so these stay those of the last number tried
  // until the next read.
  int64_t line_ = 1;             // line of pos_
  int64_t line_start_ = 0;       // offset of the first byte of that line
  const char* token_ = nullptr;  // start of the last number tried, if buffered
  int64_t token_offset_ = 0;     // its offset, once it is no longer buffered
  // The first bytes of the last number tried, once it is no longer buffered.
  char token_head_[max_token_text] = {};
  size_t token_head_size_ = 0;
  char storage_[buffer_size];
};

// The routes 1a to 1d, in that order.
[[gnu::always_inline]] inline const char* number_reader::read_padded_float(const char* start,
                                                                           float& value,
                                                                           const char*& digits) {
  DENSESCALE_ASSERT(end_ - start >= padded_window);
  const char* p = start;
  plain_float_token t;
  short_scan quick = short_decimal(p, t);
  digits = nullptr;
  if (quick == short_scan::whole_number) {
    // At most seven digits: below 2^24, so the float holds it exactly.
    float f = static_cast<float>(static_cast<int32_t>(t.significand));
    value = t.negative ? -f : f;
    const char* first = p - t.ndigits;
    if (*first != '0' || t.ndigits == 1) digits = first;
    return p;
  }
  if (quick == short_scan::settled) {
    value = convert_decimal(t.negative, t.significand, t.exponent, nullptr);
    return p;
  }
  // Near the end of the buffer the long scan leaves it to the bounded one.
  if (quick == short_scan::long_mantissa) {
    padded_read r = read_long_float(start);
    if (r.end != nullptr) value = r.value;
    return r.end;
  }
  // Every hex token is digits, then "x", to short_decimal.
  if (quick == short_scan::digits_then_x) {
    // The sign from the byte short_decimal has tested already.
    if (short_hex_one(p, t)) {
      float f = round_one_point_inline(t.significand, t.exponent);
      value = *start == '-' ? -f : f;
      return p;
    }
    padded_read r = read_padded_grammar(start);
    if (r.end != nullptr) value = r.value;
    return r.end;
  }
  padded_source in(start);
  if (scan_float(in, t) != grammar_end::number) return nullptr;
  value = convert_plain(t.kind, t.negative, t.significand, t.exponent);
  return in.position();
}

// Route 1d for a token of digits and then "x" that short_hex_one does not
// take: the grammar over padded_source, out of line.
[[gnu::noinline]] inline number_reader::padded_read number_reader::read_padded_grammar(
    const char* start) {
  padded_source in(start);
  plain_float_token t;
  if (scan_float(in, t) != grammar_end::number) return {nullptr, 0};
  return {in.position(), convert_plain(t.kind, t.negative, t.significand, t.exponent)};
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
[[gnu::always_inline]] inline scan_result number_reader::read_float_at(const char*& p, float& value,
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
  float slow;
  scan_result r = read_bounded_float(slow);
  if (r == scan_result::ok) value = slow;
  p = cursor();
  return r;
}

// Mostly the label of a line, after the line break that ends the one
// before: that break is counted here as skip_space() counts it. token_ is
// left as read_float_at() leaves it, and for the same reasons. Through
// read_int() alone, bench/compare.sh's integers ran 1.3% more instructions.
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

}  // namespace densescale

#endif  // DENSESCALE_NUMBER_IO_NUMBER_READER_H_
