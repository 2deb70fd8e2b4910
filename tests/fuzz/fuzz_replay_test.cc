// Replays every input kept for the fuzz targets, the seed corpus and the
// regressions, through the targets' own code without libFuzzer, so that
// the ordinary test run holds the core to everything the fuzzers found.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace densescale {

namespace {

namespace fs = std::filesystem;

// Set while an input is replayed: a target must never end the process.
bool replaying = false;

void fail_if_replaying() {
  if (replaying) {
    std::fputs("a fuzz target called exit()\n", stderr);
    std::_Exit(1);
  }
}

// Every file kept for `target`, in name order.
std::vector<fs::path> kept_inputs(const char* target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    fs::path dir = fs::path(DENSESCALE_FUZZ_DIR) / kind / target;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replay(const char* target, int (*entry)(const uint8_t*, size_t)) {
  static bool registered = std::atexit(fail_if_replaying) == 0;
  ASSERT_TRUE(registered);
  std::vector<fs::path> files = kept_inputs(target);
  ASSERT_FALSE(files.empty()) << "no corpus for " << target << " in " << DENSESCALE_FUZZ_DIR;
  for (const fs::path& path : files) {
    std::string bytes = read_bytes(path);
    // A crash ends the test binary: this line names the input that did it.
    std::fprintf(stderr, "replaying %s\n", path.c_str());
    replaying = true;
    try {
      entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const fuzz_failure& failure) {
      ADD_FAILURE() << path << ": " << failure.what();
    }
    replaying = false;
  }
}

TEST(fuzz_replay, run_target_holds_on_every_kept_input) { replay("run", fuzz_run_input); }

TEST(fuzz_replay, numbers_target_agrees_with_sscanf_on_every_kept_input) {
  replay("numbers", fuzz_numbers_input);
}

}  // namespace

}  // namespace densescale
