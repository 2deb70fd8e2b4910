// The numbers of the benchmark inputs: a seeded generator of features and
// of the text of their values, in the forms real data files mix (integers,
// short decimals, long decimals, exponents). Shared by generate_inputs and
// number_perftest so that both work on the same kind of text.
//
// Everything is derived from std::mt19937_64's raw output, whose sequence
// the standard fixes, and from snprintf, so a seed gives the same bytes with
// every standard library.
#ifndef DENSESCALE_BENCH_VALUE_MIX_H_
#define DENSESCALE_BENCH_VALUE_MIX_H_

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace densescale {

// How a feature's values are written.
enum class number_form {
  integer,        // "17", "-3"
  short_decimal,  // "0.25", "-3.5"
  long_decimal,   // "0.123456789", "12345.6789012"
  exponent,       // "1.5e-3", "-2E+4"
  mixed,          // each value in one of the four forms above
};

// One feature of a data set: the bounds of its max-min pair, as written,
// and the form of its values.
struct feature_profile {
  number_form form = number_form::mixed;
  double low = 0;   // the first bound's value, as its text reads
  double high = 1;  // the second bound's value, always above `low`
  std::string low_text;
  std::string high_text;
};

// A deterministic source of numbers and of their text.
class value_mix {
 public:
  explicit value_mix(uint64_t seed) : engine_(seed) {}

  // A uniform integer in [0, n); the tiny bias of the modulo is harmless.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  // A uniform real in [lo, hi).
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(engine_() >> 11) * 0x1p-53;
  }

  // `v` written in `form`; `mixed` picks one of the other four.
  std::string text(double v, number_form form) {
    if (form == number_form::mixed) form = static_cast<number_form>(below(4));
    switch (form) {
      case number_form::integer: return format("%.0f", std::round(v));
      case number_form::short_decimal:
        return trim_zeros(decimal(v, 2 + static_cast<int>(below(2))));
      case number_form::long_decimal: return decimal(v, 9 + static_cast<int>(below(5)));
      default: return exponent(v);
    }
  }

  // A feature with a random form and bounds, some narrow, some wide.
  feature_profile feature() { return feature(static_cast<number_form>(below(5))); }

  // A feature whose values are written in `form`, with random bounds.
  feature_profile feature(number_form form) {
    static constexpr double scales[] = {1e-3, 1, 10, 1000, 1e5};
    static constexpr double widths[] = {0.01, 0.5, 2};
    feature_profile f;
    f.form = form;
    for (;;) {
      double scale = scales[below(5)];
      // Integers need a range of several units to be anything but constant.
      if (f.form == number_form::integer && scale < 10) scale = 10;
      const double width = scale * widths[below(3)];
      // A third of the features start at zero, as counts and sizes do.
      const double low = below(3) == 0 ? 0 : scale * uniform(-1, 1);
      f.low_text = bound_text(low, f.form, false);
      f.high_text = bound_text(low + width, f.form, true);
      f.low = std::strtod(f.low_text.c_str(), nullptr);
      f.high = std::strtod(f.high_text.c_str(), nullptr);
      // Rounding to a short form can close a narrow range: draw again.
      if (static_cast<float>(f.low) < static_cast<float>(f.high)) return f;
    }
  }

  // One value of feature `f`: mostly inside its bounds, a few a little
  // outside, as a test set's values are against the training set's range.
  std::string value(const feature_profile& f) {
    const double at = below(20) == 0 ? uniform(-0.05, 1.05) : uniform(0, 1);
    return text(f.low + (f.high - f.low) * at, f.form);
  }

 private:
  template <typename... T>
  static std::string format(const char* pattern, T... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
  }

  // "3.50" -> "3.5", "3.00" -> "3.0": a decimal keeps one digit after the point.
  static std::string trim_zeros(std::string s) {
    while (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s;
  }

  // `v` in fixed notation with about `significant` digits, at least one of
  // them after the point; zero is "0".
  static std::string decimal(double v, int significant) {
    if (v == 0) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = significant - 1 - magnitude;
    return format("%.*f", decimals > 0 ? decimals : 1, v);
  }

  // One to four significant digits and an exponent: "1.5e-3", "-2E+4", "7e2".
  std::string exponent(double v) {
    if (v == 0) return "0e0";
    const int decimals = static_cast<int>(below(4));
    // Round the mantissa first: 9.96 at one decimal is 1.0e1, not 10.0e0.
    std::string digits = format("%.*e", decimals, v);
    const size_t e = digits.find('e');
    const std::string mantissa = digits.substr(0, e);
    const int power = std::atoi(digits.c_str() + e + 1);
    const char* mark = below(4) == 0 ? "E" : "e";
    const char* plus = power >= 0 && below(2) == 0 ? "+" : "";
    return mantissa + mark + plus + std::to_string(power);
  }

  // A bound in the feature's form, rounded outwards for integers so that
  // the range still holds the values drawn inside it.
  std::string bound_text(double v, number_form form, bool upper) {
    if (form == number_form::integer) return format("%.0f", upper ? std::ceil(v) : std::floor(v));
    // Max-min files are written by programs: short or long decimals.
    return trim_zeros(decimal(v, below(2) == 0 ? 3 : 9 + static_cast<int>(below(5))));
  }

  std::mt19937_64 engine_;
};

}  // namespace densescale

#endif  // DENSESCALE_BENCH_VALUE_MIX_H_
