// Times two commands in paired, alternating runs and prints the median wall
// time of each in nanoseconds:
//
//   paired_timer N COMMAND_A... -- COMMAND_B...
//
// Runs one untimed warm-up pair, then A B A B ... until each has run N
// times. Each run's standard output goes to /dev/null; standard error is
// left as it is. The clock runs from just before the process is spawned to
// just after it has been reaped, so it holds exec, the dynamic loader and
// the exit. After each run, off the clock, sync() writes back whatever the
// run left dirty: otherwise the writeback of one command's output file, and
// the journal commit behind it, land in the time of the command after it.
// Any run that does not exit with status 0 ends the timing with status 1.
// Prints "MEDIAN_A MEDIAN_B" on one line.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `argv` with standard output on /dev/null; returns the wall time in
// nanoseconds, or -1 after printing why it failed.
int64_t timed_run(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::fprintf(stderr, "paired_timer: %s: %s\n", argv[0], std::strerror(error));
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("paired_timer: waitpid");
      return -1;
    }
  }
  const auto stop = std::chrono::steady_clock::now();
  ::sync();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "paired_timer: %s did not exit with status 0\n", argv[0]);
    return -1;
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count();
}

// The median of `times`, the mean of the middle two for an even count.
int64_t median(std::vector<int64_t> times) {
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  char** separator =
      std::find_if(argv + 2, argv + argc, [](const char* a) { return std::strcmp(a, "--") == 0; });
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (runs <= 0 || separator == argv + argc || separator == argv + 2 ||
      separator + 1 == argv + argc) {
    std::fprintf(stderr, "usage: paired_timer N COMMAND_A... -- COMMAND_B...\n");
    return 2;
  }
  std::vector<char*> command_a(argv + 2, separator);
  std::vector<char*> command_b(separator + 1, argv + argc);
  command_a.push_back(nullptr);
  command_b.push_back(nullptr);

  // The warm-up pair fills the page cache and the loader's caches.
  if (timed_run(command_a) < 0 || timed_run(command_b) < 0) return 1;
  std::vector<int64_t> times_a;
  std::vector<int64_t> times_b;
  for (int k = 0; k < runs; ++k) {
    const int64_t a = timed_run(command_a);
    if (a < 0) return 1;
    const int64_t b = timed_run(command_b);
    if (b < 0) return 1;
    times_a.push_back(a);
    times_b.push_back(b);
  }
  std::printf("%lld %lld\n", static_cast<long long>(median(times_a)),
              static_cast<long long>(median(times_b)));
  return 0;
}
