// Every one of the 2^32 float bit patterns through the number layer:
// written as "%f", both as a float and widened to double, and by the echo's
// quick route, which declines values of 2^32 or more, must match snprintf,
// and its "%.9g" text read back must match strtof bit for bit, NaNs
// included, alone and with more input after it, and so must its "%a" text.
// For every positive finite float, the point halfway to the next one up (to
// 2^128 after the largest), written with "%.40e", with "%.17e" and with
// "%a", must read as strtof reads it too. For every float of the top subnormal binade, 2^-127 to
// 2^-126, so must the points a quarter and three quarters of a step above
// it, exact in fixed form and in exponent form: there strtof leaves out the
// 25th significant bit of a decimal.
//
// Usage: exhaustive_floats [FIRST COUNT [THREADS]]  (hex bit patterns; all
// by default, on every core)
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "number_io/number_reader.h"
#include "number_io/number_writer.h"
#include "test_support.h"

namespace densescale {

namespace {

// Patterns a worker takes at once.
constexpr uint64_t chunk = uint64_t{1} << 20;
// Mismatches printed in full; the rest are only counted.
constexpr uint64_t shown_mismatches = 20;

std::atomic<uint64_t> next_chunk{0};
std::atomic<uint64_t> done{0};
std::atomic<uint64_t> mismatches{0};
std::atomic<uint64_t> quarter_point_texts{0};
std::mutex print_lock;

// Counts a mismatch of `what` on the pattern `bits`, and prints the first
// few: what was written or read, and what the C library gives.
// `difference` may hold several lines, each shown indented.
void report_mismatch(const char* what, uint32_t bits, std::string difference) {
  if (mismatches.fetch_add(1) >= shown_mismatches) return;
  while (!difference.empty() && difference.back() == '\n') difference.pop_back();
  for (size_t at = difference.find('\n'); at != std::string::npos;
       at = difference.find('\n', at + 3))
    difference.replace(at, 1, "\n  ");
  std::lock_guard<std::mutex> hold(print_lock);
  std::printf("mismatch: %s of 0x%08" PRIx32 " (%a)\n  %s\n", what, bits,
              static_cast<double>(std::bit_cast<float>(bits)), difference.c_str());
  std::fflush(stdout);
}

// Reports a text written by `what` other than the C library's.
void report_written(const char* what, uint32_t bits, const char* got, const char* want) {
  report_mismatch(what, bits, std::string("got  ") + got + "\n  want " + want);
}

// Reads `text` through the reader and reports any difference from strtof,
// alone and with more input after it, which the reader takes other routes
// for.
void expect_read_as_strtof(const char* what, uint32_t bits, const char* text) {
  std::string difference = difference_from_strtof(text);
  if (!difference.empty()) report_mismatch(what, bits, difference);
}

// The midpoint above the positive finite float `bits`, in both forms.
void check_midpoint(uint32_t bits) {
  float f = std::bit_cast<float>(bits);
  double next = static_cast<double>(std::nextafter(f, INFINITY));
  if (std::isinf(next)) next = std::ldexp(1.0, 128);
  double mid = (static_cast<double>(f) + next) / 2;
  char text[64];
  std::snprintf(text, sizeof text, "%.40e", mid);
  expect_read_as_strtof("read_float of the midpoint above, %.40e", bits, text);
  std::snprintf(text, sizeof text, "%.17e", mid);
  expect_read_as_strtof("read_float of the midpoint above, %.17e", bits, text);
  // Exact in hex too: a tie for the hex routes, subnormal ones included.
  std::snprintf(text, sizeof text, "%a", mid);
  expect_read_as_strtof("read_float of the midpoint above, %a", bits, text);
}

// The points a quarter and three quarters of a step above `bits`, a float
// of the top subnormal binade, each exact: its last digit is at 10^-151.
void check_quarter_points(uint32_t bits) {
  for (int quarters : {1, 3}) {
    double point = std::ldexp(4.0 * bits + quarters, -151);
    char text[200];
    std::snprintf(text, sizeof text, "%.151f", point);
    expect_read_as_strtof("read_float of a quarter point above, %.151f", bits, text);
    std::snprintf(text, sizeof text, "%.113e", point);
    expect_read_as_strtof("read_float of a quarter point above, %.113e", bits, text);
  }
  quarter_point_texts.fetch_add(4, std::memory_order_relaxed);
}

// The echo's quick route as the reading loop takes it, after a '-' written
// with the gap before: "%f" of `value`, or nothing, for a value of 2^32 or
// more in magnitude, an infinity or NaN, and only for those.
void check_quick_echo(float value, uint32_t bits, const char* want) {
  char got[max_quick_float_fixed_length + 1];
  got[0] = '-';
  char* end = try_format_float_fixed_after_minus(value, got);
  const bool declines = !(std::fabs(value) < 0x1p32f);
  if ((end == nullptr) != declines) {
    report_written("try_format_float_fixed_after_minus, whether it declines", bits,
                   end == nullptr ? "(declined)" : "(wrote)", declines ? "(declined)" : "(wrote)");
    return;
  }
  if (end == nullptr) return;
  *end = '\0';
  if (std::strcmp(got, want) != 0)
    report_written("try_format_float_fixed_after_minus", bits, got, want);
}

// Every check of the pattern `bits`.
void check_bit_pattern(uint32_t bits) {
  double d = static_cast<double>(std::bit_cast<float>(bits));
  char got[max_fixed_length + 1];
  char want[400];
  std::snprintf(want, sizeof want, "%f", d);
  *format_fixed(d, got) = '\0';
  if (std::strcmp(got, want) != 0) report_written("format_fixed", bits, got, want);
  *format_float_fixed(std::bit_cast<float>(bits), got) = '\0';
  if (std::strcmp(got, want) != 0) report_written("format_float_fixed", bits, got, want);
  check_quick_echo(std::bit_cast<float>(bits), bits, want);

  char text[64];
  std::snprintf(text, sizeof text, "%.9g", d);
  expect_read_as_strtof("read_float of %.9g", bits, text);
  std::snprintf(text, sizeof text, "%a", d);
  expect_read_as_strtof("read_float of %a", bits, text);
  if (bits < 0x7f800000) check_midpoint(bits);
  if (bits >= 0x400000 && bits < 0x800000) check_quarter_points(bits);
}

// Takes chunks of the patterns from `first` on until `count` are checked.
void check_chunks(uint64_t first, uint64_t count) {
  for (;;) {
    uint64_t start = next_chunk.fetch_add(chunk);
    if (start >= count) return;
    uint64_t stop = std::min(start + chunk, count);
    for (uint64_t i = start; i < stop; ++i) check_bit_pattern(static_cast<uint32_t>(first + i));
    done.fetch_add(stop - start);
  }
}

}  // namespace

}  // namespace densescale

