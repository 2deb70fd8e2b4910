// End-to-end tests: the built binary run through a shell, as a user runs it.
//
// Every case starts in a fresh directory with the binary on PATH as
// "densescale" (so messages begin "densescale: "), and checks the exit
// status, both output streams byte for byte and every file in the
// directory afterwards. That "densescale" is the build's binary by its
// absolute path, or, when the build is for another machine, a script that
// runs it so through the emulator: a shell that finds on PATH a binary it
// cannot run ("Exec format error") looks on in the directories after it,
// and would run an installed densescale.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process_runner.h"
#include "test_support.h"

namespace densescale {

#ifndef DENSESCALE_BINARY
#error "DENSESCALE_BINARY must name the binary under test"
#endif
// The command that runs a binary of the build's machine, as words for the
// shell, before the binary's path: empty for a native build.
#ifndef DENSESCALE_EMULATOR
#error "DENSESCALE_EMULATOR must give the emulator's command, or be empty"
#endif

namespace {

// A file of a case: its name in the case's directory and its content.
struct file {
  std::string name;
  std::string content;
};

// Which shell runs a case's command.
enum class shell { sh, bash };

// Seconds a run may take before it counts as a hang.
constexpr int run_timeout = 20;

// The script bin/densescale of a sandbox whose directory is `bin`, for a
// build for another machine: it runs the binary under test by its absolute
// path through the emulator (qemu-user, whose -0 sets the program name), as
// the name the script was run by, or "densescale" when a shell found it on
// PATH (and so ran it as bin/densescale). A script of /bin/sh: bash would
// leave the script open on a standard stream that the case closed.
std::string emulator_script(const std::string& bin) {
  return "#!/bin/sh\nname=$0; [ \"$name\" != '" + bin +
         "/densescale' ] || name=densescale\nexec " DENSESCALE_EMULATOR
         " -0 \"$name\" '" DENSESCALE_BINARY "' \"$@\"\n";
}

// A directory with bin/densescale for the binary under test, a link to it
// or the emulator's script, and an empty work directory, case/, where the
// command runs.
class sandbox {
 public:
  sandbox() {
    const std::string launcher = bin() + "/densescale";
    ok_ = make_dirs(DENSESCALE_BINARY) && (std::string(DENSESCALE_EMULATOR).empty()
                                               ? ::symlink(DENSESCALE_BINARY, launcher.c_str()) == 0
                                               : write_file(launcher, emulator_script(bin())) &&
                                                     ::chmod(launcher.c_str(), 0755) == 0);
  }
  // Makes the link to `binary`, a build's binary for this machine, whatever
  // the build is for.
  explicit sandbox(const char* binary) {
    ok_ = make_dirs(binary) && ::symlink(binary, (bin() + "/densescale").c_str()) == 0;
  }
  bool ok() const { return ok_; }
  std::string dir() const { return root_.path() + "/case"; }

  bool write(const std::vector<file>& files) const {
    for (const file& f : files)
      if (!write_file(dir() + "/" + f.name, f.content)) return false;
    return true;
  }

  process_result run(const std::string& command, shell kind = shell::sh) const {
    return run_shell(kind == shell::bash ? "/bin/bash" : "/bin/sh", command, dir(),
                     bin() + ":/usr/bin:/bin", run_timeout);
  }

 private:
  std::string bin() const { return root_.path() + "/bin"; }
  // Makes bin/ and case/, where `binary` can be run.
  bool make_dirs(const char* binary) const {
    return !root_.path().empty() && ::mkdir(bin().c_str(), 0755) == 0 &&
           ::mkdir(dir().c_str(), 0755) == 0 && ::access(binary, X_OK) == 0;
  }

