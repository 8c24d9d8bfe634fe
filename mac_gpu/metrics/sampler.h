// Measures GPU load and memory use: the frequency table, a subscription to the GPU's
// performance-state channel, and the kernel's memory figures.
//
// Built for one measurement and released right after it, on the thread that made it; samplers
// share nothing, so several threads may each run their own at once.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "mac_gpu/error.h"
#include "mac_gpu/metrics/metrics.h"
#include "mac_gpu/sources/io_report.h"
#include "mac_gpu/sources/soc_info.h"

namespace mac_gpu {

class Sampler {
 public:
  // Errors of SocInfo::create and IOReport::create, unchanged ("Failed to get channels" where the
  // machine has no GPU performance-state channel).
  [[nodiscard]] static base::Result<Sampler, Error> create();

  // Four samples over about duration_ms, then the memory figures. Errors: those of
  // IOReport::get_samples and libc_ram.
  // Throws InternalFailure when the platform's data breaks the computation (see calc_freq).
  [[nodiscard]] base::Result<Metrics, Error> get_metrics(std::uint32_t duration_ms);

 private:
  Sampler(SocInfo soc, IOReport ior) : soc_(std::move(soc)), ior_(std::move(ior)) {}

  SocInfo soc_;
  IOReport ior_;
};

}  // namespace mac_gpu
