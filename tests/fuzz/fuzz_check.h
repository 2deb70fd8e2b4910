// Invariant checks of the fuzz targets. Under libFuzzer a broken invariant
// aborts, so the fuzzer keeps the input that broke it; inside the replay
// test it throws, so the test names the file and goes on with the others.
#ifndef DENSESCALE_TESTS_FUZZ_FUZZ_CHECK_H_
#define DENSESCALE_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace densescale {

// A broken invariant, as the replay test sees it.
struct fuzz_failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fuzz_fail(const std::string& what) {
#ifdef DENSESCALE_FUZZ_REPLAY
  throw fuzz_failure(what);
#else
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::abort();
#endif
}

// Fails with the condition's text and `detail` (anything that streams)
// unless `condition` holds. The detail is only built on failure.
#define FUZZ_CHECK(condition, detail)                  \
  do {                                                 \
    if (!(condition)) {                                \
      std::ostringstream fuzz_check_text;              \
      fuzz_check_text << #condition << ": " << detail; \
      fuzz_fail(fuzz_check_text.str());                \
    }                                                  \
  } while (0)

}  // namespace densescale

#endif  // DENSESCALE_TESTS_FUZZ_FUZZ_CHECK_H_
