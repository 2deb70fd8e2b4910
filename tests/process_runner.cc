/*
 * Runs a command line in a child process under a time limit and gathers what it leaves: status,
 * two output streams and the files of a directory. A caller makes a temp_dir, may put inputs there
 * with write_file, passes its path to run_shell, then looks at the result, at snapshot or at
 * first_difference. The child writes into two memory files rather than pipes, so run_shell can
 * wait for its end first and read afterwards, with no pipe to fill up and block it. Failures come
 * back as values: a status of -1, an empty path, false or a marker text.
 */
#include "process_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace densescale {

namespace {

// Gives a marker text instead of an error when the file cannot be opened, so a snapshot still
// holds an entry for that name.
std::string read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<unreadable>";
  std::string text = read_whole(fd);
  ::close(fd);
  return text;
}

}  // namespace

process_result run_shell(const std::string& shell, const std::string& command,
                         const std::string& dir, const std::string& path, int seconds) {
  // The status stays at its initial -1 on both paths that never start the command, which no ended
  // command can give; err then says which step failed.
  process_result result;
  memory_file out_file("stdout"), err_file("stderr");
  if (!out_file.ok() || !err_file.ok()) {
    result.err = "memfd_create failed";
    return result;
  }
  int out_fd = out_file.fd(), err_fd = err_file.fd();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // Its own process group, so that whatever the command leaves running can
  // be ended as one; default signal actions and no blocked signal, as a
  // shell would start it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string limit = std::to_string(seconds);
  std::string path_variable = "PATH=" + path;
  // The array holds bare pointers into `limit`, `shell` and `command`, so those strings must
  // outlive the spawn call; the null pointer ends the list.
  std::vector<char*> argv = {const_cast<char*>("timeout"),       limit.data(),
                             const_cast<char*>(shell.c_str()),   const_cast<char*>("-c"),
                             const_cast<char*>(command.c_str()), nullptr};
  std::vector<char*> envp = {path_variable.data(), const_cast<char*>("LC_ALL=C"), nullptr};
  pid_t pid = -1;
  // `timeout` itself is looked up in the PATH of this process; the `path` argument reaches only
  // the child's environment.
  int spawned = ::posix_spawnp(&pid, "timeout", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    result.err = "posix_spawnp failed";
  } else {
    // Wait without reaping: while the leader is a zombie its process group
    // id cannot be taken by anyone else, so the kill reaches only ours.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A command that exits with 3 gives 3; if the leader dies of SIGKILL, signal 9, the status is
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = out_file.content();
    result.err = err_file.content();
  }
  return result;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return entries;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = dir + "/" + name;
    struct stat info;
    // lstat does not follow a symbolic link, so the link itself is recorded, even a dangling one.
    // Only regular files are opened: opening a fifo for reading would block until a writer came.
    if (::lstat(full.c_str(), &info) != 0) {
      entries[name] = "<vanished>";
    } else if (S_ISREG(info.st_mode)) {
      entries[name] = read_file(full);
    } else if (S_ISDIR(info.st_mode)) {
      entries[name] = "<directory>";
    } else if (S_ISFIFO(info.st_mode)) {
      entries[name] = "<fifo>";
    } else if (S_ISLNK(info.st_mode)) {
      char target[4096];
      ssize_t n = ::readlink(full.c_str(), target, sizeof target);
      // readlink writes no terminating null, so the length must come from n; a failed call leaves
      // just "-> ".
      entries[name] = "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else {
      entries[name] = "<other>";
    }
  }
  ::closedir(d);
  return entries;
}

temp_dir::temp_dir() {
  // mkdtemp replaces the X's in place, hence a writable array and not a string literal. On failure
  // path_ stays empty, which callers can test and the destructor takes as nothing to remove.
  char name[] = "/tmp/densescale_run.XXXXXX";
  if (::mkdtemp(name) != nullptr) path_ = name;
}

temp_dir::~temp_dir() {
  if (path_.empty()) return;
  // With an error code, a failed removal is dropped instead of thrown; an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool write_file(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes no byte ends the loop too, as retrying it could go on forever; `left`
    // then stays above 0 and the result is false.
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  // close comes first in the condition so that the descriptor is released even after a short
  // write, and its own late failure counts as well.
  return ::close(fd) == 0 && left == 0;
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  // Short texts are shown whole; long ones around their first difference.
  constexpr size_t shown_whole = 2000;
  if (expected.size() <= shown_whole && actual.size() <= shown_whole)
    return "expected \"" + escape_bytes(expected) + "\"\n  actual \"" + escape_bytes(actual) + "\"";
  // The range is cut to the shorter text so that mismatch reads past neither end. When one text is
  // a prefix of the other, `at` is the shorter size.
  size_t at = static_cast<size_t>(
      std::mismatch(expected.begin(), expected.begin() + std::min(expected.size(), actual.size()),
                    actual.begin())
          .first -
      expected.begin());
  size_t line = 1 + static_cast<size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
  // With `at` 2500 the excerpt starts at 2440 and covers up to 120 bytes; with `at` 50 it starts
  // at 0. As `from` never exceeds either size, substr cannot throw.
  size_t from = at > 60 ? at - 60 : 0;
  return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
         ", first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
         ")\nexpected \"..." + escape_bytes(expected.substr(from, 120)) + "\"\n  actual \"..." +
         escape_bytes(actual.substr(from, 120)) + "\"";
}

}  // namespace densescale
