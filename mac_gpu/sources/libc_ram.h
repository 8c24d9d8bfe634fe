// The machine's physical memory, from the kernel.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "mac_gpu/error.h"

namespace mac_gpu {

struct RamFigures {
  std::uint64_t used = 0;   // bytes in use
  std::uint64_t total = 0;  // bytes installed
};

// Errors: "Failed to get total memory", "Failed to get memory stats".
[[nodiscard]] base::Result<RamFigures, Error> libc_ram();

}  // namespace mac_gpu