  temp_dir root_;
  bool ok_ = false;
};

// Checks that `dir` holds exactly `expected` (name to snapshot() form).
void expect_files(const std::string& name, const std::map<std::string, std::string>& expected,
                  const std::map<std::string, std::string>& actual) {
  std::map<std::string, std::string> all = expected;
  all.insert(actual.begin(), actual.end());
  for (const auto& [entry, ignored] : all) {
    auto e = expected.find(entry);
    auto a = actual.find(entry);
    std::string want = e == expected.end() ? "<absent>" : e->second;
    std::string got = a == actual.end() ? "<absent>" : a->second;
    EXPECT_EQ(first_difference(want, got), "") << name << ": file " << entry;
  }
}

// ---------------------------------------------------------------------------
// A full-capacity run: 100 features and 1999 samples from a fixed seed, with
// its echo and output written by the C library.

struct generated_run {
  std::string maxmin, test;  // the two inputs
  std::string echo, output;  // standard output and the output file, by fprintf
};

// A float of either sign with a random 24-bit significand, between about
// 2^-12 and 2^12: exact, and of many magnitudes.
float random_float(std::mt19937& bits) {
  uint32_t significand = bits() & 0xffffff;
  int exponent = static_cast<int>(bits() % 25) - 12 - 24;
  float value = std::ldexp(static_cast<float>(significand), exponent);
  return bits() & 1 ? -value : value;
}

generated_run make_full_capacity_run() {
  auto t = std::make_unique<feature_tables>();
  t->nfeatures = max_features;
  t->SIZE = max_samples;
  std::mt19937 bits(20240611);
  for (int j = 0; j < t->nfeatures; ++j) {
    t->ranges[j].first = random_float(bits);
    // Feature 17 has equal bounds, so it writes inf, -inf and -nan.
    t->ranges[j].second = j == 17 ? t->ranges[j].first : random_float(bits);
  }
  for (int i = 1; i <= t->SIZE; ++i) {
    t->labels[i] =
        i % 3 == 0 ? static_cast<int32_t>(bits() % 21) - 10 : static_cast<int32_t>(bits());
    for (int j = 0; j < t->nfeatures; ++j) {
      uint32_t pick = bits() % 8;
      t->values[j][i] = pick == 0   ? t->ranges[j].first
                        : pick == 1 ? t->ranges[j].second
                                    : random_float(bits);
    }
  }
  t->labels[1] = INT32_MIN;
  t->labels[2] = INT32_MAX;

  generated_run run;
  run.maxmin = c_format("%d %d\n", t->nfeatures, t->SIZE);
  for (int j = 0; j < t->nfeatures; ++j)
    run.maxmin += c_format("%.9g %.9g\n", t->ranges[j].first, t->ranges[j].second);
  for (int i = 1; i <= t->SIZE; ++i) {
    run.test += c_format("%d", t->labels[i]);
    for (int j = 0; j < t->nfeatures; ++j) run.test += c_format(" %.9g", t->values[j][i]);
    run.test += "\n";
  }
  run.echo = "4\n" + expected_echo(*t, {t->nfeatures, t->SIZE});
  run.output = expected_output(*t);
  return run;
}

const generated_run& full_capacity() {
  static const generated_run run = make_full_capacity_run();
  return run;
}

// ---------------------------------------------------------------------------
// The table of cases.

// The worked example: bounds 0 10 and -1 1, three samples.
const std::string worked_maxmin = "2 3\n0 10\n-1 1\n";
const std::string worked_test = "1 5 1\n2 20 -1\n-3 -10 0.5\n";
const std::string pairs_echo = "4\n0.000000,   10.000000\n-1.000000,   1.000000\n";
const std::string worked_samples_echo =
    "1 5.000000  1.000000  \n2 20.000000  -1.000000  \n-3 -10.000000  0.500000  \n";
const std::string worked_echo = pairs_echo + worked_samples_echo;
const std::string worked_output =
    "1    0:0.000000    1:1.000000  \n2    0:3.000000    1:-1.000000  \n"
    "-3    0:-3.000000    1:0.500000  \n";
const std::string usage = "usage: maxminfile testfile_withoutcol outputfiledensescale \n";

struct run_case {
  const char* name;
  std::vector<file> files;  // written before the run
  std::string command;      // run in the case's directory
  int status;
  std::string out, err;
  std::vector<file> after;  // entries the run created or changed
  shell kind = shell::sh;
  // False for a case an emulator cannot run: one that names the program
  // with exec -a, which the emulator's script cannot pass on.
  bool runs_emulated = true;
};

// A shell prefix that limits what follows to 4000 KiB of address space:
// the tables are sized for what a run can hold, so that a run at full
// capacity fits where the same job written in plain C fits. None where a
// sanitizer's shadow memory alone takes terabytes of address space, or
// where the emulator's own needs exceed the limit.
std::string address_space_limit() {
#ifdef DENSESCALE_SANITIZED
  return "";
#else
  return std::string(DENSESCALE_EMULATOR).empty() ? "ulimit -v 4000 && " : "";
#endif
}

std::vector<run_case> cases() {
  const std::vector<file> worked = {{"mm", worked_maxmin}, {"t", worked_test}};
  const std::string run = "densescale mm t out";
  // The worked example's max-min file with test file `test`.
  auto with_test = [](const std::string& test) {
    return std::vector<file>{{"mm", worked_maxmin}, {"t", test}};
  };
  // Max-min file `maxmin` with a test file that must never be read.
  auto with_maxmin = [](const std::string& maxmin) {
    return std::vector<file>{{"mm", maxmin}, {"t", "not read\n"}};
  };
  const std::vector<file> full = {{"mm", full_capacity().maxmin}, {"t", full_capacity().test}};
  // 40 samples whose output, of 1280 bytes, is over a limit of one block of
  // either 512 bytes (sh) or 1024 (bash), and whose echo is not.
  std::string forty_test, forty_echo = pairs_echo, forty_output;
  for (int i = 0; i < 40; ++i) {
    forty_test += "1 5 1\n";
    forty_echo += "1 5.000000  1.000000  \n";
    forty_output += "1    0:0.000000    1:1.000000  \n";
  }
  const std::vector<file> forty = {{"mm", "2 40\n0 10\n-1 1\n"}, {"t", forty_test}};
  const std::vector<file> with_old_log = {
      {"mm", worked_maxmin}, {"t", worked_test}, {"log", "old\n"}};
  // clang-format off
  return {
      // name, files, command, status, stdout, stderr, files after, shell
      // --- the main paths
      {"worked_example", worked, run, 0, worked_echo, "", {{"out", worked_output}}},
      {"one_number_per_line_and_all_on_one_line",
       {{"mm", "2\n3\n0\n10\n-1\n1\n"}, {"t", "1 5 1 2 20 -1 -3 -10 0.5"}},
       run, 0, worked_echo, "", {{"out", worked_output}}},
      {"crlf_tab_vertical_tab_form_feed",
       {{"mm", "2 3\r\n0\t10\r\n-1\v1\f\r\n"}, {"t", "1\t5\t1\r\n2\v20\f-1\r\n-3 \t-10\r\n0.5\r\n"}},
       run, 0, worked_echo, "", {{"out", worked_output}}},
      {"surplus_pairs_and_samples_unread",
       {{"mm", worked_maxmin + "7 8\nnot a pair\n"}, {"t", worked_test + "4 1 1\n5 2 2\nnot a sample\n"}},
       run, 0, worked_echo, "", {{"out", worked_output}}},
      // 100 features and 1999 samples, in as little address space as the
      // same job written in plain C needs.
      {"full_capacity", full, address_space_limit() + run, 0, full_capacity().echo, "",
       {{"out", full_capacity().output}}},
      {"arguments_after_the_third_ignored", worked, "densescale mm t out extra", 0,
       "5\n" + worked_echo.substr(2), "", {{"out", worked_output}}},
      {"reversed_bounds_and_negative_zero", {{"mm", "1 3\n10 0\n"}, {"t", "1 10\n2 0\n3 5\n"}}, run, 0,
       "4\n10.000000,   0.000000\n1 10.000000  \n2 0.000000  \n3 5.000000  \n", "",
       {{"out", "1    0:-1.000000  \n2    0:1.000000  \n3    0:-0.000000  \n"}}},
      {"equal_bounds", {{"mm", "1 3\n4 4\n"}, {"t", "1 5\n2 3\n3 4\n"}}, run, 0,
       "4\n4.000000,   4.000000\n1 5.000000  \n2 3.000000  \n3 4.000000  \n", "",
       // 0 / 0: the processor's default NaN, whose sign differs between
       // machines, written as the C library writes it.
       {{"out", "1    0:inf  \n2    0:-inf  \n3    0:" +
                    c_format("%f", reference_scale(at_run_time(4.0f), at_run_time(4.0f),
                                                   at_run_time(4.0f))) +
                    "  \n"}}},
      {"sum_of_bounds_rounded_to_float",
       {{"mm", "1 2\n16777216 16777218\n"}, {"t", "1 16777216\n2 16777218\n"}}, run, 0,
       "4\n16777216.000000,   16777218.000000\n1 16777216.000000  \n2 16777218.000000  \n", "",
       {{"out", "1    0:0.000000  \n2    0:2.000000  \n"}}},
      {"bound_held_in_single_precision", {{"mm", "1 1\n100.000001 200\n"}, {"t", "7 100.000001\n"}},
       run, 0, "4\n100.000000,   200.000000\n7 100.000000  \n", "", {{"out", "7    0:-1.000000  \n"}}},
      {"plus_label_and_fractional_label", {{"mm", "2 2\n0 10\n-1 1\n"}, {"t", "+1 5 1\n1.0 5 1\n"}},
       run, 0, pairs_echo + "1 5.000000  1.000000  \n1 0.000000  5.000000  \n", "",
       {{"out", "1    0:0.000000    1:1.000000  \n1    0:-1.000000    1:5.000000  \n"}}},
      {"label_extremes", {{"mm", "1 2\n0 10\n"}, {"t", "2147483647 5\n-2147483648 10\n"}}, run, 0,
       "4\n0.000000,   10.000000\n2147483647 5.000000  \n-2147483648 10.000000  \n", "",
       {{"out", "2147483647    0:0.000000  \n-2147483648    0:1.000000  \n"}}},
      {"sample_count_zero", with_maxmin("2 0\n0 10\n-1 1\n"), run, 0, pairs_echo, "", {{"out", ""}}},
      {"negative_counts", with_maxmin("-2147483648 -1\nnot read\n"), run, 0, "4\n", "", {{"out", ""}}},
      {"no_features", {{"mm", "0 2\n"}, {"t", "5\n-7\nnot read\n"}}, run, 0, "4\n5 \n-7 \n", "",
       {{"out", "5  \n-7  \n"}}},
      {"negative_feature_count_with_samples", {{"mm", "-1 2\n"}, {"t", "5\n-7\nnot read\n"}}, run,
       0, "4\n5 \n-7 \n", "", {{"out", "5  \n-7  \n"}}},
      {"empty_maxmin_empties_output", {{"mm", ""}, {"t", "not read\n"}, {"out", "stale\n"}}, run, 0,
       "4\n", "", {{"out", ""}}},
      {"blank_maxmin", with_maxmin(" \n\t\r\n"), run, 0, "4\n", "", {{"out", ""}}},
      {"header_of_zero_alone", with_maxmin("0"), run, 0, "4\n", "", {{"out", ""}}},
      {"header_of_two_alone", {{"mm", "2"}, {"t", "not read\n"}, {"out", "stale\n"}}, run, 1, "4\n",
       "densescale: mm:1:2: expected the first bound of feature 0, found end of file\n",
       {{"out", ""}}},

      // --- the command line
      {"no_arguments_relative_path", {}, "../bin/densescale", 1, "1\n",
       "usage: maxminfile testfile_withoutcol outputfile../bin/densescale \n", {}},
      {"two_paths", {{"mm", worked_maxmin}, {"out", "keep\n"}}, "densescale mm out", 1, "3\n", usage, {}},
      {"usage_before_count_in_one_file", worked, "densescale mm t >log 2>&1", 1, "", "",
       {{"log", usage + "3\n"}}},

      // --- files that cannot be used
      {"missing_input", {{"t", worked_test}}, "densescale nope t out", 1, "4\n",
       "densescale: nope: No such file or directory\n", {}},
      // Reading the start of one's own memory fails: nothing is mapped there.
      {"input_read_error", {{"t", worked_test}}, "densescale /proc/self/mem t out", 1, "4\n",
       "densescale: /proc/self/mem: Input/output error\n", {{"out", ""}}},
      {"input_directory_keeps_output", {{"mm", worked_maxmin}, {"out", "keep\n"}},
       "mkdir d && densescale mm d out", 1, "4\n", "densescale: d: Is a directory\n",
       {{"d", "<directory>"}}},
      {"output_is_input_through_dot", worked, "densescale mm t ./t", 1, "4\n",
       "densescale: ./t: output file is an input file\n", {}},
      {"output_is_input_through_symlink", worked, "ln -s mm link && densescale mm t link", 1, "4\n",
       "densescale: link: output file is an input file\n", {{"link", "-> mm"}}},
      {"output_is_input_through_hard_link", worked, "ln t hard && densescale mm t hard", 1, "4\n",
       "densescale: hard: output file is an input file\n", {{"hard", worked_test}}},
      // The shell holds each FIFO open for reading and writing, with an
      // input in it, so the run finds a writer and, as output, a reader.
      {"output_is_the_maxmin_fifo", worked,
       "mkfifo f && exec 3<>f && cat mm >&3 && timeout 5 densescale f t f 3>&-", 1, "4\n",
       "densescale: f: output file is an input file\n", {{"f", "<fifo>"}}},
      {"output_is_the_test_fifo", worked,
       "mkfifo g && exec 4<>g && cat t >&4 && timeout 5 densescale mm g ./g 4>&-", 1, "4\n",
       "densescale: ./g: output file is an input file\n", {{"g", "<fifo>"}}},
      // An output FIFO of its own waits for its reader, as any writer does.
      // The reader comes once the run waits for it in open(), as the kernel
      // tells (or after 5 s where it does not), and gives up after 5 s with
      // no writer, so that a run that fails before it opens the FIFO shows
      // its own status and message, not a hang of the whole case.
      {"output_fifo_whose_reader_comes_late", worked,
       "mkfifo o && { densescale mm t o & } && p=$! && i=0 && while [ $i -lt 100 ]; do "
       "case $(cat /proc/$p/wchan 2>/dev/null) in wait_for_partner|fifo_open) break;; esac; "
       "sleep 0.05; i=$((i + 1)); done; timeout 5 cat o >got; wait $p",
       0, worked_echo, "", {{"o", "<fifo>"}, {"got", worked_output}}},
      // Writing a character device gives nothing back to read from it.
      {"character_device_as_input_and_output", worked, "densescale /dev/null t /dev/null", 0, "4\n",
       "", {}},
      {"output_dev_null", worked, "densescale mm t /dev/null", 0, worked_echo, "", {}},
      // A path to a standard descriptor that was closed at the start leads
      // to the placeholder that keeps its place, which no open() can open.
      {"maxmin_on_closed_standard_input", worked, "densescale /dev/stdin t out <&-", 1, "4\n",
       "densescale: /dev/stdin: No such device or address\n", {}},
      {"test_file_on_closed_standard_input", worked, "densescale mm /dev/fd/0 out <&-", 1, "4\n",
       "densescale: /dev/fd/0: No such device or address\n", {}},
      {"output_on_closed_standard_output", worked, "densescale mm t /proc/self/fd/1 >&-", 1, "",
       "densescale: /proc/self/fd/1: No such device or address\n"
       "densescale: write error: Bad file descriptor\n",
       {}},
      {"output_on_closed_standard_error", worked, "densescale mm t /dev/stderr 2>&-", 1, "4\n", "",
       {}},
      {"dev_null_by_name_with_standard_descriptors_closed", worked,
       "densescale /dev/null t /dev/null <&- 2>&-", 0, "4\n", "", {}},
      // The output file is closed before the echo is flushed at the end.
      {"output_dev_stdout", worked, "set -o pipefail; densescale mm t /dev/stdout | cat", 0,
       worked_output + worked_echo, "", {}, shell::bash},
      // Standard output or standard error may share the output where
      // nothing is overwritten: a pipe, a character device.
      {"output_dev_stderr_on_the_pipe_of_standard_output", worked,
       "set -o pipefail; densescale mm t /dev/stderr 2>&1 | cat", 0, worked_output + worked_echo, "",
       {}, shell::bash},
      {"output_dev_stdout_on_dev_null", worked, "densescale mm t /dev/stdout >/dev/null", 0, "", "",
       {}},
      // But a regular file that standard output or standard error writes
      // would take the bytes of both, each over the other's: however its
      // path leads there, it is refused and keeps what it had, and the
      // echo's first line after it.
      {"output_the_file_of_standard_output", worked, "densescale mm t o >o", 1, "",
       "densescale: o: output file is standard output\n", {{"o", "4\n"}}},
      {"output_dev_stdout_on_a_file", worked, "densescale mm t /dev/stdout >o", 1, "",
       "densescale: /dev/stdout: output file is standard output\n", {{"o", "4\n"}}},
      {"output_dev_stdout_appending_to_a_file", with_old_log, "densescale mm t /dev/stdout >>log", 1,
       "", "densescale: /dev/stdout: output file is standard output\n", {{"log", "old\n4\n"}}},
      {"output_proc_self_fd_1_on_a_file", with_old_log, "densescale mm t /proc/self/fd/1 >>log", 1,
       "", "densescale: /proc/self/fd/1: output file is standard output\n",
       {{"log", "old\n4\n"}}},
      {"output_a_hard_link_to_the_file_of_standard_output", with_old_log,
       "ln log hard && densescale mm t hard >>log", 1, "",
       "densescale: hard: output file is standard output\n",
       {{"log", "old\n4\n"}, {"hard", "old\n4\n"}}},
      {"output_a_symlink_to_the_file_of_standard_output", with_old_log,
       "ln -s log link && densescale mm t link >>log", 1, "",
       "densescale: link: output file is standard output\n", {{"log", "old\n4\n"}, {"link", "-> log"}}},
      {"output_dev_stderr_appending_to_a_file", with_old_log, "densescale mm t /dev/stderr 2>>log", 1,
       "4\n", "", {{"log", "old\ndensescale: /dev/stderr: output file is standard error\n"}}},
      {"output_dev_stderr_appending_to_a_file_with_a_bad_input",
       {{"mm", "abc\n"}, {"t", worked_test}, {"log", "old\n"}}, "densescale mm t /dev/stderr 2>>log",
       1, "4\n", "", {{"log", "old\ndensescale: /dev/stderr: output file is standard error\n"}}},
      // Nor may standard output write into an input, however it reaches
      // it: the run is refused before a byte of the echo, its first line
      // included, reaches the input, and the output is not even made.
      {"standard_output_appending_to_the_test_file", worked, "densescale mm t out >>t", 1, "",
       "densescale: t: input file is standard output\n", {}},
      {"standard_output_appending_to_the_maxmin_file", worked, "densescale mm t out >>mm", 1, "",
       "densescale: mm: input file is standard output\n", {}},
      {"standard_output_over_the_test_file_it_reads", full, "densescale mm t out 1<>t", 1, "",
       "densescale: t: input file is standard output\n", {}},
      {"standard_output_a_hard_link_to_the_test_file", worked,
       "ln t hard && densescale mm t out >>hard", 1, "",
       "densescale: t: input file is standard output\n", {{"hard", worked_test}}},
      // Where standard error writes into an input, no message goes there;
      // the run still fails.
      {"standard_error_appending_to_the_test_file_of_a_failing_run", worked,
       "densescale mm t nodir/out 2>>t", 1, "4\n", "", {}},
      {"standard_error_on_the_maxmin_file_when_the_echo_fails", worked,
       "densescale mm t out 2>>mm >/dev/full", 1, "", "", {{"out", worked_output}}},
      {"output_in_missing_directory", worked, "densescale mm t nodir/out", 1, "4\n",
       "densescale: nodir/out: No such file or directory\n", {}},
      {"output_a_directory", worked, "mkdir d && densescale mm t d", 1, "4\n",
       "densescale: d: Is a directory\n", {{"d", "<directory>"}}},

      // --- names in messages: a name that holds a control byte, DEL, a C1
      // control or a byte that is not UTF-8 is quoted as bash reads it back,
      // so that it reaches no terminal raw and never splits a message.
      {"file_name_with_an_esc_sequence", worked, "densescale \"$(printf 'evil\\033[31mRED')\" t out",
       1, "4\n", "densescale: 'evil'$'\\033''[31mRED': No such file or directory\n", {}},
      {"file_name_with_a_newline", worked, "densescale mm t \"$(printf 'no\\ndir')/out\"", 1, "4\n",
       "densescale: 'no'$'\\n''dir/out': No such file or directory\n", {}},
      {"file_name_not_utf_8", worked, "densescale mm \"$(printf 'caf\\351')\" out", 1, "4\n",
       "densescale: 'caf'$'\\351': No such file or directory\n", {}},
      {"program_name_with_a_title_sequence", worked,
       "exec -a \"$(printf 'x\\033]0;owned\\007')\" densescale nope t out", 1, "4\n",
       "'x'$'\\033'']0;owned'$'\\a': nope: No such file or directory\n", {}, shell::bash,
       false},
      // The empty name, quoted, so that it shows.
      {"empty_file_name", worked, "densescale '' t out", 1, "4\n",
       "densescale: '': No such file or directory\n", {}},
      // Plain names stay as they are, UTF-8, blanks and quotes and all.
      {"plain_file_name_unchanged", worked, "densescale mm t \"caf\xc3\xa9/it's here\"", 1, "4\n",
       "densescale: caf\xc3\xa9/it's here: No such file or directory\n", {}},
      // The usage text keeps the program name as invoked where a script may
      // read it, and quotes it only on a terminal.
      {"usage_keeps_the_program_name_raw_off_a_terminal", {},
       "exec -a \"$(printf 'x\\033[2J')\" densescale", 1, "1\n",
       "usage: maxminfile testfile_withoutcol outputfilex\033[2J \n", {}, shell::bash, false},
      {"usage_quotes_the_program_name_on_a_terminal", {},
       "ln -s ../bin/densescale \"$(printf 'e\\033')\" && script -qec './e?' /dev/null", 1,
       "1\r\nusage: maxminfile testfile_withoutcol outputfile'./e'$'\\033' \r\n", "",
       {{"e\033", "-> ../bin/densescale"}}},

      // --- counts the tables cannot hold
      {"features_over_limit_with_no_samples", with_maxmin("101 0\n"), run, 1, "4\n",
       "densescale: mm:1:1: the feature count 101 is over the limit of 100; scale the features in groups of at most 100, each with its own max-min file, as examples/scale_past_limits.sh does\n", {{"out", ""}}},
      {"samples_over_limit_before_any_pair", with_maxmin("1 2000\n0 1\n"), run, 1, "4\n",
       "densescale: mm:1:3: the sample count 2000 is over the limit of 1999; split the test file "
       "into runs of at most 1999 samples, each with its own max-min file\n",
       {{"out", ""}}},

      // --- text that is not what was expected
      {"header_not_a_number", with_maxmin("abc 3\n"), run, 1, "4\n",
       "densescale: mm:1:1: expected the feature count, found \"abc\"\n", {{"out", ""}}},
      {"bound_not_a_number", with_maxmin("2 3\n0 10\n-1 ?\n"), run, 1, "4\n0.000000,   10.000000\n",
       "densescale: mm:3:4: expected the second bound of feature 1, found \"?\"\n", {{"out", ""}}},
      // A text of exactly the length shown is shown whole, with no "...".
      {"bound_of_exactly_the_shown_length", with_maxmin("2 3\n0 10\n-1 ?" + std::string(39, 'x') + "\n"),
       run, 1, "4\n0.000000,   10.000000\n",
       "densescale: mm:3:4: expected the second bound of feature 1, found \"?" + std::string(39, 'x') +
           "\"\n",
       {{"out", ""}}},
      {"label_not_a_number", with_test("1 5 1\nx 1 2\n"), run, 1, pairs_echo + "1 5.000000  1.000000  \n",
       "densescale: t:2:1: expected the label of sample 2, found \"x\"\n", {{"out", ""}}},
      {"value_non_printable", with_test("1 5 1\n2 3 \x01\x7f\n"), run, 1,
       pairs_echo + "1 5.000000  1.000000  \n2 3.000000  ",
       "densescale: t:2:5: expected the value of feature 1 of sample 2, found \"\\x01\\x7f\"\n",
       {{"out", ""}}},
      // A bad number is quoted whole, however its bytes come in.
      {"quote_of_a_number_its_pipe_brings_late", {{"mm", "1 1 0 1"}},
       "{ printf '1 ab'; sleep 0.5; printf 'cdef\\n'; } | densescale mm /dev/stdin out", 1,
       "4\n0.000000,   1.000000\n1 ",
       "densescale: /dev/stdin:1:3: expected the value of feature 0 of sample 1, found \"abcdef\"\n",
       {{"out", ""}}},
      {"quote_of_a_number_cut_by_the_first_refill",
       {{"mm", "1 1 0 1"}, {"t", "1" + std::string(65534, ' ') + "abcdef\n"}}, run, 1,
       "4\n0.000000,   1.000000\n1 ",
       "densescale: t:1:65536: expected the value of feature 0 of sample 1, found \"abcdef\"\n",
       {{"out", ""}}},
      {"quote_of_a_count_too_long_to_keep_buffered",
       with_maxmin(std::string(60000, ' ') + "1" + std::string(7999, '0') + " 1\n"), run, 1, "4\n",
       "densescale: mm:1:60001: the feature count is out of range (-2147483648 to 2147483647): "
       "\"1000000000000000000000000000000000000000...\"\n",
       {{"out", ""}}},
      // A writer that stalls for good holds the run up for a bounded time.
      {"quote_of_a_number_whose_writer_stalls", {{"mm", "1 1 0 1"}},
       "mkfifo p && exec 3<>p && printf '1 ab' >&3 && timeout 5 densescale mm p out 3>&-", 1,
       "4\n0.000000,   1.000000\n1 ",
       "densescale: p:1:3: expected the value of feature 0 of sample 1, found \"ab\"\n",
       {{"p", "<fifo>"}, {"out", ""}}},
      // A test file that ends early says what the max-min file asked for.
      {"test_file_ends_early", with_test("1 5 1\n"), run, 1, pairs_echo + "1 5.000000  1.000000  \n",
       "densescale: t:2:1: expected the label of sample 2, found end of file; the max-min file "
       "asks for 3 samples of 2 features"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)\n",
       {{"out", ""}}},
      {"test_file_ends_within_a_sample", with_test("1 5 1\n2 20"), run, 1,
       pairs_echo + "1 5.000000  1.000000  \n2 20.000000  ",
       "densescale: t:2:5: expected the value of feature 1 of sample 2, found end of file; the "
       "max-min file asks for 3 samples of 2 features"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)\n",
       {{"out", ""}}},
      {"first_two_arguments_swapped", worked, "densescale t mm out", 1,
       "4\n1.000000,   2.000000\n2 3.000000  \n0 10.000000  \n-1 1.000000  \n",
       "densescale: mm:4:1: expected the label of sample 4, found end of file; the max-min file "
       "asks for 5 samples of 1 feature"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)\n",
       {{"out", ""}}},
      // Spreadsheets and editors may start a UTF-8 file with a byte-order mark.
      {"byte_order_mark_in_maxmin", with_maxmin("\xef\xbb\xbf" + worked_maxmin), run, 1, "4\n",
       "densescale: mm:1:1: expected the feature count, found a UTF-8 byte-order mark\n",
       {{"out", ""}}},
      {"byte_order_mark_in_test_file", with_test("\xef\xbb\xbf" + worked_test), run, 1, pairs_echo,
       "densescale: t:1:1: expected the label of sample 1, found a UTF-8 byte-order mark\n",
       {{"out", ""}}},
      {"count_overflow", with_maxmin("4294967297 1\n"), run, 1, "4\n",
       "densescale: mm:1:1: the feature count is out of range (-2147483648 to 2147483647): "
       "\"4294967297\"\n",
       {{"out", ""}}},
      {"label_overflow_above", {{"mm", "1 2\n0 10\n"}, {"t", "1 5\n2147483648 5\n"}}, run, 1,
       "4\n0.000000,   10.000000\n1 5.000000  \n",
       "densescale: t:2:1: the label of sample 2 is out of range (-2147483648 to 2147483647): "
       "\"2147483648\"\n",
       {{"out", ""}}},
      {"label_overflow_below", {{"mm", "1 2\n0 10\n"}, {"t", "-2147483649 5\n"}}, run, 1,
       "4\n0.000000,   10.000000\n",
       "densescale: t:1:1: the label of sample 1 is out of range (-2147483648 to 2147483647): "
       "\"-2147483649\"\n",
       {{"out", ""}}},

