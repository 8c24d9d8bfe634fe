// Linux only: the Linux forms of the calls in process_calls.h (the macOS ones are in
// process_calls_mac.cc).
#include "process/process_calls.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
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

// Our descriptors are made close-on-exec atomically (pipe2, O_CLOEXEC, F_DUPFD_CLOEXEC), so a
// child gets only what the file actions name. Closing the host's other descriptors in the child
// as well (posix_spawn_file_actions_addclosefrom_np) would make every start fail where the kernel
// has no close_range and /proc is missing; the stand-in does without.
int pass_only_first_descriptors(posix_spawn_file_actions_t*, short*, int) { return 0; }

bool limit_address_space(std::size_t bytes) {
  const rlimit cap{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_AS, &cap) == 0;
}

// There is no pthread_main_np here; the main thread is the one whose id is the process id.
bool on_main_thread() { return ::getpid() == ::gettid(); }

}  // namespace platform
