/*
 * Builds a Sampler from the SoC frequency table and an IOReport subscription to the GPU
 * performance-state group. Each measurement takes four delta samples and computes a GpuState from
 * the GPUPH channel of each one. It then averages the four states and adds the memory figures.
 * Source errors are returned unchanged, while calc_freq's internal failures leave as exceptions.
 */
#include "mac_gpu/metrics/sampler.h"

#include <array>

#include "mac_gpu/metrics/gpu_state.h"
#include "mac_gpu/sources/libc_ram.h"

namespace mac_gpu {
namespace {

constexpr std::size_t kSamples = 4;

// Only this channel of the subscribed subgroup feeds the load figures; every other channel in a
// sample is skipped.
bool is_performance_channel(const IOReportItem& item) {
  return item.group == "GPU Stats" && item.subgroup == "GPU Performance States" &&
         item.channel == "GPUPH";
}

}  // namespace

base::Result<Sampler, Error> Sampler::create() {
  const std::array wanted{
      WantedChannel{.group = "GPU Stats", .subgroup = "GPU Performance States"}};
  base::Result<SocInfo, Error> soc = SocInfo::create();
  if (!soc) return base::unexpected(std::move(soc).error());
  base::Result<IOReport, Error> ior = IOReport::create(wanted);
  if (!ior) return base::unexpected(std::move(ior).error());
  return Sampler(std::move(soc).value(), std::move(ior).value());
}

base::Result<Metrics, Error> Sampler::get_metrics(std::uint32_t duration_ms) {
  base::Result<std::vector<IOReportSample>, Error> taken = ior_.get_samples(duration_ms, kSamples);
  if (!taken) return base::unexpected(std::move(taken).error());
  std::vector<IOReportSample>& samples = taken.value();
  std::array<GpuState, kSamples> states{};
  // A sample with no GPUPH channel keeps its zeroed state, which still counts as one of the four
  // in the average.
  for (std::size_t i = 0; i < kSamples; ++i) {
    // Each delta sample is released as soon as it has been read.
    IOReportIterator channels = std::move(samples[i].iterator);
    while (const std::optional<IOReportItem> item = channels.next()) {
      // Should several matching channels appear in one sample, the last one wins.
      if (is_performance_channel(*item))
        states[i] = calc_freq(cfio_get_residencies(item->item), soc_.gpu_freqs);
    }
  }
  // Read after the GPU samples, so the memory figures describe the end of the window rather than
  // its average.
  const base::Result<RamFigures, Error> ram = libc_ram();
  if (!ram) return base::unexpected(ram.error());
  const GpuState average = average_gpu_states(states);
  return Metrics{
      .gpu_freq = average.freq,
      .gpu_usage = average.usage,
      .ram_total = ram.value().total,
      .ram_usage = ram.value().used,
  };
}

}  // namespace mac_gpu