      // --- writes that fail
      // A file-size limit fails a write as a full disk does: the output
      // file, over the limit, is emptied; the echo, behind a pipe, is whole.
      {"output_over_the_file_size_limit", forty,
       "set -o pipefail; (ulimit -f 1 && exec densescale mm t out) | cat", 1, forty_echo,
       "densescale: out: File too large\n", {{"out", ""}}, shell::bash},
      // The log starts past the limit, so the echo fails at its first block,
      // while the samples are read; the output file is still written whole.
      {"stdout_over_the_file_size_limit", full,
       "truncate -s 9M log && ulimit -f 8000 && densescale mm t out >>log; s=$?; "
       "wc -c <log >size; rm log; exit $s",
       1, "", "densescale: write error: File too large\n",
       {{"size", "9437184\n"}, {"out", full_capacity().output}}},
      {"output_on_dev_full", worked, "densescale mm t /dev/full", 1, worked_echo,
       "densescale: /dev/full: No space left on device\n", {}},
      {"stdout_on_dev_full", worked, run + " >/dev/full", 1, "",
       "densescale: write error: No space left on device\n", {{"out", worked_output}}},
      {"stdout_closed", worked, run + " >&-", 1, "", "densescale: write error: Bad file descriptor\n",
       {{"out", worked_output}}},
      // The echo is far bigger than a pipe holds, so head has gone before
      // most of it is written.
      {"stdout_pipe_closed_after_first_line", full, run + " | head -n 1; exit ${PIPESTATUS[0]}", 0,
       "4\n", "", {{"out", full_capacity().output}}, shell::bash},

