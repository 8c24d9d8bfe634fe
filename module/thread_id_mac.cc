// macOS only; the Linux form is thread_id_linux.cc.
//
// pthread_threadid_np gives the system-wide 64-bit id of a thread, the one lldb, Instruments and
// the crash reports show. macOS has no gettid; its mach thread ports are per task and reused.
#include <pthread.h>

#include "thread_id.h"

namespace desktop_native {

std::uint64_t current_thread_id() noexcept {
  std::uint64_t id = 0;
  // For the calling thread (null) it cannot fail.
  static_cast<void>(::pthread_threadid_np(nullptr, &id));
  return id;
}

}  // namespace desktop_native