using namespace densescale;

int main(int argc, char** argv) {
  uint64_t first = 0, count = uint64_t{1} << 32;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (argc == 3 || argc == 4) {
    first = std::strtoull(argv[1], nullptr, 16);
    count = std::strtoull(argv[2], nullptr, 16);
    if (argc == 4) threads = static_cast<unsigned>(std::clamp(std::atoi(argv[3]), 1, 1024));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [FIRST COUNT [THREADS]]\n", argv[0]);
    return 2;
  }
  if (first + count > (uint64_t{1} << 32)) count = (uint64_t{1} << 32) - first;
  auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(check_chunks, first, count);
  // Progress about every sixteenth of the run.
  uint64_t step = std::max<uint64_t>(count / 16, 1);
  for (uint64_t next_report = step; done.load() < count;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (done.load() >= next_report && done.load() < count) {
      std::lock_guard<std::mutex> hold(print_lock);
      std::printf("progress: %" PRIu64 " of %" PRIu64 " patterns, %" PRIu64 " mismatches\n",
                  done.load(), count, mismatches.load());
      std::fflush(stdout);
      next_report = done.load() / step * step + step;
    }
  }
  for (std::thread& t : pool) t.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("exhaustive_floats: %" PRIu64 " mismatches over %" PRIu64
              " float bit patterns from 0x%08" PRIx64 ", %u threads, %.1f seconds\n",
              mismatches.load(), count, first, threads, seconds);
  std::printf("exhaustive_floats: the mismatches include any of %" PRIu64
              " texts of points a quarter or three quarters of a step above a float\n",
              quarter_point_texts.load());
  return mismatches.load() == 0 ? 0 : 1;
}
