// What several test suites, the fuzz targets and the sweep over every float
// need alike: anonymous files in memory and an echo captured in one, printf
// into a string, bytes
// escaped for a failure message, the C library's white space, a compare of
// values that lets a NaN's payload be, names for a scan's result and a
// reader's failure, the reader held to strtof on one text, the scaling rule
// of the plain C run as the reference the tool is checked against, and the
// echo and output file that printf writes for what a run read. Free of
// GoogleTest, so that the fuzz targets and the sweep can use it.
#ifndef DENSESCALE_TESTS_TEST_SUPPORT_H_
#define DENSESCALE_TESTS_TEST_SUPPORT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "data/feature_tables.h"
#include "data/read_error.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"

namespace densescale {

// Everything in the file open on `fd`, read from its start wherever its
// offset is; what could be read if a read fails.
inline std::string read_whole(int fd) {
  std::string text;
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// An anonymous file in memory: the input of a reader that goes through
// read(), the sink of an output stream whose bytes are checked, or text
// written with fprintf through stream(). A file written through stream()
// is read back only through content().
class memory_file {
 public:
  explicit memory_file(const char* name = "memory_file") : fd_(::memfd_create(name, MFD_CLOEXEC)) {}
  memory_file(const memory_file&) = delete;
  memory_file& operator=(const memory_file&) = delete;
  ~memory_file() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (fd_ >= 0) ::close(fd_);
  }

  // False when the file could not be made.
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Empties the file and rewinds it; false (errno set) on failure.
  bool reset() { return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

  // Makes `text` the whole content, rewound for reading; false on failure.
  bool fill(std::string_view text) {
    if (!reset()) return false;
    for (size_t done = 0; done < text.size();) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return ::lseek(fd_, 0, SEEK_SET) == 0;
  }

  // A stream that writes the file from its offset, made on first use; null
  // when it cannot be made.
  FILE* stream() {
    if (stream_ == nullptr && fd_ >= 0) {
      int copy = ::dup(fd_);
      stream_ = copy < 0 ? nullptr : ::fdopen(copy, "w");
      if (stream_ == nullptr && copy >= 0) ::close(copy);
    }
    return stream_;
  }

  // The whole content, wherever the file offset is, what stream() holds
  // back included.
  std::string content() const {
    if (stream_ != nullptr) std::fflush(stream_);
    return read_whole(fd_);
  }

 private:
  int fd_;
  FILE* stream_ = nullptr;
};

// An output_stream on an anonymous file whose content can be read back:
// the echo of a stage under test.
class captured_output {
 public:
  captured_output() : out_(file_.fd(), 4096, output_stream::flushing::by_block) {}
  output_stream& stream() { return out_; }
  std::string text() {
    out_.flush();
    return file_.content();
  }

 private:
  memory_file file_{"echo"};
  output_stream out_;
};

// printf into a string, of any length.
__attribute__((format(printf, 1, 2))) inline std::string c_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) std::abort();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(static_cast<size_t>(n));
  return text;
}

// `text` with newlines, backslashes, double quotes and bytes outside
// printable ASCII escaped (\n, \\, \", \xHH), for a failure message.
inline std::string escape_bytes(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\' || c == '"') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      shown += "\\x";
      shown += hex[c >> 4];
      shown += hex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Whether the C library counts `c` as white space, as scanf skips it before
// a number: isspace in the C locale, which no test changes.
inline bool isspace_in_c_locale(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The offset of the first byte at or after `at` that is not white space
// (the size of `text` if there is none).
inline size_t skip_c_space(std::string_view text, size_t at) {
  while (at < text.size() && isspace_in_c_locale(text[at])) ++at;
  return at;
}

// The offset of the first white-space byte at or after `at` (the size of
// `text` if there is none): the end of the token there.
inline size_t end_of_token(std::string_view text, size_t at) {
  while (at < text.size() && !isspace_in_c_locale(text[at])) ++at;
  return at;
}

// True if `a` and `b` have the same bits, or are both NaN of the same sign:
// the payload of a NaN is not a reader's or an expression's to choose.
template <class T>
bool equal_up_to_nan_payload(T a, T b) {
  static_assert(std::is_floating_point_v<T>);
  using bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::bit_cast<bits>(a) == std::bit_cast<bits>(b);
}

// `f` as "%a" writes it, and its bits: "0x1.8p+0 (0x3fc00000)".
inline std::string hexfloat(float f) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%08" PRIx32 ")", static_cast<double>(f),
                std::bit_cast<uint32_t>(f));
  return text;
}

