// macOS only: the macOS forms of the calls in process_calls.h (the Linux ones are in
// process_calls_linux.cc).
#include "process/process_calls.h"

#include <crt_externs.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

char** process_environment() { return *_NSGetEnviron(); }

// macOS has no pipe2. The gap between pipe and fcntl only matters to a fork from another thread
// at that moment, which would hand the child two stray descriptors.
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

// No such request exists here; the resident agent ends when its request descriptor does.
void end_with_parent() {}

bool on_main_thread() { return ::pthread_main_np() == 1; }

}  // namespace platform
