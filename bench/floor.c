/* The floor of the benchmark: what a run costs that only moves the bytes,
 * with nothing read as numbers and nothing formatted.
 *
 *   floor TESTFILE OUTFILE SIZE
 *
 * copies TESTFILE to standard output, as cat does, then writes SIZE bytes
 * (of blanks) to OUTFILE, truncating it first, 64 KiB per write() call.
 * Exit status 0, or 1 with a message on standard error. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char block[64 * 1024];

/* Writes all `n` bytes of `p` to `fd`; 0 on success. */
static int write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) return -1;
    p += w;
    n -= (size_t)w;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor TESTFILE OUTFILE SIZE\n");
    return 1;
  }
  int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    perror(argv[1]);
    return 1;
  }
  for (;;) {
    ssize_t n = read(in, block, sizeof block);
    if (n < 0) {
      perror(argv[1]);
      return 1;
    }
    if (n == 0) break;
    if (write_all(STDOUT_FILENO, block, (size_t)n) != 0) {
      perror("standard output");
      return 1;
    }
  }
  close(in);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    perror(argv[2]);
    return 1;
  }
  memset(block, ' ', sizeof block);
  for (long long left = atoll(argv[3]); left > 0; left -= (long long)sizeof block) {
    size_t n = left < (long long)sizeof block ? (size_t)left : sizeof block;
    if (write_all(out, block, n) != 0) {
      perror(argv[2]);
      return 1;
    }
  }
  if (close(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  return 0;
}
