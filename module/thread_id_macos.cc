// macOS only; the Linux form is thread_id_linux.cc.
#include <pthread.h>

#include "thread_id.h"

namespace desktop_native {

std::uint64_t current_thread_id() noexcept {
  std::uint64_t id = 0;
  // Asking about the calling thread (null) cannot fail.
  static_cast<void>(::pthread_threadid_np(nullptr, &id));
  return id;
}

}  // namespace desktop_native
