// Linux only; the macOS form is thread_id_mac.cc.
//
// gettid gives the kernel's id of the calling thread, the TID that /proc, `top -H` and gdb show.
// glibc has offered a wrapper for it since 2.30; pthread_self's value is an address, not this id.
#include <unistd.h>

#include "thread_id.h"

namespace desktop_native {

std::uint64_t current_thread_id() noexcept { return static_cast<std::uint64_t>(::gettid()); }

}  // namespace desktop_native
