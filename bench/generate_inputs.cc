// Writes the benchmark's input pairs into a directory, from fixed seeds:
//
//   generate_inputs DIR
//   generate_inputs --repr DIR
//
// DIR/full.maxmin and DIR/full.test: 100 features, 1999 samples, labels 0 to
// 9, each feature in one of the mix's forms.
// DIR/tiny.maxmin and DIR/tiny.test: 2 features, 3 samples, labels -1 and 1.
// DIR/S.maxmin and DIR/S.test for each spelling S of spellings[] below: 100
// features, 1999 samples, every value written that one way.
// With --repr, only DIR/repr_B.maxmin and DIR/repr_B.test for each band B of
// repr_bands[] below: 100 features, 1999 samples, every value in the band
// written as Python's repr writes a double.
//
//   generate_inputs --rows
//
// prints the rows of compare.sh's tables and chart (print_rows below).
//
// The same build writes the same bytes on every run, so that instruction
// counts can be compared across runs and machines.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "spellings.h"
#include "value_mix.h"

namespace densescale {

namespace {

// One data set to write.
struct data_set {
  const char* name;  // file name stem
  uint64_t seed;
  int nfeatures;
  int nsamples;
  bool two_classes;  // labels -1 and 1, else 0 to 9
  bool mixed_forms;  // every feature mixes all forms, else each has one
};

// Writes `text` to `path`; false, with a message, if that fails.
bool write_file(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "generate_inputs: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int error = errno;
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "generate_inputs: %s: %s\n", path.c_str(),
                 std::strerror(written ? errno : error));
    return false;
  }
  return true;
}

// The max-min file and the test file of `set`, one pair or sample a line.
bool write_set(const std::string& dir, const data_set& set) {
  value_mix mix(set.seed);
  std::vector<feature_profile> features;
  std::string maxmin = std::to_string(set.nfeatures) + " " + std::to_string(set.nsamples) + "\n";
  for (int j = 0; j < set.nfeatures; ++j) {
    features.push_back(set.mixed_forms ? mix.feature(number_form::mixed) : mix.feature());
    maxmin += features.back().low_text + " " + features.back().high_text + "\n";
  }
  std::string test;
  for (int i = 0; i < set.nsamples; ++i) {
    test += set.two_classes ? (mix.below(2) == 0 ? "-1" : "1") : std::to_string(mix.below(10));
    for (const feature_profile& f : features) {
      test += ' ';
      test += mix.value(f);
    }
    test += "\n";
  }
  const std::string stem = dir + "/" + set.name;
  return write_file(stem + ".maxmin", maxmin) && write_file(stem + ".test", test);
}

// A full-capacity pair whose values are all written in spelling `how`.
bool write_spelling(const std::string& dir, const spelling& how) {
  value_mix mix(how.seed);
  std::vector<feature_profile> features;
  std::string maxmin = "100 1999\n";
  for (int j = 0; j < 100; ++j) {
    features.push_back(mix.feature(how.integer ? number_form::integer : number_form::long_decimal));
    maxmin += features.back().low_text + " " + features.back().high_text + "\n";
  }
  std::string test;
  for (int i = 0; i < 1999; ++i) {
    test += std::to_string(mix.below(10));
    for (const feature_profile& f : features) {
      test += ' ';
      test += spelled(mix, f, how);
    }
    test += "\n";
  }
  const std::string stem = dir + "/" + how.row.input;
  return write_file(stem + ".maxmin", maxmin) && write_file(stem + ".test", test);
}

// `v` > 0 as Python's repr writes a double: the shortest digits that read
// back as `v`, fixed from 1e-4 up to 1e16, with ".0" for a whole number,
// else one digit, the others after a point, and an exponent of at least two
// digits ("3.4e-05").
std::string python_repr(double v) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, v, std::chars_format::scientific);
  const std::string s(text, error == std::errc() ? end : text);
  const size_t e_at = s.find('e');
  std::string digits = s.substr(0, 1) + (e_at > 1 ? s.substr(2, e_at - 2) : "");
  const int exponent = std::atoi(s.c_str() + e_at + 1);
  if (exponent < -4 || exponent >= 16) {
    char written[16];
    std::snprintf(written, sizeof written, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return s.substr(0, e_at) + written;
  }
  if (exponent < 0) return "0." + std::string(-exponent - 1, '0') + digits;
  if (digits.size() <= static_cast<size_t>(exponent) + 1)
    return digits + std::string(exponent + 1 - digits.size(), '0') + ".0";
  return digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
}

// One band of magnitudes for the --repr inputs.
struct repr_band {
  const char* name;  // the input's file stem
  double low;        // its values are drawn uniformly in [low, high)
  double high;
};

// Python's fixed form below 0.1 has zeros after the point; its exponent
// form starts below 1e-4.
constexpr repr_band repr_bands[] = {
    {"repr_1e-5", 1e-5, 1e-4}, {"repr_1e-4", 1e-4, 1e-3}, {"repr_1e-3", 1e-3, 1e-2},
    {"repr_1e-2", 1e-2, 0.1},  {"repr_0.1", 0.1, 1},      {"repr_1", 1, 1000},
};

// A full-capacity pair whose values all lie in `band`, written by python_repr.
bool write_repr_band(const std::string& dir, const repr_band& band, uint64_t seed) {
  value_mix mix(seed);
  std::string maxmin = "100 1999\n";
  for (int j = 0; j < 100; ++j) maxmin += "0 " + python_repr(band.high) + "\n";
  std::string test;
  for (int i = 0; i < 1999; ++i) {
    test += std::to_string(mix.below(10));
    for (int j = 0; j < 100; ++j) {
      double v = mix.uniform(band.low, band.high);
      test += ' ';
      test += python_repr(v < band.low ? band.low : v);
    }
    test += "\n";
  }
  const std::string stem = dir + "/" + band.name;
  return write_file(stem + ".maxmin", maxmin) && write_file(stem + ".test", test);
}

// Prints the rows of compare.sh's tables and chart, the mix first, a line
// each: the input, its name in the table, its label on the chart, the least
// ratio and the most instructions per value, separated by tabs.
void print_rows() {
  auto print = [](const benchmark_row& r) {
    std::printf("%s\t%s\t%s\t%d\t%d\n", r.input, r.shown, r.chart_label, r.least_ratio,
                r.most_per_value);
  };
  print(mix_row);
  for (const spelling& how : spellings) print(how.row);
}

}  // namespace

}  // namespace densescale

using namespace densescale;

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--rows") == 0) {
    print_rows();
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  const bool repr = argc == 3 && std::strcmp(argv[1], "--repr") == 0;
  if (argc != 2 && !repr) {
    std::fprintf(stderr, "usage: generate_inputs [--repr] DIR | --rows\n");
    return 1;
  }
  if (repr) {
    uint64_t seed = 8101;
    for (const repr_band& band : repr_bands)
      if (!write_repr_band(argv[2], band, seed++)) return 1;
    return 0;
  }
  static constexpr data_set sets[] = {
      {"full", 20240601, 100, 1999, false, false},
      // Six values: mixing the forms in each feature shows them all.
      {"tiny", 20240602, 2, 3, true, true},
  };
  for (const data_set& set : sets)
    if (!write_set(argv[1], set)) return 1;
  for (const spelling& how : spellings)
    if (!write_spelling(argv[1], how)) return 1;
  return 0;
}