// The float of the bits `bits`, as hexfloat() shows it.
inline std::string hexfloat_bits(uint32_t bits) { return hexfloat(std::bit_cast<float>(bits)); }

// Names a scan's result in failure messages: "ok", "no_number", ...
inline std::ostream& operator<<(std::ostream& os, scan_result r) {
  switch (r) {
    case scan_result::ok: return os << "ok";
    case scan_result::end_of_file: return os << "end_of_file";
    case scan_result::no_number: return os << "no_number";
    case scan_result::out_of_range: return os << "out_of_range";
    case scan_result::read_failed: return os << "read_failed";
  }
  return os << "scan_result(" << static_cast<int>(r) << ")";
}

// A reader's failure as "LINE:COLUMN: message", or "" for none.
inline std::string message_with_position(const read_error& e) {
  if (!e) return "";
  return std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
         std::string(e.message.view());
}

// A copy of `text` that ends right before an unmapped page, so that a
// reader which looks at any byte past its input crashes the test. Valid
// until the next call in the same thread; longer texts than its room are
// given back as they are.
inline std::string_view guarded(std::string_view text) {
  static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  static const size_t room = 16 * page;
  thread_local char* const area = [] {
    void* p =
        ::mmap(nullptr, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED || ::mprotect(static_cast<char*>(p) + room, page, PROT_NONE) != 0)
      std::abort();
    return static_cast<char*>(p);
  }();
  if (text.size() > room) return text;
  char* at = area + room - text.size();
  std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

// More input after a token: a blank and numbers, running past the reader's
// padded window for any token, so that the reader takes its padded routes.
inline constexpr std::string_view numbers_after =
    " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30";

// How the reader's "%f" read of `text` differs from strtof's: the result,
// the bits and the bytes consumed, with the text alone at the very end of
// its input and again with numbers_after after it. "" when all agree.
inline std::string difference_from_strtof(const std::string& text) {
  char* end = nullptr;
  const float want = std::strtof(text.c_str(), &end);
  const int64_t want_consumed = end - text.c_str();
  std::string difference;
  for (const std::string& input : {text, text + std::string(numbers_after)}) {
    number_reader in{guarded(input)};
    float got = -12345.0f;
    const scan_result r = in.read_float(got);
    if (r == scan_result::ok && std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(want) &&
        in.offset() == want_consumed)
      continue;
    std::ostringstream shown;
    shown << "\"" << escape_bytes(text) << "\""
          << (input.size() == text.size() ? " alone" : " with more after it") << ": read ";
    if (r == scan_result::ok)
      shown << hexfloat(got);
    else
      shown << r;
    shown << ", consumed " << in.offset() << "; strtof " << hexfloat(want) << ", consumed "
          << want_consumed << "\n";
    difference += shown.str();
  }
  return difference;
}

// `x` as the machine holds it at run time. The compiler cannot see through
// a volatile, so arithmetic on what this returns is done by the processor,
// as the tool's is on the values it reads, and never folded at compile
// time: a NaN made by folding may have another sign than the processor's.
template <class T>
T at_run_time(T x) {
  volatile T hidden = x;
  return hidden;
}

// The scaling rule as the plain C run writes it (bench/plain_scaling.h,
// the yardstick's own), built by the C compiler in reference_scale.c: the
// reference the tool is checked against, written apart from its code.
extern "C" double reference_scale(float v, float first, float second);

// What a stage that reads left: its error as "LINE:COLUMN: message" (or ""
// on success) and its echo.
struct stage_outcome {
  std::string error;
  std::string echo;
};

// Runs `stage`, read_ranges or read_samples, on `in` into `tables`.
inline stage_outcome run_reader(read_error (*stage)(number_reader&, output_stream&,
                                                    feature_tables&),
                                number_reader& in, feature_tables& tables) {
  captured_output echo;
  read_error e = stage(in, echo.stream(), tables);
  return {message_with_position(e), echo.text()};
}

// How far the stages read into a feature_tables: the bound pairs, the
// whole samples, and the values of the sample after them, -1 where even its
// label was not read.
struct read_progress {
  int32_t pairs = 0;
  int32_t samples = 0;
  int32_t values = -1;
};

// The echo of what `t` holds as far as `p`, as printf writes it, after the
// argument count's line: "%f,   %f\n" for each bound pair, then "%d " and
// "%f  " for each sample's label and values, and a newline after each
// whole sample.
inline std::string expected_echo(const feature_tables& t, const read_progress& p) {
  std::string echo;
  for (int32_t j = 0; j < p.pairs; ++j)
    echo += c_format("%f,   %f\n", static_cast<double>(t.ranges[j].first),
                     static_cast<double>(t.ranges[j].second));
  auto sample = [&](int32_t i, int32_t values) {
    echo += c_format("%d ", t.labels[i]);
    for (int32_t j = 0; j < values; ++j)
      echo += c_format("%f  ", static_cast<double>(t.values[j][i]));
  };
  for (int32_t i = 1; i <= p.samples; ++i) {
    sample(i, t.nfeatures);
    echo += '\n';
  }
  if (p.values >= 0) sample(p.samples + 1, p.values);
  return echo;
}

// The output file of a complete run over `t`, as fprintf writes it: "%d  "
// for each label, then "  %d:%f  " for each feature's number and value,
// scaled by the plain C run's rule, and a newline.
inline std::string expected_output(const feature_tables& t) {
  std::string output;
  for (int32_t i = 1; i <= t.SIZE; ++i) {
    output += c_format("%d  ", t.labels[i]);
    for (int32_t j = 0; j < t.nfeatures; ++j)
      output += c_format("  %d:%f  ", j,
                         reference_scale(t.values[j][i], t.ranges[j].first, t.ranges[j].second));
    output += '\n';
  }
  return output;
}

// Which conversion a read makes.
enum class conversion { real, integer };

// What one read gave: the reader's or the C library's.
struct scanned {
  scan_result kind = scan_result::no_number;
  uint32_t float_bits = 0;  // for an ok real
  int32_t int_value = 0;    // for an ok integer
  int64_t consumed = 0;     // bytes consumed, from the start of the text read
};

// Bytes fscanf consumes from `text` with `format`, also when the conversion
// fails, where sscanf's %n tells nothing: read through a memory stream.
inline int64_t libc_consumed(const std::string& text, const char* format) {
  if (text.empty()) return 0;
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (f == nullptr) return -1;
  long long sink_int;
  float sink_float;
  if (format[1] == 'f')
    (void)std::fscanf(f, format, &sink_float);
  else
    (void)std::fscanf(f, format, &sink_int);
  long at = std::ftell(f);
  std::fclose(f);
  return at;
}

// What the C library makes of `text` with "%f" or "%d" (read as "%lld", so
// that an out-of-range value shows as one: a long may hold no more than an
// int).
inline scanned libc_scan(const std::string& text, conversion how) {
  scanned s;
  int n = -1, r;
  if (how == conversion::real) {
    float f = 0;
    r = std::sscanf(text.c_str(), "%f%n", &f, &n);
    s.float_bits = std::bit_cast<uint32_t>(f);
  } else {
    long long v = 0;
    r = std::sscanf(text.c_str(), "%lld%n", &v, &n);
    if (r == 1 && (v < INT32_MIN || v > INT32_MAX)) {
      s.kind = scan_result::out_of_range;
      s.consumed = n;
      return s;
    }
    s.int_value = static_cast<int32_t>(v);
  }
  s.kind = r == EOF ? scan_result::end_of_file : r == 0 ? scan_result::no_number : scan_result::ok;
  s.consumed = r == 1 ? n : libc_consumed(text, how == conversion::real ? "%f" : "%lld");
  return s;
}

}  // namespace densescale

#endif  // DENSESCALE_TESTS_TEST_SUPPORT_H_
