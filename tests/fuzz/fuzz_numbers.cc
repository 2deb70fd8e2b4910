// Fuzzes the number layer against the C library. The bytes before the first
// NUL are read number after number, alternately as a real ("%f") and as an
// integer ("%d"), by number_reader from memory, by a second number_reader
// that gets the same bytes through read() a few at a time, and by sscanf.
//
// Where sscanf converts, the readers must give the same value bits and
// consume the same bytes ("%d" is checked against "%lld": equal within the
// 32-bit range, out_of_range outside it). Where sscanf finds no number the
// readers must say no_number, and end_of_file where it returns EOF; both
// then go on after the offending text. The line and column of every try
// must be where its number starts.
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "../test_support.h"
#include "data/failure_message.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "number_io/number_reader.h"
#include "scratch_file.h"

namespace densescale {

namespace {

// Line and column of offset `at` of `text`, counted from `base` as a reader
// started there counts them. Moves forward only.
class position_counter {
 public:
  position_counter(std::string_view text, size_t base)
      : text_(text), scanned_(base), line_start_(base) {}
  void advance_to(size_t at) {
    for (; scanned_ < at; ++scanned_) {
      if (text_[scanned_] == '\n') {
        ++line_;
        line_start_ = scanned_ + 1;
      }
    }
  }
  int64_t line() const { return line_; }
  int64_t column() const { return static_cast<int64_t>(scanned_ - line_start_) + 1; }

 private:
  std::string_view text_;
  size_t scanned_;
  int64_t line_ = 1;
  size_t line_start_;
};

// What one try gave: sscanf's return and the bytes it consumed, and the
// reader's result.
struct one_try {
  int converted = 0;
  int consumed = -1;
  scan_result r = scan_result::no_number;
};

// sscanf's "%f" at `p` against a read of each reader there: the results,
// and for a number the value bits, agree. `about` names the case.
template <class About>
one_try try_float(const char* p, number_reader& whole, number_reader& chunked, const About& about) {
  one_try t;
  float libc = 0, ours = 0, ours_chunked = 0;
  t.converted = std::sscanf(p, "%f%n", &libc, &t.consumed);
  t.r = whole.read_float(ours);
  scan_result r_chunked = chunked.read_float(ours_chunked);
  FUZZ_CHECK(r_chunked == t.r, about() << t.r << " from memory, " << r_chunked << " in chunks");
  if (t.converted == 1) {
    FUZZ_CHECK(t.r == scan_result::ok, about() << t.r);
    FUZZ_CHECK(equal_up_to_nan_payload(ours, libc),
               about() << std::hexfloat << ours << " not " << libc);
  }
  if (t.r == scan_result::ok)
    FUZZ_CHECK(std::bit_cast<uint32_t>(ours_chunked) == std::bit_cast<uint32_t>(ours),
               about() << std::hexfloat << ours_chunked << " in chunks, " << ours);
  return t;
}

// sscanf's "%lld" at `p` against a "%d" read of each reader there: equal
// within the 32-bit range, out_of_range outside it.
template <class About>
one_try try_int(const char* p, number_reader& whole, number_reader& chunked, const About& about) {
  one_try t;
  long long libc = 0;
  int32_t ours = 0, ours_chunked = 0;
  t.converted = std::sscanf(p, "%lld%n", &libc, &t.consumed);
  t.r = whole.read_int(ours);
  scan_result r_chunked = chunked.read_int(ours_chunked);
  FUZZ_CHECK(r_chunked == t.r, about() << t.r << " from memory, " << r_chunked << " in chunks");
  if (t.converted == 1) {
    bool fits = libc >= INT32_MIN && libc <= INT32_MAX;
    FUZZ_CHECK(t.r == (fits ? scan_result::ok : scan_result::out_of_range),
               about() << t.r << " for " << libc);
    if (fits) FUZZ_CHECK(ours == libc, about() << ours << " not " << libc);
  }
  if (t.r == scan_result::ok)
    FUZZ_CHECK(ours_chunked == ours, about() << ours_chunked << " in chunks, " << ours);
  return t;
}

// Both readers stand where `where` stands, at the same offset.
template <class About>
void check_positions(const number_reader& whole, const number_reader& chunked,
                     const position_counter& where, const About& about) {
  FUZZ_CHECK(whole.line() == where.line() && whole.column() == where.column(),
             about() << "at " << whole.line() << ":" << whole.column() << ", not " << where.line()
                     << ":" << where.column());
  FUZZ_CHECK(chunked.line() == whole.line() && chunked.column() == whole.column(),
             about() << "at " << chunked.line() << ":" << chunked.column() << " in chunks");
  FUZZ_CHECK(chunked.offset() == whole.offset(),
             about() << "consumed " << chunked.offset() << " in chunks, " << whole.offset());
}

}  // namespace

int fuzz_numbers_input(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, strnlen(bytes, size));  // sscanf needs the NUL
  static scratch_file* file = new scratch_file("numbers");
  file->fill(text);
  const size_t chunk = 1 + size % 7;
  size_t pos = 0;  // bytes that sscanf has consumed
  bool want_float = true;
  for (;;) {
    // Both readers start afresh at `pos`, after the text of a failed read.
    const size_t base = pos;
    number_reader whole(std::string_view(text).substr(base));
    FUZZ_CHECK(lseek(file->fd(), static_cast<off_t>(base), SEEK_SET) == static_cast<off_t>(base),
               std::strerror(errno));
    number_reader chunked(file->fd(), chunk);
    position_counter where(text, base);
    for (;; want_float = !want_float) {
      const char* p = text.c_str() + pos;
      const size_t token = skip_c_space(text, pos);
      where.advance_to(token);
      // Names the case in a failure.
      auto about = [&] {
        std::ostringstream text_about;
        text_about << (want_float ? "%f" : "%d") << " at offset " << pos << " (reader from " << base
                   << ", chunks of " << chunk << ") before "
                   << quote_text(std::string_view(text).substr(token)).view() << ": ";
        return text_about.str();
      };
      const one_try t =
          want_float ? try_float(p, whole, chunked, about) : try_int(p, whole, chunked, about);
      check_positions(whole, chunked, where, about);
      if (t.converted == 1) {
        FUZZ_CHECK(
            t.consumed >= 0 && whole.offset() == static_cast<int64_t>(pos - base) + t.consumed,
            about() << "consumed " << whole.offset() - static_cast<int64_t>(pos - base)
                    << " bytes, not " << t.consumed);
        pos += static_cast<size_t>(t.consumed);
        continue;
      }
      if (t.converted == EOF) {
        FUZZ_CHECK(t.r == scan_result::end_of_file, about() << t.r << " at EOF");
        FUZZ_CHECK(token == text.size(), about() << "EOF before the end");
        return 0;
      }
      FUZZ_CHECK(t.converted == 0, about() << "sscanf returned " << t.converted);
      FUZZ_CHECK(t.r == scan_result::no_number, about() << t.r << ", no number");
      // Go on after the offending text, as a reader cannot.
      pos = end_of_token(text, token + 1);
      want_float = !want_float;
      break;
    }
  }
}

}  // namespace densescale

using namespace densescale;

#ifndef DENSESCALE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_numbers_input(data, size);
}
#endif
