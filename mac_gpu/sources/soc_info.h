// What the I/O registry tells about the SoC: the GPU's performance-state frequencies, from the
// "voltage-states9" property of the power manager entry "pmgr" (class "AppleARMIODevice").
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "mac_gpu/error.h"

namespace mac_gpu {

struct SocInfo {
  // Megahertz, in the property's order; entry 0 has no matching active state. Empty when the
  // registry has no "pmgr" entry.
  std::vector<std::uint32_t> gpu_freqs;

  // Errors: "AppleARMIODevice not found", "Failed to get properties for pmgr". A "pmgr" entry
  // without "voltage-states9" is an internal failure.
  [[nodiscard]] static base::Result<SocInfo, Error> create();
};

}  // namespace mac_gpu
