#include "data/dense_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "data/failure_message.h"
#include "data/feature_bounds.h"
#include "number_io/char_classes.h"
#include "number_io/number_reader.h"

namespace densescale {

namespace {

// The file is read in blocks of this size: the longest word it takes.
constexpr size_t block_size = size_t{1} << 20;

// The block and the reader of its words, in static storage, as the tables
// of a densescale run are: a few hundred KB that need no stack.
char block[block_size];
std::optional<number_reader> words;

// Where a word of `text` from `p` on ends: at white space or `end`.
const char* word_end(const char* p, const char* end) {
  while (p < end && !is_c_space(*p)) ++p;
  return p;
}

// The checks of one file's lines, word by word, as its blocks come.
class line_checker {
 public:
  line_checker(dense_shape& shape, feature_bounds* bounds) : shape_(shape), bounds_(bounds) {}

  // Takes the words of [begin, end), which starts `base` bytes into the
  // file and ends with white space or at the end of the file.
  read_error take(const char* begin, const char* end, int64_t base);
  // Ends the file, `size` bytes long.
  read_error finish(int64_t size);
  // The error for a word at `offset` longer than a block.
  read_error too_long(int64_t offset) const {
    return {compose("expected ", what(), ", found a word of more than ",
                    static_cast<int64_t>(block_size), " bytes"),
            line_, column(offset)};
  }

 private:
  int64_t column(int64_t offset) const { return offset - line_start_ + 1; }
  // The number of the sample on the current line, from 1.
  int64_t sample() const { return shape_.nsamples + 1; }
  // What the next word is, for a message.
  message_text what() const {
    if (words_ == 0) return compose("the label of sample ", sample(), " (an integer)");
    return compose("the value of feature ", words_ - 1, " of sample ", sample(),
                   " (a finite number)");
  }
  // The word at `p`, before `end`.
  static std::string_view word_at(const char* p, const char* end) {
    return {p, static_cast<size_t>(word_end(p, end) - p)};
  }
  // The error for the word at `p`, `offset` bytes into the file, where what() was expected.
  read_error found_error(const char* p, const char* end, int64_t offset) const {
    return {compose("expected ", what(), ", found ", found_text(word_at(p, end))), line_,
            column(offset)};
  }
  read_error take_label(const char* p, const char* end, const char*& next, int64_t offset);
  read_error take_value(const char* p, const char* end, const char*& next, int64_t offset);
  // Takes the values of the current line from `p` on while each is one
  // blank past the last and reads whole and finite, past the first sample;
  // returns where it stopped, what it leaves to the word-by-word checks.
  const char* take_values(const char* p, const char* begin, const char* end, int64_t base);
  read_error end_line();
  read_error count_error(int64_t nvalues, int64_t line, int64_t column) const {
    return {compose("expected ", shape_.nvalues, " values in sample ", sample(),
                    ", as in the first sample",
                    shape_.from_training_file ? " of the training file" : "", ", found ", nvalues),
            line, column};
  }

