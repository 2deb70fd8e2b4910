// The spellings of the benchmark's one-spelling inputs, the one list of
// them: each writes every value of a full-capacity input the way one
// common tool writes numbers, and has its row in compare.sh's tables and
// chart (generate_inputs --rows prints them).
//
// Values are drawn as value_mix draws them, inside the feature's bounds or a
// little outside, and then written by snprintf, except for the words and
// the midpoints, which are built digit by digit.
#ifndef DENSESCALE_BENCH_SPELLINGS_H_
#define DENSESCALE_BENCH_SPELLINGS_H_

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "value_mix.h"

namespace densescale {

// How a full-capacity input shows in compare.sh's tables and chart, and
// the targets it is measured against.
struct benchmark_row {
  const char* input;        // the input's file stem
  const char* shown;        // its row's name in the table of instructions per value
  const char* chart_label;  // its name on the chart, short enough for an axis
  int least_ratio;          // the yardstick's instructions at least this many times densescale's
  int most_per_value;       // densescale's instructions per value at most; 0: no such target
};

// The row of the mix (generate_inputs' "full"), the first of the table.
inline constexpr benchmark_row mix_row = {
    "full", "the mix (integers, short and long decimals, exponents)", "mix", 30, 0};

// How one input writes its values.
struct spelling {
  benchmark_row row;  // row.input: the input's file stem
  uint64_t seed;
  const char* format;  // snprintf's format for the value as a double, if any
  bool integer;        // integer bounds, values rounded to integers
  enum { printf_form, words, midpoints } kind;
};

// Every spelling, in the order of the benchmark's table and chart.
// clang-format off
inline constexpr spelling spellings[] = {
    {{"integers", "integers", "integers", 30, 200}, 8001, "%.0f", true, spelling::printf_form},
    {{"fixed2", "`%.2f`", "%.2f", 30, 200}, 8002, "%.2f", false, spelling::printf_form},
    {{"fixed9", "`%.9f`", "%.9f", 30, 0}, 8003, "%.9f", false, spelling::printf_form},
    {{"general9", "`%.9g`", "%.9g", 30, 0}, 8004, "%.9g", false, spelling::printf_form},
    {{"exponent8", "`%.8e`", "%.8e", 30, 0}, 8005, "%.8e", false, spelling::printf_form},
    // The shortest round-trip output of many languages has up to 17 digits.
    {{"digits17", "17 significant digits (`%.16e`)", "%.16e", 30, 0}, 8006, "%.16e", false,
     spelling::printf_form},
    // 19 significant digits, the default of numpy's savetxt.
    {{"exponent18", "`%.18e`", "%.18e", 30, 0}, 8007, "%.18e", false, spelling::printf_form},
    {{"hex", "hex floats (`%a`)", "%a (hex)", 30, 0}, 8008, "%a", false, spelling::printf_form},
    {{"words", "`inf`, `-nan`, `Infinity` words", "inf/nan words", 10, 0}, 8009, nullptr, false,
     spelling::words},
    {{"midpoints", "20-40 digits at or one unit off a float midpoint", "midpoints", 10, 0}, 8010,
     nullptr, false, spelling::midpoints},
};
// clang-format on

// The exact decimal digits of the double `v` > 0, first one nonzero, and its
// decimal exponent: v = 0.d1d2d3... * 10^exponent.
inline std::string exact_digits(double v, int& exponent) {
  char text[900];
  std::snprintf(text, sizeof text, "%.800e", v);
  std::string digits(1, text[0]);
  const char* p = text + 2;
  for (; *p != 'e'; ++p) digits += *p;
  exponent = std::atoi(p + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// Adds `delta` (1 or -1) to the digit string `d` as an integer of its length;
// false when that would change its length.
inline bool add_unit(std::string& d, int delta) {
  for (size_t i = d.size(); i-- > 0;) {
    int v = d[i] - '0' + delta;
    if (v >= 0 && v <= 9) {
      d[i] = static_cast<char>('0' + v);
      return d[0] != '0';
    }
    d[i] = delta > 0 ? '0' : '9';
  }
  return false;
}

// A value of `f` within its bounds written with 20 to 40 significant digits:
// the exact point halfway between its float and the next float up, or that
// point moved one unit in its last written digit.
inline std::string midpoint_text(value_mix& mix, double v) {
  for (;; v *= 1.37) {
    float f = static_cast<float>(std::fabs(v));
    if (f == 0) {
      v = 0.001;
      continue;
    }
    double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
    int exponent = 0;
    std::string digits = exact_digits(mid, exponent);
    if (digits.size() > 40) continue;
    size_t length = std::max<size_t>(digits.size(), 20);
    length += mix.below(static_cast<uint32_t>(41 - length));
    digits.resize(length, '0');
    uint32_t way = mix.below(3);
    if (way != 0 && !add_unit(digits, way == 1 ? 1 : -1)) continue;
    return std::string(v < 0 ? "-" : "") + digits[0] + "." + digits.substr(1) + "e" +
           std::to_string(exponent - 1);
  }
}

// One value of feature `f` in spelling `how`.
inline std::string spelled(value_mix& mix, const feature_profile& f, const spelling& how) {
  static const char* const words[] = {"inf", "-nan", "Infinity", "-inf", "nan", "INF", "-Infinity"};
  if (how.kind == spelling::words) return words[mix.below(7)];
  const double at = mix.below(20) == 0 ? mix.uniform(-0.05, 1.05) : mix.uniform(0, 1);
  double v = f.low + (f.high - f.low) * at;
  if (how.kind == spelling::midpoints) return midpoint_text(mix, v);
  if (how.integer) v = std::round(v);
  char text[128];
  std::snprintf(text, sizeof text, how.format, v);
  return text;
}

}  // namespace densescale

#endif  // DENSESCALE_BENCH_SPELLINGS_H_
