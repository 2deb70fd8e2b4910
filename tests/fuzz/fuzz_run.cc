// Fuzzes a whole run in process: the stages as run_stages runs them for the
// tool (read_ranges on the max-min file, read_samples on the test file,
// write_scaled), on input bytes split at the first NUL into the two files
// (no NUL: an empty test file).
//
// Every input runs twice: from memory, and from descriptors read a few bytes
// at a time, so that refills split the numbers everywhere. Both passes must
// end the same way, to the bytes of the quote. A failure must be one of the tool's messages, at the
// position of the number it names or at the end of its file; whatever was
// read must fit the tables; the echo and the output file must hold exactly
// what printf writes for the values read.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "../test_support.h"
#include "data/failure_message.h"
#include "data/feature_tables.h"
#include "data/run_stages.h"
#include "data/scale_value.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "number_io/number_reader.h"
#include "number_io/output_stream.h"
#include "scratch_file.h"

namespace densescale {

namespace {

// The files and tables of both passes, made once: the tables are about
// 800 KB each.
struct fuzz_state {
  feature_tables tables[2];
  scratch_file maxmin{"maxmin"};
  scratch_file test{"test"};
  scratch_file echo[2] = {scratch_file("echo0"), scratch_file("echo1")};
  scratch_file output[2] = {scratch_file("output0"), scratch_file("output1")};
};

fuzz_state& state() {
  static fuzz_state* s = new fuzz_state;
  return *s;
}

// How one pass ended.
struct pass_result {
  read_error ranges;   // failure of read_ranges, if any
  read_error samples;  // failure of read_samples, if it ran and failed
  std::string echo;
  std::string output;
};

// Runs the stages through run_stages, as a run does. The echo and the
// output go out in blocks of the given sizes, the echo also at every
// newline when `echo_by_line` is set.
pass_result run_pass(number_reader& maxmin, number_reader& test, feature_tables& tables,
                     scratch_file& echo_file, scratch_file& output_file, size_t echo_block,
                     bool echo_by_line, size_t output_block) {
  // The readers set everything else they use.
  tables.nfeatures = 0;
  tables.SIZE = 0;
  echo_file.reset();
  output_file.reset();
  pass_result result;
  {
    output_stream echo(
        echo_file.fd(), echo_block,
        echo_by_line ? output_stream::flushing::by_line : output_stream::flushing::by_block);
    output_stream out(output_file.fd(), output_block, output_stream::flushing::by_block);
    stage_failure f = run_stages({maxmin, test, echo, out}, tables);
    FUZZ_CHECK(!f || f.file != stage_file::output, "output: " << f.error.message.view());
    if (f.file == stage_file::maxmin)
      result.ranges = f.error;
    else
      result.samples = f.error;
    if (!result.ranges) {
      FUZZ_CHECK(tables.nfeatures <= max_features, tables.nfeatures);
      FUZZ_CHECK(tables.SIZE <= max_samples, tables.SIZE);
    }
    FUZZ_CHECK(echo.flush(), std::strerror(echo.error()));
  }
  result.echo = echo_file.content();
  result.output = output_file.content();
  return result;
}

// The number at the start of `text` up to white space, quoted as a message
// quotes it.
std::string quoted_token(std::string_view text) {
  return std::string(
      quote_text(text.substr(0, std::min<size_t>(end_of_token(text, 0), 64))).view());
}

// What a message of a reader says, once parsed.
struct message_parts {
  std::string_view subject;  // "the feature count", "the label of sample ", ...
  int64_t feature = -1;      // the feature named, if any
  int64_t sample = -1;       // the sample named, if any
  bool over_limit = false;   // "... N is over the limit of ..."
  int64_t count = 0;         // N
};

// Consumes `word` at the front of `m`.
bool take(std::string_view& m, std::string_view word) {
  if (!m.starts_with(word)) return false;
  m.remove_prefix(word.size());
  return true;
}

// Consumes a decimal integer, with an optional minus sign, at the front of `m`.
bool take_number(std::string_view& m, int64_t& n) {
  bool negative = take(m, "-");
  size_t digits = 0;
  n = 0;
  while (digits < m.size() && digits < 12 && m[digits] >= '0' && m[digits] <= '9')
    n = n * 10 + (m[digits++] - '0');
  if (digits == 0 || (digits < m.size() && m[digits] >= '0' && m[digits] <= '9')) return false;
  m.remove_prefix(digits);
  if (negative) n = -n;
  return true;
}

// A quoted text, all of what is left.
bool is_quote(std::string_view m) { return m.size() >= 2 && m.front() == '"' && m.back() == '"'; }

// Consumes what a message is about: the counts and bounds of the max-min
// file, or the labels and values of the test file.
bool take_subject(std::string_view& m, bool samples, message_parts& p) {
  if (!samples) {
    for (std::string_view count : {"the feature count", "the sample count"}) {
      if (take(m, count)) {
        p.subject = count;
        return true;
      }
    }
    for (std::string_view bound : {"the first bound of feature ", "the second bound of feature "}) {
      if (take(m, bound)) {
        p.subject = bound;
        return take_number(m, p.feature);
      }
    }
    return false;
  }
  if (take(m, "the label of sample ")) {
    p.subject = "the label of sample ";
    return take_number(m, p.sample);
  }
  if (take(m, "the value of feature ")) {
    p.subject = "the value of feature ";
    return take_number(m, p.feature) && take(m, " of sample ") && take_number(m, p.sample);
  }
  return false;
}

// What a count over its limit says, written out as the manual page gives
// it, limits and advice included, apart from the reader's code.
std::string over_limit_message(std::string_view subject, int64_t count) {
  if (subject == "the feature count")
    return c_format(
        "the feature count %lld is over the limit of 100; scale the features in groups of at "
        "most 100, each with its own max-min file, as examples/scale_past_limits.sh does",
        static_cast<long long>(count));
  return c_format(
      "the sample count %lld is over the limit of 1999; split the test file into runs of at "
      "most 1999 samples, each with its own max-min file",
      static_cast<long long>(count));
}

// Parses a message of read_ranges (or of read_samples, when `samples`);
// false if it is none of the tool's messages. The end of the test file
// names the counts of `t`.
bool parse_message(std::string_view m, bool samples, const feature_tables& t, message_parts& p) {
  const std::string_view whole = m;
  if (take(m, "expected ")) {
    if (!take_subject(m, samples, p) || !take(m, ", found ")) return false;
    if (m == "a UTF-8 byte-order mark") return true;
    if (!take(m, "end of file")) return is_quote(m);
    if (!samples) return m.empty();
    auto counted = [](int32_t n, std::string_view noun) {
      return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
    };
    return m ==
           "; the max-min file asks for " + counted(t.SIZE, "sample") + " of " +
               counted(t.nfeatures, "feature") +
               ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)";
  }
  if (!take_subject(m, samples, p)) return false;
  bool is_count = p.subject.ends_with("count");
  if (take(m, " is out of range (-2147483648 to 2147483647): "))
    return (is_count || p.subject.starts_with("the label")) && is_quote(m);
  p.over_limit = true;
  if (!is_count || !take(m, " ") || !take_number(m, p.count)) return false;
  return whole == over_limit_message(p.subject, p.count);
}

// Checks that `e`, a failure of reading `text`, sits at the start of the
// number it is about, or at the end of `text` for "found end of file", and
// quotes the text found there.
void check_position(const read_error& e, std::string_view text) {
  FUZZ_CHECK(e.line >= 1 && e.column >= 1, e.line << ":" << e.column << ": " << e.message.view());
  size_t line_start = 0;
  int64_t line = 1;
  for (size_t i = 0; i < text.size() && line < e.line; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  FUZZ_CHECK(line == e.line, "line " << e.line << " past the end: " << e.message.view());
  size_t at = line_start + static_cast<size_t>(e.column - 1);
  FUZZ_CHECK(at <= text.size(), e.line << ":" << e.column << " past the end: " << e.message.view());
  FUZZ_CHECK(text.substr(line_start, at - line_start).find('\n') == std::string_view::npos,
             e.line << ":" << e.column << " past the end of its line: " << e.message.view());
  std::string_view message = e.message;
  if (message.find("found end of file") != std::string_view::npos) {
    FUZZ_CHECK(at == text.size(), "end of file at " << at << " of " << text.size());
    return;
  }
  FUZZ_CHECK(at < text.size() && !isspace_in_c_locale(text[at]),
             "no number at " << at << ": " << e.message.view());
  if (message.ends_with("found a UTF-8 byte-order mark")) {
    FUZZ_CHECK(text.substr(at).starts_with("\xef\xbb\xbf"), "no byte-order mark at " << at);
  } else if (message.find("over the limit") == std::string_view::npos) {
    std::string quoted = quoted_token(text.substr(at));
    FUZZ_CHECK(message.ends_with(quoted), message << " does not quote " << quoted);
  }
}

// Checks a failure of read_ranges and says how far it got.
void check_range_error(const read_error& e, std::string_view text, const feature_tables& t,
                       read_progress& p) {
  message_parts m;
  FUZZ_CHECK(parse_message(e.message, false, t, m), "unknown message: " << e.message.view());
  check_position(e, text);
  if (m.feature >= 0) {
    FUZZ_CHECK(m.feature < t.nfeatures && t.nfeatures <= max_features, e.message.view());
    p.pairs = static_cast<int32_t>(m.feature);
  } else if (m.over_limit) {
    int64_t limit = m.subject == "the feature count" ? max_features : max_samples;
    FUZZ_CHECK(m.count > limit, e.message.view());
  }
}

// Checks a failure of read_samples and says how far it got.
void check_sample_error(const read_error& e, std::string_view text, const feature_tables& t,
                        read_progress& p) {
  message_parts m;
  FUZZ_CHECK(parse_message(e.message, true, t, m), "unknown message: " << e.message.view());
  check_position(e, text);
  FUZZ_CHECK(m.sample >= 1 && m.sample <= t.SIZE, e.message.view());
  p.samples = static_cast<int32_t>(m.sample - 1);
  p.values = -1;
  if (m.feature >= 0) {
    FUZZ_CHECK(m.feature < t.nfeatures, e.message.view());
    p.values = static_cast<int32_t>(m.feature);
  }
}

// Checks scale_value against the plain C run's rule on every value of a
// complete run, bit for bit but for a NaN's payload: finer than the output
// file's six digits show.
void check_scaling(const feature_tables& t) {
  for (int32_t i = 1; i <= t.SIZE; ++i) {
    for (int32_t j = 0; j < t.nfeatures; ++j) {
      float v = t.values[j][i], first = t.ranges[j].first, second = t.ranges[j].second;
      double scaled = scale_value(v, first, second);
      double expected = reference_scale(v, first, second);
      FUZZ_CHECK(equal_up_to_nan_payload(scaled, expected),
                 std::hexfloat << "scale_value(" << v << ", " << first << ", " << second
                               << ") = " << scaled << ", not " << expected);
    }
  }
}

// Read in chunks, a regular file still gives each failure its whole quote:
// the two errors are equal.
bool same_error(const read_error& whole, const read_error& chunked) {
  return whole.message == chunked.message && whole.line == chunked.line &&
         whole.column == chunked.column;
}

// The parts of the tables that a complete run read are equal bit for bit.
bool same_tables(const feature_tables& a, const feature_tables& b) {
  if (a.nfeatures != b.nfeatures || a.SIZE != b.SIZE) return false;
  size_t pairs = static_cast<size_t>(std::max(a.nfeatures, 0));
  size_t samples = static_cast<size_t>(std::max(a.SIZE, 0));
  if (std::memcmp(a.ranges, b.ranges, pairs * sizeof a.ranges[0]) != 0) return false;
  if (std::memcmp(a.labels + 1, b.labels + 1, samples * sizeof a.labels[0]) != 0) return false;
  for (size_t j = 0; j < pairs; ++j)
    if (std::memcmp(a.values[j] + 1, b.values[j] + 1, samples * sizeof(float)) != 0) return false;
  return true;
}

// Runs the input again through read() in chunks of 1 to 17 bytes, writing
// in small blocks that split the numbers too, and checks that it ends as
// `whole`, its pass from memory, did. The sizes come from `size`.
void check_chunked_pass(std::string_view maxmin_text, std::string_view test_text, size_t size,
                        const pass_result& whole, bool complete) {
  fuzz_state& s = state();
  size_t chunk = 1 + size % 17;
  size_t echo_block = 1 + size % 331;
  bool echo_by_line = size % 2 == 1;
  size_t output_block = 1 + size % 1009;
  s.maxmin.fill(maxmin_text);
  s.test.fill(test_text);
  number_reader maxmin_chunked(s.maxmin.fd(), chunk), test_chunked(s.test.fd(), chunk);
  pass_result chunked = run_pass(maxmin_chunked, test_chunked, s.tables[1], s.echo[1], s.output[1],
                                 echo_block, echo_by_line, output_block);
  FUZZ_CHECK(same_error(whole.ranges, chunked.ranges), message_with_position(whole.ranges)
                                                           << " read whole, "
                                                           << message_with_position(chunked.ranges)
                                                           << " in chunks of " << chunk);
  FUZZ_CHECK(same_error(whole.samples, chunked.samples),
             message_with_position(whole.samples)
                 << " read whole, " << message_with_position(chunked.samples) << " in chunks of "
                 << chunk);
  FUZZ_CHECK(chunked.echo == whole.echo, "echo in chunks of " << chunk << ", blocks of "
                                                              << echo_block << "\n"
                                                              << chunked.echo);
  FUZZ_CHECK(chunked.output == whole.output,
             "output in chunks of " << chunk << ", blocks of " << output_block);
  if (complete) FUZZ_CHECK(same_tables(s.tables[0], s.tables[1]), "tables in chunks of " << chunk);
}

}  // namespace

int fuzz_run_input(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string_view maxmin_text = input.substr(0, split);
  std::string_view test_text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  fuzz_state& s = state();

  number_reader maxmin_whole(maxmin_text), test_whole(test_text);
  pass_result whole = run_pass(maxmin_whole, test_whole, s.tables[0], s.echo[0], s.output[0], 4096,
                               false, output_stream::buffer_size);
  const feature_tables& t = s.tables[0];
  read_progress p;
  if (whole.ranges) {
    check_range_error(whole.ranges, maxmin_text, t, p);
  } else {
    p.pairs = std::max(t.nfeatures, 0);
    if (whole.samples) {
      check_sample_error(whole.samples, test_text, t, p);
    } else {
      p.samples = std::max(t.SIZE, 0);
    }
  }
  std::string echo = expected_echo(t, p);
  FUZZ_CHECK(whole.echo == echo, "echo\n" << whole.echo << "\nnot\n" << echo);
  bool complete = !whole.ranges && !whole.samples;
  if (complete) check_scaling(t);
  std::string output = complete ? expected_output(t) : std::string();
  FUZZ_CHECK(whole.output == output, "output\n" << whole.output << "\nnot\n" << output);

  check_chunked_pass(maxmin_text, test_text, size, whole, complete);
  return 0;
}

}  // namespace densescale

using namespace densescale;

#ifndef DENSESCALE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_run_input(data, size);
}
#endif