  dense_shape& shape_;
  feature_bounds* bounds_;
  int64_t line_ = 1;
  int64_t line_start_ = 0;      // offset of the current line's first byte
  int64_t words_ = 0;           // words so far on the current line
  int64_t last_word_end_ = 0;   // offset just past the last word
  int64_t surplus_column_ = 0;  // of the first value past nvalues on this line, or 0
};

read_error line_checker::take_label(const char* p, const char* end, const char*& next,
                                    int64_t offset) {
  number_reader& in = *words;
  in.commit(p);
  int32_t label;
  const scan_result r = in.read_int(label);
  next = in.cursor();
  if (r == scan_result::ok && (next == end || is_c_space(*next))) return {};
  if (r == scan_result::out_of_range)
    return {
        out_of_range_text(compose("the label of sample ", sample()), quote_text(word_at(p, end))),
        line_, column(offset)};
  return found_error(p, end, offset);
}

read_error line_checker::take_value(const char* p, const char* end, const char*& next,
                                    int64_t offset) {
  number_reader& in = *words;
  in.commit(p);
  float value;
  const scan_result r = in.read_float(value);
  next = in.cursor();
  if (r == scan_result::ok && (next == end || is_c_space(*next)) && std::isfinite(value)) {
    if (bounds_ == nullptr) return {};
    if (shape_.nsamples == 0)
      bounds_->start(value);
    else
      bounds_->take(words_ - 1, value);
    return {};
  }
  return found_error(p, end, offset);
}

const char* line_checker::take_values(const char* p, const char* begin, const char* end,
                                      int64_t base) {
  number_reader& in = *words;
  const int64_t n = shape_.nvalues;
  const bool first = shape_.nsamples == 0;
  if (bounds_ != nullptr && first) return p;
  float* low = bounds_ != nullptr ? bounds_->low() : nullptr;
  float* high = bounds_ != nullptr ? bounds_->high() : nullptr;
  int64_t j = words_ - 1;
  const char* digits;
  while (j < n && end - p > 1 && p[0] == ' ' && !is_c_space(p[1])) {
    const char* q = p;
    float v;
    if (in.read_float_at(q, v, digits) != scan_result::ok) break;
    if ((q < end && !is_c_space(*q)) || !std::isfinite(v)) break;
    if (low != nullptr) {
      if (v < low[j]) low[j] = v;
      if (v > high[j]) high[j] = v;
    }
    ++j;
    p = q;
  }
  words_ = j + 1;
  last_word_end_ = base + (p - begin);
  return p;
}

read_error line_checker::end_line() {
  if (words_ == 0) return {};
  const int64_t nvalues = words_ - 1;
  if (shape_.nvalues < 0) {
    shape_.nvalues = nvalues;
  } else if (nvalues > shape_.nvalues) {
    return count_error(nvalues, line_, surplus_column_);
  } else if (nvalues < shape_.nvalues) {
    return count_error(nvalues, line_, column(last_word_end_));
  }
  ++shape_.nsamples;
  words_ = 0;
  surplus_column_ = 0;
  return {};
}

read_error line_checker::take(const char* begin, const char* end, int64_t base) {
  words.emplace(std::string_view(begin, static_cast<size_t>(end - begin)));
  for (const char* p = begin;;) {
    for (; p < end && is_c_space(*p); ++p) {
      if (*p != '\n') continue;
      if (read_error e = end_line()) return e;
      ++line_;
      line_start_ = base + (p + 1 - begin);
    }
    if (p == end) return {};
    const int64_t offset = base + (p - begin);
    const char* next;
    if (words_ == 0) {
      if (read_error e = take_label(p, end, next, offset)) return e;
    } else if (shape_.nvalues < 0 || words_ - 1 < shape_.nvalues) {
      if (read_error e = take_value(p, end, next, offset)) return e;
    } else {
      // Past the count: counted to the end of the line, for the message.
      if (surplus_column_ == 0) surplus_column_ = column(offset);
      next = word_end(p, end);
    }
    ++words_;
    last_word_end_ = base + (next - begin);
    p = next;
    if (shape_.nvalues >= 0 && words_ - 1 < shape_.nvalues) p = take_values(p, begin, end, base);
  }
}

read_error line_checker::finish(int64_t size) {
  if (read_error e = end_line()) return e;
  if (shape_.nvalues < 0)
    return {compose("expected ", what(), ", found end of file"), line_, column(size)};
  return {};
}

}  // namespace

read_error read_dense_lines(int fd, dense_shape& shape, feature_bounds* bounds) {
  line_checker checker(shape, bounds);
  size_t kept = 0;   // bytes of a word cut by the block's end, moved to its start
  int64_t base = 0;  // offset of the block's first byte
  for (;;) {
    ssize_t n;
    do {
      n = ::read(fd, block + kept, block_size - kept);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return {std::strerror(errno)};
    const size_t held = kept + static_cast<size_t>(n);
    // Up to the last white space, so that no word is cut; all at the end.
    size_t whole = held;
    if (n > 0)
      while (whole > 0 && !is_c_space(block[whole - 1])) --whole;
    if (whole == 0 && held == block_size) return checker.too_long(base);
    if (read_error e = checker.take(block, block + whole, base)) return e;
    if (n == 0) return checker.finish(base + static_cast<int64_t>(held));
    std::memmove(block, block + whole, held - whole);
    base += static_cast<int64_t>(whole);
    kept = held - whole;
  }
}

}  // namespace densescale
