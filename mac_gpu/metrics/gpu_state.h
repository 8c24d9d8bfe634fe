// The GPU's load over one sample, from the residencies of its performance states.
#pragma once

#include <cstdint>
#include <span>

#include "mac_gpu/sources/io_report_iterator.h"

namespace mac_gpu {

struct GpuState {
  std::uint32_t freq = 0;  // MHz
  float usage = 0;
};

// Weighs the active states of one "GPUPH" channel by the frequency table `gpu_freqs` (MHz): the
// first state not named "IDLE", "DOWN" or "OFF" takes gpu_freqs[1], the next gpu_freqs[2], and
// so on. usage = max(average frequency, lowest) × active share / highest.
//
// Internal failures: an empty table; no more residencies than the table's entries after the
// first ("cacl_freq invalid data: <residencies> vs <frequencies>"); no active state, or fewer
// states from the first active one on than frequencies.
[[nodiscard]] GpuState calc_freq(std::span<const Residency> residencies,
                                 std::span<const std::uint32_t> gpu_freqs);

// The measurement over four samples: the frequencies' integer mean (their sum wraps at 2^32 as
// the kernel's counters would) and the usages' mean in single precision.
[[nodiscard]] GpuState average_gpu_states(std::span<const GpuState, 4> states);

}  // namespace mac_gpu
