// Linux only; the macOS form is thread_id_macos.cc.
#include <unistd.h>

#include "thread_id.h"

namespace desktop_native {

std::uint64_t current_thread_id() noexcept { return static_cast<std::uint64_t>(::gettid()); }

}  // namespace desktop_native
