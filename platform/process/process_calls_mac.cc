// macOS only: the macOS forms of the calls in process_calls.h (the Linux ones are in
// process_calls_linux.cc).
#include "process/process_calls.h"

#include <crt_externs.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

char** process_environment() { return *_NSGetEnviron(); }

// macOS has no pipe2 (nor SOCK_CLOEXEC for socketpair), so a pipe cannot be made close-on-exec
// at once. The gap between pipe and fcntl only matters to a fork from another of the host's
// threads at that moment, which would hand that child two stray descriptors; our own children are
// started with POSIX_SPAWN_CLOEXEC_DEFAULT (pass_only_first_descriptors) and get none of them.
bool open_cloexec_pipe(int fds[2]) {
  if (::pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (::fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      errno = error;
      return false;
    }
  }
  return true;
}

// No sigtimedwait here: sigwait takes a signal only once it is pending, so it cannot block.
void discard_pending_signal(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  for (;;) {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, signal) != 1) return;
    int taken = 0;
    sigwait(&set, &taken);
  }
}

// Exit notices by descriptor are a Linux feature; the caller polls instead.
int open_exit_notice(pid_t) { return -1; }

// The system allocator has no such switch, and returns freed large blocks lazily anyway.
void keep_large_blocks_in_heap() {}

// POSIX_SPAWN_CLOEXEC_DEFAULT closes in the child every descriptor the file actions do not name,
// whatever its flags, so a long-lived agent holds nothing of the host app (its sockets, its
// files, the write end of another child's pipe, which would otherwise never see its end). The
// targets of dup2 and open actions count as named; the inherit actions say so once more for
// descriptors 0 to count - 1, so the rule does not rest on that reading of the manual.
int pass_only_first_descriptors(posix_spawn_file_actions_t* actions, short* flags, int count) {
  for (int fd = 0; fd < count; ++fd) {
    if (const int error = ::posix_spawn_file_actions_addinherit_np(actions, fd)) return error;
  }
  *flags = static_cast<short>(*flags | POSIX_SPAWN_CLOEXEC_DEFAULT);
  return 0;
}

// RLIMIT_AS is accepted here but not enforced (the kernel takes it as RLIMIT_RSS, which it does
// not enforce either), and the memory limits the system does enforce are private interfaces. The
// agent relies on the per-file limits it applies before opening faces.
bool limit_address_space(std::size_t) { return false; }

bool on_main_thread() { return ::pthread_main_np() == 1; }

}  // namespace platform
