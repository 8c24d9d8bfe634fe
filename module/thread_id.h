// The id the kernel gives the calling thread, the one a debugger or `top -H` shows. Each platform
// finds it its own way (thread_id_linux.cc, thread_id_mac.cc).
#pragma once

#include <cstdint>

namespace desktop_native {

[[nodiscard]] std::uint64_t current_thread_id() noexcept;

}  // namespace desktop_native
