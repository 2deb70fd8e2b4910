// A library to preload into a dynamically linked densescale, that makes
// faults from the moment main starts, as its environment asks:
//
//   DENSESCALE_FAIL_ALLOCATIONS=LOG  every allocation fails (ENOMEM), and
//                                    each is noted, one line, in file LOG
//   DENSESCALE_STALL_WRITES=1        every write() but to standard error
//                                    takes no byte and returns 0
//   DENSESCALE_FAIL_CLOSE=PATH       close() of a descriptor open on the
//                                    file PATH names closes it and fails
//                                    with EDQUOT, as on NFS past a quota
//   DENSESCALE_STDOUT_ERRORS=E,F     the first write() to standard output
//                                    fails with errno E, every later one
//                                    with F (each EAGAIN or EPIPE)
//
// The run never calls fsync() or fdatasync(): close() is where a write's
// late failure reaches it.
//
// Start-up (the loader, the C and C++ runtimes) allocates as it pleases:
// main is reached through the C library's __libc_start_main, which this
// library stands in for. glibc lets a program replace malloc, and calls
// the replacement itself; operator new calls malloc.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
// glibc's own allocator, under the names it keeps for it.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

// The log of failed allocations, once main has started; null before.
const char* allocation_log = nullptr;
// Whether writes take nothing, once main has started.
bool stall_writes = false;
// The file whose descriptors fail to close, once main has started; null
// before.
const char* fail_close_path = nullptr;
// The errno of the first failed write() to standard output and of every
// later one, once main has started; 0 where they do not fail.
int first_stdout_error = 0, later_stdout_error = 0;

// The errno named `name`, EAGAIN or EPIPE, or 0.
int errno_named(const char* name, size_t length) {
  if (length == 6 && std::strncmp(name, "EAGAIN", 6) == 0) return EAGAIN;
  if (length == 5 && std::strncmp(name, "EPIPE", 5) == 0) return EPIPE;
  return 0;
}

// Appends "WHAT SIZE\n" to the log, through no allocation.
void note(const char* what, size_t size) {
  char line[64];
  size_t n = std::strlen(what);
  std::memcpy(line, what, n);
  line[n++] = ' ';
  char digits[24];
  size_t d = 0;
  do digits[d++] = static_cast<char>('0' + size % 10);
  while ((size /= 10) != 0);
  while (d > 0) line[n++] = digits[--d];
  line[n++] = '\n';
  int fd = ::open(allocation_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ::syscall(SYS_write, fd, line, n);
  ::syscall(SYS_close, fd);
}

// Whether the allocation `what` of `size` bytes is to fail; notes it.
bool fails(const char* what, size_t size) {
  if (allocation_log == nullptr) return false;
  note(what, size);
  errno = ENOMEM;
  return true;
}

using main_function = int (*)(int, char**, char**);
main_function real_main = nullptr;

// main, once the faults that the environment asks for are set.
int faulty_main(int argc, char** argv, char** envp) {
  const char* log = std::getenv("DENSESCALE_FAIL_ALLOCATIONS");
  const char* stall = std::getenv("DENSESCALE_STALL_WRITES");
  const char* close_path = std::getenv("DENSESCALE_FAIL_CLOSE");
  stall_writes = stall != nullptr && std::strcmp(stall, "1") == 0;
  fail_close_path = close_path != nullptr && *close_path != '\0' ? close_path : nullptr;
  if (const char* errors = std::getenv("DENSESCALE_STDOUT_ERRORS")) {
    const char* comma = std::strchr(errors, ',');
    if (comma != nullptr) {
      first_stdout_error = errno_named(errors, static_cast<size_t>(comma - errors));
      later_stdout_error = errno_named(comma + 1, std::strlen(comma + 1));
    }
  }
  allocation_log = log != nullptr && *log != '\0' ? log : nullptr;
  return real_main(argc, argv, envp);
}

}  // namespace

extern "C" {

int __libc_start_main(main_function main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
  using start_function =
      int (*)(main_function, int, char**, void (*)(), void (*)(), void (*)(), void*);
  auto start = reinterpret_cast<start_function>(::dlsym(RTLD_NEXT, "__libc_start_main"));
  real_main = main;
  return start(faulty_main, argc, argv, init, fini, rtld_fini, stack_end);
}

void* malloc(size_t size) { return fails("malloc", size) ? nullptr : __libc_malloc(size); }

void* calloc(size_t count, size_t size) {
  return fails("calloc", count * size) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
  return fails("realloc", size) ? nullptr : __libc_realloc(old, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  return fails("aligned_alloc", size) ? nullptr : __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
  return fails("memalign", size) ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (fails("posix_memalign", size)) return ENOMEM;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t size) { return fails("valloc", size) ? nullptr : __libc_valloc(size); }

void* pvalloc(size_t size) { return fails("pvalloc", size) ? nullptr : __libc_pvalloc(size); }

ssize_t write(int fd, const void* data, size_t size) {
  if (stall_writes && fd != STDERR_FILENO) return 0;
  if (fd == STDOUT_FILENO && first_stdout_error != 0) {
    errno = first_stdout_error;
    first_stdout_error = later_stdout_error;
    return -1;
  }
  return ::syscall(SYS_write, fd, data, size);
}

int close(int fd) {
  struct stat open_file, named_file;
  const bool fails = fail_close_path != nullptr && ::fstat(fd, &open_file) == 0 &&
                     ::stat(fail_close_path, &named_file) == 0 &&
                     open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
  const long result = ::syscall(SYS_close, fd);
  if (!fails || result != 0) return static_cast<int>(result);
  errno = EDQUOT;
  return -1;
}

}  // extern "C"