      // --- inputs that are not plain files
      // Both inputs are FIFOs whose writer stays open: all the run needs
      // is in them, and nothing more ever comes.
      {"fifos_whose_writer_stays_open", worked,
       "mkfifo f g && exec 3<>f 4<>g && cat mm >&3 && cat t >&4 && "
       "timeout 5 densescale f g out 3>&- 4>&-",
       0, worked_echo, "", {{"f", "<fifo>"}, {"g", "<fifo>"}, {"out", worked_output}}},
      {"process_substitution", worked, "densescale <(cat mm) <(cat t) out", 0, worked_echo, "",
       {{"out", worked_output}}, shell::bash},
      {"endless_surplus_after_the_samples", worked,
       "mkfifo big && { { cat t; yes ''; } >big & } && timeout 5 densescale mm big out", 0, worked_echo,
       "", {{"big", "<fifo>"}, {"out", worked_output}}},
  };
  // clang-format on
}

// Checks what the run of case `c`, named `name`, did in `box`.
void expect_case(const run_case& c, const std::string& name, const sandbox& box,
                 const process_result& r) {
  EXPECT_EQ(r.status, c.status) << name << ": exit status of: " << c.command;
  EXPECT_EQ(first_difference(c.out, r.out), "") << name << ": standard output";
  EXPECT_EQ(first_difference(c.err, r.err), "") << name << ": standard error";
  std::map<std::string, std::string> expected;
  for (const file& f : c.files) expected[f.name] = f.content;
  for (const file& f : c.after) expected[f.name] = f.content;
  expect_files(name, expected, snapshot(box.dir()));
}

// Runs every case of the table with `prefix` before its command.
void expect_cases(const std::string& mode, const std::string& prefix) {
  const bool emulated = !std::string(DENSESCALE_EMULATOR).empty();
  for (const run_case& c : cases()) {
    std::string name = c.name + mode;
    if (emulated && !c.runs_emulated) {
      std::printf("%s: not run under the emulator\n", name.c_str());
      continue;
    }
    sandbox box;
    ASSERT_TRUE(box.ok()) << name << ": cannot set up the directory";
    ASSERT_TRUE(box.write(c.files)) << name << ": cannot write the files";
    expect_case(c, name, box, box.run(prefix + c.command, c.kind));
  }
}

// A shell prefix that gives what follows a stack of 64 KiB, or ends the
// case with a status no case expects.
const std::string small_stack = "ulimit -s 64 || exit 125; ";

TEST(run, cases) { expect_cases("", ""); }

// The whole table again on a 64 KiB stack: a run keeps its buffers in
// static storage, as it keeps its tables.
TEST(run, cases_on_a_64_kib_stack) { expect_cases(" (64 KiB stack)", small_stack); }

// ---------------------------------------------------------------------------
// Cases that need root: a file system of their own, a loop device, a device
// node. A command that cannot set up what it needs exits with status 77,
// and its case is skipped, the others still run. A file system is mounted
// in a mount namespace of the command's own (unshare -m), so that it goes
// with the command's last process whatever ends it; a loop device is
// detached by the command that set it up, on SIGTERM too.

// The status of a command that could not set up its case.
constexpr int cannot_set_up = 77;

// A shell prefix that runs what follows in a mount namespace of its own, with
// the command's directory holding `dir` for a tmpfs of `size`, and exits
// 77 where that cannot be done. What follows runs in sh -c '...', so it
// must hold no single quote.
// clang-format off
std::string in_a_tmpfs(const std::string& dir, const std::string& size) {
  return "mkdir " + dir + " && { unshare -m true || exit 77; } && unshare -m sh -c '"
         "mount -t tmpfs -o size=" + size + " tmpfs " + dir + " || exit 77; ";
}
// clang-format on

// A shell prefix that sets up img, the case's file, as a loop device, $d,
// with a second node, disk, in the command's directory, and with
// `partitions` also two partitions of 4 KiB side by side, at 4 KiB and
// 8 KiB, and their nodes p1 and p2. Exits 77 where that cannot be done.
// The nodes are made from sysfs rather than looked for in /dev, so that no
// run can create a file in /dev in place of a missing node.
//
// A device writes what it holds through to img when its last opener closes
// it, and another program (udev, blkid) may have it open then: so on exit
// the command flushes each node to img before it lets the device go, and
// retries the removal of a mapper device that such a program holds.
//
// With `mapped`, the sysfs directory of one of those devices under
// /sys/block/$n ("" for the loop device itself, "/${n}p2" for p2), it also
// sets up a device-mapper device, mapped, that maps all of that device's
// first 4 KiB, and its node, mapped.
// clang-format off
std::string on_a_loop_device(bool partitions, const char* mapped = nullptr) {
  std::string prefix =
      "d=$(losetup -f --show img) || exit 77; m=densescale_test_$$; "
      "trap '[ ! -b upper ] || sync upper; [ -z \"$d2\" ] || losetup -d \"$d2\"; "
      "for f in mapped p2 p1 disk; do [ ! -b $f ] || sync $f; done; "
      "[ -z \"$mapper\" ] || dmsetup remove --retry $m; delpart \"$d\" 2 2>/dev/null; "
      "delpart \"$d\" 1 2>/dev/null; losetup -d \"$d\"' EXIT; "
      "trap 'exit 124' TERM; n=${d#/dev/}; "
      "mknod disk b $(tr : ' ' </sys/block/$n/dev) || exit 77; ";
  if (partitions)
    prefix +=
        "addpart \"$d\" 1 8 8 && addpart \"$d\" 2 16 8 && "
        "mknod p1 b $(tr : ' ' </sys/block/$n/${n}p1/dev) && "
        "mknod p2 b $(tr : ' ' </sys/block/$n/${n}p2/dev) || exit 77; ";
  // Only where the kernel has device-mapper: dmsetup would make its
  // control node in /dev even where it has not.
  if (mapped != nullptr)
    prefix += std::string("grep -qw device-mapper /proc/misc || "
                          "{ echo the kernel has no device-mapper >&2; exit 77; }; "
                          "dmsetup create $m --table \"0 8 linear $(cat /sys/block/$n") +
              mapped + "/dev) 0\" && mapper=1 && "
              "mknod mapped b $(dmsetup info -c --noheadings -o major,minor $m | tr : ' ') || exit 77; ";
  return prefix;
}
// clang-format on

// A shell fragment, after on_a_loop_device's prefix, that sets up a second
// loop device, $d2, over `file` (a file, or the node disk), with losetup's
// `options`, and its node, upper, in the command's directory; exits 77
// where that cannot be done. The prefix's exit trap flushes it and lets it
// go first.
std::string and_a_second_loop_device(const std::string& file, const std::string& options = "") {
  return "d2=$(losetup -f --show " + options + " " + file +
         ") || exit 77; "
         "mknod upper b $(tr : ' ' </sys/block/${d2#/dev/}/dev) || exit 77; ";
}

