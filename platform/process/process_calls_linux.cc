// Linux only: the Linux forms of the calls in process_calls.h (the macOS ones are in
// process_calls_mac.cc).
#include "process/process_calls.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

extern char** environ;

namespace platform {

char** process_environment() { return environ; }

bool open_cloexec_pipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

void discard_pending_signal(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  const timespec zero{};
  while (::sigtimedwait(&set, nullptr, &zero) == signal) {
  }
}

int open_exit_notice([[maybe_unused]] pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

void keep_large_blocks_in_heap() {
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void end_with_parent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

// There is no pthread_main_np here; the main thread is the one whose id is the process id.
bool on_main_thread() { return ::getpid() == ::gettid(); }

}  // namespace platform
