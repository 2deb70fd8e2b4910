/* Runs a command where socket() fails with EAFNOSUPPORT, as in a sandbox
 * that allows no address family:
 *
 *   no_sockets COMMAND [ARGUMENT...]
 *
 * Exits 77, saying why, where the filter cannot be set up or does not take
 * hold, so that a test that needs it is skipped. */
#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: no_sockets COMMAND [ARGUMENT...]\n");
    return 2;
  }
#ifdef __NR_socket
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAFNOSUPPORT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    fprintf(stderr, "no seccomp filter: %s\n", strerror(errno));
    return 77;
  }
#endif
  if (socket(AF_UNIX, SOCK_STREAM, 0) >= 0 || errno != EAFNOSUPPORT) {
    fprintf(stderr, "socket() still works under the filter\n");
    return 77;
  }
  execvp(argv[1], argv + 1);
  fprintf(stderr, "no_sockets: %s: %s\n", argv[1], strerror(errno));
  return 127;
}