// A shell fragment, after and_a_second_loop_device, that runs `command`
// (which holds no double quote or $) in a mount namespace of its own where
// sysfs shows $d2 as a device stacked on the devices that `slaves` lists
// (shell words that give "MAJOR:MINOR" numbers), and as nothing else: a
// tree of the case's own, fake/, bound over $d2's directory in sysfs, as
// md and device-mapper devices show theirs. Exits 77 where that cannot be
// done.
// clang-format off
std::string with_upper_stacked_on(const std::string& slaves, const std::string& command) {
  return "mkdir -p fake/slaves && cat /sys/block/${d2#/dev/}/dev >fake/dev && i=0 && "
         "for s in " + slaves + "; do i=$((i + 1)); mkdir fake/slaves/s$i && echo $s >fake/slaves/s$i/dev; "
         "done && { unshare -m true || exit 77; } && unshare -m sh -c \"mount --bind fake "
         "$(readlink -f /sys/block/${d2#/dev/}) || exit 77; " + command + "\"; s=$?; rm -r fake; exit $s";
}
// clang-format on

// A shell prefix that makes fs.img, a small ext4 file system that holds
// mm and t, and, in a mount namespace of its own, mounts it read-only on
// mnt through a loop device, then runs what follows in sh -c '...' (which
// must hold no single quote and end the quote). Exits 77 where that cannot
// be done. A copy, before, keeps the image as it was made, to compare.
std::string on_a_file_system_image() {
  return "mkdir content mnt && cp mm t content && truncate -s 1M fs.img && "
         "{ mkfs.ext4 -q -O ^has_journal -d content fs.img || exit 77; } && rm -r content && cp fs.img before && "
         "{ unshare -m true || exit 77; } && unshare -m sh -c 'mount -o loop,ro fs.img mnt || exit 77; ";
}

// The shell suffix after on_a_file_system_image's command: the file image
// says whether fs.img is still the image that was made.
const std::string image_kept =
    "'; s=$?; cmp -s fs.img before && echo kept >image || echo changed >image; rm fs.img before; "
    "rmdir mnt; exit $s";

// A shell prefix for a command that runs it with descriptors 0 to 2 alone
// (whatever the test runner and the shell left open) and room for three
// more, the run's three files: every other open() fails (EMFILE). Quoted
// with double quotes only, so that it can stand within sh -c '...'. Not
// under an emulator, which takes descriptors of its own.
const std::string few_descriptors =
    "bash -c \"for f in /proc/\\$\\$/fd/*; do f=\\${f##*/}; [ \\$f -gt 2 ] && "
    "eval \\\"exec \\$f>&-\\\"; done; exec prlimit --nofile=6 \\\"\\$@\\\"\" few ";

// The message that refuses an output, `path`, that is an input.
std::string refusal(const std::string& path) {
  return "densescale: " + path + ": output file is an input file\n";
}

// An image of 32 KiB, zeros but for each text of `parts` at its offset.
std::string image_with(std::initializer_list<std::pair<size_t, std::string_view>> parts) {
  std::string image(32 * 1024, '\0');
  for (const auto& [at, text] : parts) image.replace(at, text.size(), text);
  return image;
}

// The max-min file, and a 32 KiB image, img, that starts with the test file.
std::vector<file> looped_test_files() {
  return {{"mm", worked_maxmin}, {"img", image_with({{0, worked_test}})}};
}

// A disk of 32 KiB that holds the worked max-min file at its start and at
// the start of the partition p1, 4 KiB on; p2, 8 KiB on, holds zeros, or,
// `with_output`, the worked example's output.
std::string partitioned_image(bool with_output) {
  if (!with_output) return image_with({{0, worked_maxmin}, {4096, worked_maxmin}});
  return image_with({{0, worked_maxmin}, {4096, worked_maxmin}, {8192, worked_output}});
}

std::vector<run_case> privileged_cases() {
  const std::vector<file> worked = {{"mm", worked_maxmin}, {"t", worked_test}};
  const std::vector<file> full = {{"mm", full_capacity().maxmin}, {"t", full_capacity().test}};
  const std::string written = partitioned_image(true);
  const std::vector<file> disk = {{"img", partitioned_image(false)}, {"t", worked_test}};
  const std::vector<file> nodes = {{"disk", "<other>"}};
  const std::vector<file> partition_nodes = {
      {"disk", "<other>"}, {"p1", "<other>"}, {"p2", "<other>"}};
  // clang-format off
  return {
      // name, files, command, status, stdout, stderr, files after
      // A full file system fails a write; the output file is emptied, not
      // left cut where the file system filled up.
      {"output_on_a_full_file_system", full,
       in_a_tmpfs("fs", "64k") + "densescale mm t fs/out; s=$?; wc -c <fs/out >size; exit $s'", 1,
       full_capacity().echo, "densescale: fs/out: No space left on device\n",
       {{"fs", "<directory>"}, {"size", "0\n"}}},
      // A block device as an input and the output is refused, and keeps its
      // bytes. (The link's target, a /dev/loop node, differs from run to run.)
      {"output_the_maxmin_block_device", disk,
       on_a_loop_device(false) + "ln -s \"$d\" dev && densescale dev t dev; s=$?; rm dev; exit $s",
       1, "4\n", refusal("dev"), nodes},
      // Two nodes of one block device are one device: the output may not
      // overwrite the input through either of them.
      {"output_a_second_node_of_the_input_block_device", disk,
       on_a_loop_device(false) + "densescale \"$d\" t disk", 1, "4\n", refusal("disk"), nodes},
      {"output_a_symlink_to_a_second_node_of_the_input", disk,
       on_a_loop_device(false) + "ln -s disk link && densescale \"$d\" t link", 1, "4\n",
       refusal("link"), {{"disk", "<other>"}, {"link", "-> disk"}}},
      // A partition overlaps the disk that holds it, either way round...
      {"output_a_partition_of_the_input_disk", disk,
       on_a_loop_device(true) + "densescale \"$d\" t p1", 1, "4\n", refusal("p1"), partition_nodes},
      {"output_the_disk_of_the_input_partition", disk,
       on_a_loop_device(true) + "densescale p1 t disk", 1, "4\n", refusal("disk"), partition_nodes},
      // Two file systems may give an input and the output the same inode
      // number: they are two files all the same.
      {"input_and_output_of_one_inode_number_on_two_file_systems", worked,
       "mkdir a b && { unshare -m true || exit 77; } && unshare -m sh -c '"
       "mount -t tmpfs -o size=64k tmpfs a && mount -t tmpfs -o size=64k tmpfs b || exit 77; "
       "cp mm a/mm && : >b/out && [ $(stat -c %i a/mm) = $(stat -c %i b/out) ] || "
       "{ echo no two files of one inode number >&2; exit 77; }; "
       "densescale a/mm t b/out; s=$?; cp b/out got; exit $s'",
       0, worked_echo, "", {{"a", "<directory>"}, {"b", "<directory>"}, {"got", worked_output}}},
#ifdef DENSESCALE_NO_SOCKETS
      // Where no socket can be made, a closed standard descriptor still
      // keeps its place with one that no path can open.
      {"maxmin_on_closed_standard_input_without_sockets",
       {{"mm", worked_maxmin}, {"t", worked_test}, {"out", "keep\n"}},
       "'" DENSESCALE_NO_SOCKETS "' densescale /dev/stdin t out <&-", 1, "4\n",
       "densescale: /dev/stdin: " + std::string(std::strerror(ELOOP)) + "\n", {}},
      {"output_on_closed_standard_error_without_sockets", worked,
       "'" DENSESCALE_NO_SOCKETS "' densescale mm t /dev/stderr 2>&-", 1, "4\n", "", {}},
      {"output_on_closed_standard_output_without_sockets", worked,
       "'" DENSESCALE_NO_SOCKETS "' densescale mm t /dev/fd/1 >&-", 1, "",
       "densescale: /dev/fd/1: " + std::string(std::strerror(ELOOP)) + "\n"
       "densescale: write error: " + std::string(std::strerror(EBADF)) + "\n", {}},
#endif
      // The file system's image, or a second loop device over it, is the
      // storage of the inputs on it.
      {"output_the_image_under_the_inputs_file_system", worked,
       on_a_file_system_image() + "densescale mnt/mm mnt/t fs.img" + image_kept, 1, "4\n",
       refusal("fs.img"), {{"image", "kept\n"}}},
      {"output_a_second_loop_device_over_the_image", worked,
       on_a_file_system_image() + "d=$(losetup -f --show fs.img) || exit 77; "
       "mknod second b $(tr : \" \" </sys/block/${d#/dev/}/dev) || exit 77; "
       "densescale mnt/mm mnt/t second; s=$?; sync second; rm second; losetup -d $d; exit $s" + image_kept,
       1, "4\n", refusal("second"), {{"image", "kept\n"}}},
      {"standard_output_on_the_image_under_the_inputs_file_system", worked,
       on_a_file_system_image() + "densescale mnt/mm mnt/t out >>fs.img" + image_kept, 1, "",
       "densescale: mnt/mm: input file is standard output\n", {{"image", "kept\n"}}},
      {"too_few_descriptors_to_look_under_the_inputs_file_system", worked,
       on_a_file_system_image() + few_descriptors + "densescale mnt/mm mnt/t fs.img >echo 2>err" +
           image_kept,
       1, "", "",
       {{"image", "kept\n"}, {"echo", "4\n"},
        {"err", "densescale: fs.img: cannot tell whether it shares bytes with an input: " +
                    std::string(std::strerror(EMFILE)) + "\n"}}, shell::sh, false},
      // Files that no block device is among need nothing from sysfs.
      {"plain_files_without_sysfs", worked,
       "{ unshare -m true || exit 77; } && unshare -m sh -c 'umount -l /sys || exit 77; "
       "densescale mm t out >echo 2>err'", 0, "", "",
       {{"out", worked_output}, {"echo", worked_echo}, {"err", ""}}},
      // Any other output may take what the inputs on the image give.
      {"inputs_on_a_file_system_image", worked,
       on_a_file_system_image() + "densescale mnt/mm mnt/t out" + image_kept, 0, worked_echo, "",
       {{"image", "kept\n"}, {"out", worked_output}}},
      // ...but not the partition beside it, which the output may fill.
      {"output_the_partition_beside_the_input_partition", disk,
       on_a_loop_device(true) + "densescale p1 t p2", 0, worked_echo, "",
       {{"img", written}, {"disk", "<other>"}, {"p1", "<other>"}, {"p2", "<other>"}}},
      {"output_the_partition_before_the_input_partition",
       {{"img", image_with({{8192, worked_maxmin}})}, {"t", worked_test}},
       on_a_loop_device(true) + "densescale p2 t p1", 0, worked_echo, "",
       {{"img", image_with({{4096, worked_output}, {8192, worked_maxmin}})}, {"disk", "<other>"},
        {"p1", "<other>"}, {"p2", "<other>"}}},
  };
  // clang-format on
}

