// Writes the benchmark's input pairs into a directory, from fixed seeds:
//
//   generate_inputs DIR
//
// DIR/full.maxmin and DIR/full.test: 100 features, 1999 samples, labels 0 to
// 9, each feature in one of the mix's forms.
// DIR/tiny.maxmin and DIR/tiny.test: 2 features, 3 samples, labels -1 and 1.
// DIR/S.maxmin and DIR/S.test for each spelling S of spellings[] below: 100
// features, 1999 samples, every value written that one way.
//
// The same build writes the same bytes on every run, so that instruction
// counts can be compared across runs and machines.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "value_mix.h"
#include "spellings.h"

namespace {

// One data set to write.
struct data_set {
  const char* name;    // file name stem
  uint64_t seed;
  int nfeatures;
  int nsamples;
  bool two_classes;    // labels -1 and 1, else 0 to 9
  bool mixed_forms;    // every feature mixes all forms, else each has one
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
    std::fprintf(stderr, "generate_inputs: %s: %s\n", path.c_str(), std::strerror(written ? errno : error));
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
  const std::string stem = dir + "/" + how.name;
  return write_file(stem + ".maxmin", maxmin) && write_file(stem + ".test", test);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_inputs DIR\n");
    return 1;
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
