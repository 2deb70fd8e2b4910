// The bodies of the fuzz targets, callable without libFuzzer so that the
// replay test can feed them the corpus and the regression inputs.
#ifndef DENSESCALE_TESTS_FUZZ_FUZZ_TARGETS_H_
#define DENSESCALE_TESTS_FUZZ_FUZZ_TARGETS_H_

#include <cstddef>
#include <cstdint>

namespace densescale {

// The whole run in process: bytes up to the first NUL are the max-min file,
// the rest the test file. Returns 0.
int fuzz_run_input(const uint8_t* data, size_t size);

// The number layer against sscanf on the bytes before the first NUL.
// Returns 0.
int fuzz_numbers_input(const uint8_t* data, size_t size);

}  // namespace densescale

#endif  // DENSESCALE_TESTS_FUZZ_FUZZ_TARGETS_H_