// A loop device counts as the file behind it, either way round.
// clang-format off
std::vector<run_case> loop_device_cases() {
  const std::vector<file> looped_test = looped_test_files();
  const std::string written = image_with({{0, worked_output}});
  const std::string echo_line = image_with({{0, "4\n"}});
  const std::vector<file> looped_zeros = {
      {"mm", worked_maxmin}, {"t", worked_test}, {"img", image_with({})}};
  const std::vector<file> nodes = {{"disk", "<other>"}};
  // The same, and a second image of zeros, img2, for a second device.
  std::vector<file> looped_test_and_zeros = looped_test, looped_zeros_and_zeros = looped_zeros;
  looped_test_and_zeros.push_back({"img2", image_with({})});
  looped_zeros_and_zeros.push_back({"img2", image_with({})});
  const std::vector<file> upper_nodes = {{"disk", "<other>"}, {"upper", "<other>"}};
  return {
      // name, files, command, status, stdout, stderr, files after
      {"output_a_loop_device_over_the_test_file", looped_test,
       on_a_loop_device(false) + "densescale mm img disk", 1, "4\n", refusal("disk"), nodes},
      {"test_file_a_loop_device_over_the_output", looped_test,
       on_a_loop_device(false) + "densescale mm disk img", 1, "4\n", refusal("img"), nodes},
      {"output_a_loop_device_over_an_unrelated_file", looped_zeros,
       on_a_loop_device(false) + "densescale mm t disk", 0, worked_echo, "",
       {{"img", written}, {"disk", "<other>"}}},
      // The file behind a loop device is the one the loop driver holds,
      // whatever name sysfs gives it: here a name that was removed, while a
      // hard link still names the file.
      {"output_a_loop_device_over_a_removed_name_of_the_test_file", looped_test,
       on_a_loop_device(false) + "ln img hard && rm img && densescale mm hard disk; s=$?; "
       "ln hard img && rm hard; exit $s", 1, "4\n", refusal("disk"), nodes},
      {"test_file_a_loop_device_over_a_removed_name_of_the_output", looped_test,
       on_a_loop_device(false) + "ln img hard && rm img && densescale mm disk hard; s=$?; "
       "ln hard img && rm hard; exit $s", 1, "4\n", refusal("hard"), nodes},
      // Or a name from a bind mount that has gone since, which sysfs shows
      // as /img.
      {"output_a_loop_device_set_up_through_a_bind_mount_gone_since", looped_test,
       "mkdir bm && { unshare -m true || exit 77; } && unshare -m sh -c '"
       "mount --bind . bm || exit 77; d=$(losetup -f --show bm/img) || exit 77; "
       "trap \"[ ! -b disk ] || sync disk; losetup -d $d\" EXIT; umount -l bm; "
       "mknod disk b $(tr : \" \" </sys/block/${d#/dev/}/dev) || exit 77; densescale mm img disk'",
       1, "4\n", refusal("disk"), {{"bm", "<directory>"}, {"disk", "<other>"}}},
      // A loop device over a loop device, or a partition of one, over the
      // test file.
      {"output_a_loop_device_over_the_test_loop_device", looped_test,
       on_a_loop_device(false) + and_a_second_loop_device("disk") + "densescale mm img upper", 1,
       "4\n", refusal("upper"), upper_nodes},
      {"output_a_partition_of_a_loop_device_over_the_test_file", looped_test,
       on_a_loop_device(true) + "densescale mm img p2", 1, "4\n", refusal("p2"),
       {{"disk", "<other>"}, {"p1", "<other>"}, {"p2", "<other>"}}},
      // Two loop devices over one file share only the bytes both show, from
      // each one's offset to its size limit.
      {"output_a_loop_device_beside_the_input_loop_device_in_one_file",
       {{"img", image_with({{0, worked_maxmin}})}, {"t", worked_test}},
       on_a_loop_device(false) + and_a_second_loop_device("img", "-o 4096 --sizelimit 4096") +
           "d3=$(losetup -f --show --sizelimit 4096 img) || exit 77; "
           "mknod low b $(tr : ' ' </sys/block/${d3#/dev/}/dev) || exit 77; "
           "densescale low t upper; s=$?; rm low; losetup -d $d3; exit $s",
       0, worked_echo, "", {{"img", image_with({{0, worked_maxmin}, {4096, worked_output}})},
                           {"disk", "<other>"}, {"upper", "<other>"}}},
      {"output_a_loop_device_over_the_input_loop_devices_bytes_in_one_file",
       {{"img", image_with({{0, worked_maxmin}})}, {"t", worked_test}},
       on_a_loop_device(false) + and_a_second_loop_device("img", "-o 512 --sizelimit 4096") +
           "densescale disk t upper", 1, "4\n", refusal("upper"), upper_nodes},
      // What cannot be read is not taken for "nothing shared": with too
      // few descriptors left for sysfs, or without sysfs, the run is refused.
      // (Standard output and standard error go to files that no one else
      // holds, which need no look under the inputs' file system, unlike the
      // test's own, which it reads while the run writes.)
      {"output_a_loop_device_with_too_few_descriptors_left", looped_test,
       on_a_loop_device(false) + few_descriptors + "densescale mm img disk >echo 2>err", 1, "", "",
       {{"disk", "<other>"}, {"echo", "4\n"},
        {"err", "densescale: disk: cannot tell whether it shares bytes with an input: " +
                    std::string(std::strerror(EMFILE)) + "\n"}}, shell::sh, false},
      {"test_file_a_loop_device_with_too_few_descriptors_left", looped_test,
       on_a_loop_device(false) +
           "set -o pipefail; { " + few_descriptors + "densescale mm disk img | cat >echo; } 2>&1 | cat",
       1, "densescale: img: cannot tell whether it shares bytes with an input: " +
           std::string(std::strerror(EMFILE)) + "\n", "",
       {{"disk", "<other>"}, {"echo", "4\n"}}, shell::bash, false},
      // Nor where standard output or standard error writes into such an
      // input: the run is refused before the echo reaches it, and no
      // message goes where it may write into the input.
      {"standard_output_and_error_with_too_few_descriptors_left", looped_test,
       on_a_loop_device(false) + few_descriptors + "densescale mm disk out >echo 2>err", 1, "", "",
       {{"disk", "<other>"}, {"echo", ""}, {"err", ""}}, shell::sh, false},
      {"standard_output_with_too_few_descriptors_left", looped_test,
       on_a_loop_device(false) + "set -o pipefail; " + few_descriptors + "densescale mm disk out 2>&1 >echo | cat",
       1, "densescale: disk: cannot tell whether standard output writes into it: " +
           std::string(std::strerror(EMFILE)) + "\n", "",
       {{"disk", "<other>"}, {"echo", ""}}, shell::bash, false},
      {"output_a_loop_device_without_sysfs", looped_test,
       on_a_loop_device(false) + "{ unshare -m true || exit 77; } && "
       "unshare -m sh -c 'umount -l /sys || exit 77; densescale mm img disk >echo 2>err'", 1, "", "",
       {{"disk", "<other>"}, {"echo", "4\n"},
        {"err", "densescale: disk: cannot tell whether it shares bytes with an input: " +
                    std::string(std::strerror(ENOENT)) + "\n"}}},
      // A stacked device, as sysfs shows it (here a tree of the test's own),
      // shares bytes with every device beneath it; where it is stacked on
      // more devices than the run follows, or deeper, it counts as sharing
      // bytes with anything.
      {"output_stacked_on_the_test_loop_device", looped_test_and_zeros,
       on_a_loop_device(false) + and_a_second_loop_device("img2") +
           with_upper_stacked_on("$(cat /sys/block/$n/dev)", "densescale mm img upper"),
       1, "4\n", refusal("upper"), upper_nodes},
      {"output_stacked_on_an_unrelated_loop_device", looped_zeros_and_zeros,
       on_a_loop_device(false) + and_a_second_loop_device("img2") +
           with_upper_stacked_on("$(cat /sys/block/$n/dev)", "densescale mm t upper"),
       0, worked_echo, "", {{"disk", "<other>"}, {"upper", "<other>"}, {"img2", written}}},
      {"output_stacked_on_more_devices_than_the_run_follows", looped_zeros_and_zeros,
       on_a_loop_device(false) + and_a_second_loop_device("img2") +
           with_upper_stacked_on("$(for i in $(seq 65); do cat /sys/block/$n/dev; done)",
                                 "densescale mm t upper"),
       1, "4\n", refusal("upper"), upper_nodes},
      {"output_stacked_on_itself", looped_zeros_and_zeros,
       on_a_loop_device(false) + and_a_second_loop_device("img2") +
           with_upper_stacked_on("$(cat /sys/block/${d2#/dev/}/dev)", "densescale mm t upper"),
       1, "4\n", refusal("upper"), upper_nodes},
      // A block device, like a regular file, may not be where standard
      // output writes too.
      {"output_the_block_device_of_standard_output", looped_zeros,
       on_a_loop_device(false) + "densescale mm t disk >disk", 1, "",
       "densescale: disk: output file is standard output\n", {{"img", echo_line}, {"disk", "<other>"}}},
  };
}

// A device-mapper device shares bytes with every device beneath it: its
// rows are skipped, the others still run, where the kernel has none.
std::vector<run_case> mapper_device_cases() {
  const std::vector<file> looped_test = looped_test_files();
  const std::vector<file> mapped_nodes = {{"disk", "<other>"}, {"mapped", "<other>"}};
  const std::vector<file> partition_mapped_nodes = {
      {"disk", "<other>"}, {"p1", "<other>"}, {"p2", "<other>"}, {"mapped", "<other>"}};
  return {
      {"output_a_mapper_device_over_a_loop_device_over_the_test_file", looped_test,
       on_a_loop_device(false, "") + "densescale mm img mapped", 1, "4\n", refusal("mapped"),
       mapped_nodes},
      {"output_a_mapper_device_over_the_test_loop_device", looped_test,
       on_a_loop_device(false, "") + "densescale mm disk mapped", 1, "4\n", refusal("mapped"),
       mapped_nodes},
      // Where on the devices beneath it a mapper device lies is not told:
      // it may not be any of them, but it may lie beside one.
      {"output_a_mapper_device_over_the_input_partition",
       {{"img", partitioned_image(false)}, {"t", worked_test}},
       on_a_loop_device(true, "/${n}p1") + "densescale p1 t mapped", 1, "4\n", refusal("mapped"),
       partition_mapped_nodes},
      {"output_a_mapper_device_over_the_partition_beside_the_input",
       {{"img", partitioned_image(false)}, {"t", worked_test}},
       on_a_loop_device(true, "/${n}p2") + "densescale p1 t mapped", 0, worked_echo, "",
       {{"img", partitioned_image(true)}, {"disk", "<other>"}, {"p1", "<other>"}, {"p2", "<other>"},
        {"mapped", "<other>"}}},
  };
}
// clang-format on

