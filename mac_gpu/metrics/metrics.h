// One GPU and memory measurement.
#pragma once

#include <cstdint>

namespace mac_gpu {

struct Metrics {
  std::uint32_t gpu_freq =
      0;                // average GPU frequency over the window, MHz (not shown to JavaScript)
  float gpu_usage = 0;  // a fraction, normally from 0 to 1 (1 is a fully busy GPU)
  std::uint64_t ram_total = 0;  // bytes installed
  std::uint64_t ram_usage = 0;  // bytes in use
};

}  // namespace mac_gpu