// Runs every case of `cases` that can be set up, and names those that cannot.
void expect_privileged_cases(const std::vector<run_case>& cases) {
  const bool emulated = !std::string(DENSESCALE_EMULATOR).empty();
  std::string skipped;
  for (const run_case& c : cases) {
    if (emulated && !c.runs_emulated) {
      std::printf("%s: not run under the emulator\n", c.name);
      continue;
    }
    sandbox box;
    ASSERT_TRUE(box.ok()) << c.name << ": cannot set up the directory";
    ASSERT_TRUE(box.write(c.files)) << c.name << ": cannot write the files";
    process_result r = box.run("PATH=$PATH:/usr/sbin:/sbin; " + c.command, c.kind);
    if (r.status == cannot_set_up) {
      skipped += std::string(skipped.empty() ? "" : "; ") + c.name + ": " + r.err;
      continue;
    }
    expect_case(c, c.name, box, r);
  }
  if (!skipped.empty()) GTEST_SKIP() << "cannot set up " << skipped;
}

TEST(run, privileged_cases) { expect_privileged_cases(privileged_cases()); }

TEST(run, loop_device_cases) { expect_privileged_cases(loop_device_cases()); }

TEST(run, mapper_device_cases) { expect_privileged_cases(mapper_device_cases()); }

// A reader's lease on the output, as file servers take them, holds the run
// until the reader lets it go, as it holds any writer. Not in the table:
// the reader, a Python program, needs more than a 64 KiB stack. Skipped
// where there is no Python, or the file system takes no lease.
// clang-format off
TEST(run, output_under_a_read_lease) {
  if (::access("/usr/bin/python3", X_OK) != 0)
    GTEST_SKIP() << "no /usr/bin/python3 (Debian package python3) to take a lease";
  // A reader that takes a read lease on o, says so in the file ready, and
  // lets the lease go once a writer breaks it (or ends after 10 s); where
  // it cannot take the lease, it says why in the file no-lease.
  const std::vector<file> with_lease_holder = {
      {"mm", worked_maxmin}, {"t", worked_test}, {"o", "old\n"},
      {"lease.py",
       "import fcntl, os, signal\n"
       "fd = os.open('o', os.O_RDONLY)\n"
       "def release(*_):\n"
       "    fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)\n"
       "    os._exit(0)\n"
       "signal.signal(signal.SIGIO, release)\n"
       "signal.alarm(10)\n"
       "try:\n"
       "    fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_RDLCK)\n"
       "except OSError as e:\n"
       "    open('no-lease', 'w').write(str(e))\n"
       "    os._exit(0)\n"
       "open('ready', 'w').close()\n"
       "while True:\n"
       "    signal.pause()\n"}};
  const run_case c = {"output_under_a_read_lease", with_lease_holder,
       "/usr/bin/python3 lease.py & i=0; while [ ! -e ready ] && [ ! -e no-lease ] && [ $i -lt 200 ]; "
       "do sleep 0.05; i=$((i + 1)); done; [ ! -e no-lease ] || { cat no-lease >&2; exit 77; }; "
       "[ -e ready ] || { echo the reader took no lease >&2; exit 99; }; densescale mm t o; s=$?; "
       "wait; exit $s",
       0, worked_echo, "", {{"o", worked_output}, {"ready", ""}}};
  sandbox box;
  ASSERT_TRUE(box.ok());
  ASSERT_TRUE(box.write(c.files));
  process_result r = box.run(c.command);
  if (r.status == cannot_set_up) GTEST_SKIP() << "no lease on " << box.dir() << ": " << r.err;
  expect_case(c, c.name, box, r);
}
// clang-format on

// ---------------------------------------------------------------------------
// Faults that only a library preloaded into the dynamically linked binary
// can make (see preload_faults.cc).

#ifdef DENSESCALE_PRELOAD_FAULTS
// A shell prefix that runs the next command with every allocation after
// start-up failing, each noted in the case's file allocations.
const std::string no_allocations =
    "LD_PRELOAD='" DENSESCALE_PRELOAD_FAULTS "' DENSESCALE_FAIL_ALLOCATIONS=$PWD/allocations ";

// A run allocates nothing once main has started, messages included, so
// that a failure is told as such where no allocation could succeed. A run
// whose allocation fails is ended by the C++ runtime, with status 134 and
// "terminate called", and the case's file allocations lists every one.
// clang-format off
std::vector<run_case> preloaded_fault_cases() {
  const std::vector<file> worked = {{"mm", worked_maxmin}, {"t", worked_test}};
  const std::vector<file> full = {{"mm", full_capacity().maxmin}, {"t", full_capacity().test}};
  const std::string run = no_allocations + "densescale mm t out";
  return {
      // name, files, command, status, stdout, stderr, files after
      {"complete_run_allocates_nothing", worked, run, 0, worked_echo, "", {{"out", worked_output}}},
      // Its bytes are the table's full_capacity case's to check.
      {"full_capacity_allocates_nothing", full, run + " >/dev/null && rm out", 0, "", "", {}},
      {"usage_allocates_nothing", {}, no_allocations + "densescale mm t", 1, "3\n", usage, {}},
      {"missing_input_allocates_nothing", worked, no_allocations + "densescale nope t out", 1, "4\n",
       "densescale: nope: No such file or directory\n", {}},
      {"refused_output_allocates_nothing", worked, no_allocations + "densescale mm t mm", 1, "4\n",
       "densescale: mm: output file is an input file\n", {}},
      {"quoted_name_allocates_nothing", worked,
       no_allocations + "densescale \"$(printf 'evil\\033[31mRED')\" t out", 1, "4\n",
       "densescale: 'evil'$'\\033''[31mRED': No such file or directory\n", {}},
      {"bad_number_allocates_nothing", {{"mm", "2 3\n0 10\n-1 ?" + std::string(50, 'x') + "\n"}, {"t", worked_test}},
       run, 1, "4\n0.000000,   10.000000\n",
       "densescale: mm:3:4: expected the second bound of feature 1, found \"?" + std::string(39, 'x') +
           "...\"\n",
       {{"out", ""}}},
      {"out_of_range_allocates_nothing", {{"mm", "1 2\n0 10\n"}, {"t", "1 5\n2147483648 5\n"}}, run,
       1, "4\n0.000000,   10.000000\n1 5.000000  \n",
       "densescale: t:2:1: the label of sample 2 is out of range (-2147483648 to 2147483647): "
       "\"2147483648\"\n",
       {{"out", ""}}},
      {"test_file_ending_early_allocates_nothing", {{"mm", worked_maxmin}, {"t", "1 5 1\n"}}, run, 1,
       pairs_echo + "1 5.000000  1.000000  \n",
       "densescale: t:2:1: expected the label of sample 2, found end of file; the max-min file "
       "asks for 3 samples of 2 features"
       ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks both)\n",
       {{"out", ""}}},
      {"count_over_capacity_allocates_nothing", {{"mm", "1 2000\n0 1\n"}, {"t", ""}}, run, 1, "4\n",
       "densescale: mm:1:3: the sample count 2000 is over the limit of 1999; split the test file "
       "into runs of at most 1999 samples, each with its own max-min file\n",
       {{"out", ""}}},
      {"failed_write_allocates_nothing", worked, no_allocations + "densescale mm t /dev/full", 1,
       worked_echo, "densescale: /dev/full: No space left on device\n", {}},
      // The first failure of a write is the one told: a non-blocking pipe
      // that is full (EAGAIN), then left by its reader (EPIPE, which alone
      // would be no failure), fails the run for the first.
      {"stdout_fails_with_eagain_then_epipe", full,
       "LD_PRELOAD='" DENSESCALE_PRELOAD_FAULTS "' DENSESCALE_STDOUT_ERRORS=EAGAIN,EPIPE "
       "densescale mm t out",
       1, "", "densescale: write error: " + std::string(std::strerror(EAGAIN)) + "\n",
       {{"out", full_capacity().output}}},
      // A write() that takes nothing would take nothing again: the run
      // fails as on a full disk, and does not spin. The output file is
      // emptied; the echo is lost.
      {"writes_that_take_nothing", worked,
       "LD_PRELOAD='" DENSESCALE_PRELOAD_FAULTS "' DENSESCALE_STALL_WRITES=1 densescale mm t out", 1,
       "",
       "densescale: out: No space left on device\n"
       "densescale: write error: No space left on device\n",
       {{"out", ""}}},
      // close() can be the first to report a failed write (on NFS, past a
      // disk quota): the output file is emptied all the same, so that a
      // file cut short never passes for a whole one...
      {"failed_close_empties_the_output", worked,
       "LD_PRELOAD='" DENSESCALE_PRELOAD_FAULTS "' DENSESCALE_FAIL_CLOSE=out densescale mm t out", 1,
       worked_echo, "densescale: out: Disk quota exceeded\n", {{"out", ""}}},
      // ...and where nothing can be taken back, the failure is still told.
      {"failed_close_of_a_device_reported", worked,
       "LD_PRELOAD='" DENSESCALE_PRELOAD_FAULTS "' DENSESCALE_FAIL_CLOSE=/dev/null "
       "densescale mm t /dev/null", 1,
       worked_echo, "densescale: /dev/null: Disk quota exceeded\n", {}},
  };
}
// clang-format on
#endif

TEST(run, preloaded_fault_cases) {
#ifndef DENSESCALE_PRELOAD_FAULTS
  GTEST_SKIP() << "no dynamically linked binary to preload a library into: " DENSESCALE_NO_PRELOAD;
#else
  for (const run_case& c : preloaded_fault_cases()) {
    sandbox box(DENSESCALE_DYNAMIC_BINARY);
    ASSERT_TRUE(box.ok()) << c.name << ": cannot set up the directory";
    ASSERT_TRUE(box.write(c.files)) << c.name << ": cannot write the files";
    expect_case(c, c.name, box, box.run(c.command, c.kind));
  }
#endif
}

// The first `count` lines of `text`.
std::string first_lines(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t n = 0; n < count; ++n) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// Where another stream of the run writes standard output's file, the echo
// goes in the blocks stdio would write there, whole blocks of the file's
// st_blksize: the other stream's bytes come after those the echo had filled
// by then, and the rest of the echo at the end. Elsewhere the echo may go
// in blocks of any size, and the table's full_capacity case covers it.
TEST(run, echo_blocks_where_another_stream_shares_its_file) {
  const generated_run& g = full_capacity();
  // A pipe's reader learns its st_blksize; a second open() of the same
  // regular file would write at an offset of its own.
  const std::string into_pipe =
      " | { stat -L -c %o /dev/stdin >blk; cat >log; }; exit ${PIPESTATUS[0]}";
  struct share_case {
    std::string name, maxmin, test, command;
    int status;
    std::string echo, other;  // the echo, and what the other stream writes
  };
  std::vector<share_case> cases;
  // Runs of the first `samples` samples, ending at echoes of many lengths:
  // with a header that asks for that many, or stopped after them by a label
  // that is no number.
  for (int samples : {57, 300, 1000, 1500, 1777}) {
    const std::string n = std::to_string(samples), next = std::to_string(samples + 1);
    const std::string maxmin = "100 " + n + g.maxmin.substr(g.maxmin.find('\n'));
    const std::string stopped = first_lines(g.test, samples) + "x\n";
    const std::string echo = first_lines(g.echo, 1 + 100 + samples);
    const std::string message =
        "densescale: t:" + next + ":1: expected the label of sample " + next + ", found \"x\"\n";
    cases.push_back({"output_file_on_the_pipe_of_standard_output, " + n + " samples", maxmin,
                     g.test, "densescale mm t /dev/stdout" + into_pipe, 0, echo,
                     first_lines(g.output, samples)});
    cases.push_back({"standard_error_on_the_same_pipe, " + n + " samples", g.maxmin, stopped,
                     "densescale mm t out 2>&1" + into_pipe, 1, echo, message});
    cases.push_back({"standard_error_in_the_same_file, " + n + " samples", g.maxmin, stopped,
                     "densescale mm t out >log 2>&1; s=$?; stat -c %o log >blk; exit $s", 1, echo,
                     message});
  }
  for (const share_case& c : cases) {
    sandbox box;
    ASSERT_TRUE(box.ok()) << c.name;
    ASSERT_TRUE(box.write({{"mm", c.maxmin}, {"t", c.test}})) << c.name;
    process_result r = box.run(c.command, shell::bash);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out + r.err, "") << c.name;
    std::map<std::string, std::string> files = snapshot(box.dir());
    const size_t block = std::strtoul(files["blk"].c_str(), nullptr, 10);
    ASSERT_GT(block, 0u) << c.name << ": st_blksize \"" << files["blk"] << "\"";
    const size_t written = c.echo.size() / block * block;
    const std::string expected = c.echo.substr(0, written) + c.other + c.echo.substr(written);
    EXPECT_EQ(first_difference(expected, files["log"]), "") << c.name << ": blocks of " << block;
  }
}

// ---------------------------------------------------------------------------
// Every truncation point of a small pair of files, against a model of what
// each prefix must give.

// One white-space separated word of a file and where it starts.
struct word {
  std::string text;
  int64_t line, column;
};

// Reads a file's words in order, as the tool's readers meet them.
class model_reader {
 public:
  model_reader(std::string name, const std::string& text) : name_(std::move(name)) {
    int64_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < text.size();) {
      if (isspace_in_c_locale(text[i])) {
        if (text[i] == '\n') ++line, line_start = i + 1;
        ++i;
        continue;
      }
      size_t start = i;
      i = end_of_token(text, i);
      words_.push_back(
          {text.substr(start, i - start), line, static_cast<int64_t>(start - line_start + 1)});
    }
    end_line_ = line;
    end_column_ = static_cast<int64_t>(text.size() - line_start + 1);
  }

  bool at_end() const { return next_ == words_.size(); }

  // Takes the next word as "%d" (integer) or "%f"; "" or the message of the
  // failure, "FILE:LINE:COLUMN: ...". The words of the model's files are
  // whole numbers or a lone sign; anything else is beyond the model.
  std::string take(const std::string& what, bool integer, double& value) {
    if (at_end())
      return name_ + ":" + std::to_string(end_line_) + ":" + std::to_string(end_column_) +
             ": expected " + what + ", found end of file";
    const word& w = words_[next_++];
    char* end = nullptr;
    errno = 0;
    value = integer ? static_cast<double>(std::strtol(w.text.c_str(), &end, 10))
                    : static_cast<double>(std::strtof(w.text.c_str(), &end));
    std::string at = name_ + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) + ": ";
    if (end == w.text.c_str()) return at + "expected " + what + ", found \"" + w.text + "\"";
    if (*end != '\0' || errno != 0) return at + "beyond the model: \"" + w.text + "\"";
    return "";
  }

 private:
  std::string name_;
  std::vector<word> words_;
  size_t next_ = 0;
  int64_t end_line_ = 1, end_column_ = 1;
};

// The message of a failure in the test file: its end of file also says
// what the max-min file asked for.
std::string sample_failure(const std::string& message, const feature_tables& t) {
  if (!message.ends_with("found end of file")) return message;
  return message + "; the max-min file asks for " + std::to_string(t.SIZE) + " samples of " +
         std::to_string(t.nfeatures) + (t.nfeatures == 1 ? " feature" : " features") +
         ": the test file holds fewer samples, or fewer values a sample (densescale-maxmin checks "
         "both)";
}

// Reads the two files into `t` as the stages do, noting in `p` how far it
// got: "" or the message of the failure, "FILE:LINE:COLUMN: ...".
std::string model_read(const std::string& maxmin_text, const std::string& test_text,
                       feature_tables& t, read_progress& p) {
  model_reader maxmin("mm", maxmin_text);
  double number = 0;
  // A header cut short leaves the missing counts at zero.
  if (!maxmin.at_end()) {
    if (std::string m = maxmin.take("the feature count", true, number); !m.empty()) return m;
    t.nfeatures = static_cast<int32_t>(number);
  }
  if (!maxmin.at_end()) {
    if (std::string m = maxmin.take("the sample count", true, number); !m.empty()) return m;
    t.SIZE = static_cast<int32_t>(number);
  }
  if (t.nfeatures > 10 || t.SIZE > 10) return "beyond the model: counts over 10";
  for (; p.pairs < t.nfeatures; ++p.pairs) {
    const std::string f = std::to_string(p.pairs);
    if (std::string m = maxmin.take("the first bound of feature " + f, false, number); !m.empty())
      return m;
    t.ranges[p.pairs].first = static_cast<float>(number);
    if (std::string m = maxmin.take("the second bound of feature " + f, false, number); !m.empty())
      return m;
    t.ranges[p.pairs].second = static_cast<float>(number);
  }
  model_reader test("t", test_text);
  for (; p.samples < t.SIZE; ++p.samples) {
    const int32_t i = p.samples + 1;
    const std::string s = std::to_string(i);
    p.values = -1;
    if (std::string m = test.take("the label of sample " + s, true, number); !m.empty())
      return sample_failure(m, t);
    t.labels[i] = static_cast<int32_t>(number);
    for (p.values = 0; p.values < t.nfeatures; ++p.values) {
      std::string what = "the value of feature " + std::to_string(p.values) + " of sample " + s;
      if (std::string m = test.take(what, false, number); !m.empty()) return sample_failure(m, t);
      t.values[p.values][i] = static_cast<float>(number);
    }
  }
  p.values = -1;
  return "";
}

struct expectation {
  int status = 0;
  std::string out, err, output;
};

// What "densescale mm t out" must do with these two files.
expectation model_run(const std::string& maxmin_text, const std::string& test_text) {
  auto t = std::make_unique<feature_tables>();
  read_progress p;
  const std::string failure = model_read(maxmin_text, test_text, *t, p);
  expectation e;
  e.out = "4\n" + expected_echo(*t, p);
  if (failure.empty()) {
    e.output = expected_output(*t);
  } else {
    e.status = 1;
    e.err = "densescale: " + failure + "\n";
  }
  return e;
}

TEST(run, every_truncation_point) {
  // Cuts of "16" give the complete bound 1; cuts of "2.5" and "-0.5" give
  // "2.", "-0." and "-0", which are numbers, and "-", which is not.
  const std::string maxmin = "2 2\n0 10\r\n-4\t16\n";
  const std::string test = "1 5 1\r\n-2 2.5 -0.5\n";
  struct cut {
    std::string maxmin, test;
  };
  std::vector<cut> cuts;
  for (size_t n = 0; n <= maxmin.size(); ++n) cuts.push_back({maxmin.substr(0, n), test});
  for (size_t n = 0; n < test.size(); ++n) cuts.push_back({maxmin, test.substr(0, n)});
  int complete = 0;
  for (const cut& c : cuts) {
    std::string name =
        "prefix \"" + escape_bytes(c.maxmin) + "\" | \"" + escape_bytes(c.test) + "\"";
    expectation e = model_run(c.maxmin, c.test);
    ASSERT_EQ(e.err.find("beyond the model"), std::string::npos) << name << ": " << e.err;
    if (e.status == 0) ++complete;
    sandbox box;
    ASSERT_TRUE(box.ok()) << name;
    ASSERT_TRUE(box.write({{"mm", c.maxmin}, {"t", c.test}})) << name;
    process_result r = box.run("densescale mm t out");
    EXPECT_LE(r.status, 1) << name << ": crashed or hung";
    EXPECT_EQ(r.status, e.status) << name;
    EXPECT_EQ(first_difference(e.out, r.out), "") << name << ": standard output";
    EXPECT_EQ(first_difference(e.err, r.err), "") << name << ": standard error";
    expect_files(name, {{"mm", c.maxmin}, {"t", c.test}, {"out", e.output}}, snapshot(box.dir()));
  }
  // Complete runs: the empty max-min file, the cuts "1" and "16" of the last
  // bound (with and without its newline), and the last value cut to "-0",
  // "-0." and "-0.5"; the rest end in an error.
  EXPECT_EQ(complete, 7) << "the model's count of complete prefixes";
}

}  // namespace

}  // namespace densescale
