/*
 * Turns the residencies of one GPU performance-state channel into an average frequency and a usage
 * fraction, and averages four such results. calc_freq lines the frequency table, minus its first
 * entry, up with the states from the first active one on. It weights each frequency by its state's
 * share of the active residency, then scales by the active share of all residency. Inputs that
 * cannot be lined up end in fail, which throws.
 */
#include "mac_gpu/metrics/gpu_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "mac_gpu/internal_failure.h"

namespace mac_gpu {
namespace {

bool is_inactive(std::string_view name) {
  return name == "IDLE" || name == "DOWN" || name == "OFF";
}

// Truncating, with NaN and negatives as 0 and the top saturating.
std::uint32_t to_mhz(double value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also maps to
  // 0.
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295U;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

GpuState calc_freq(std::span<const Residency> residencies,
                   std::span<const std::uint32_t> gpu_freqs) {
  if (gpu_freqs.empty()) fail("GPU frequency table is empty");
  const auto freqs = gpu_freqs.subspan(1);
  const std::size_t m = freqs.size();
  const std::size_t r = residencies.size();
  // There must be more residencies than usable frequencies; for example, 5 residencies against 4
  // frequencies passes, while 4 against 4 fails.
  if (r <= m) fail("cacl_freq invalid data: " + std::to_string(r) + " vs " + std::to_string(m));

  const auto first_active =
      std::find_if(residencies.begin(), residencies.end(),
                   [](const Residency& state) { return !is_inactive(state.name); });
  if (first_active == residencies.end()) fail("GPU performance states are all idle");
  // Index of the first active state; residencies[offset + i] is matched with freqs[i].
  const auto offset = static_cast<std::size_t>(first_active - residencies.begin());

  double active = 0;
  double total = 0;
  for (std::size_t i = 0; i < r; ++i) {
    const auto residency = static_cast<double>(residencies[i].residency);
    if (i >= offset) active += residency;
    total += residency;
  }

  // m is 0 only when the table has a single entry and at least one residency; checked here so
  // freqs.front() and freqs.back() below never read an empty span.
  if (m == 0) fail("GPU frequency table has no active frequencies");
  double average = 0;
  for (std::size_t i = 0; i < m; ++i) {
    // Fails when fewer states follow the first active one than there are frequencies.
    if (offset + i >= r) {
      fail("GPU performance state " + std::to_string(offset + i) + " out of range for " +
           std::to_string(r) + " residencies");
    }
    // With no active residency the average stays 0, and ratio is 0 too, so usage comes out 0
    // rather than dividing by zero.
    if (active != 0) {
      average += freqs[i] * (static_cast<double>(residencies[offset + i].residency) / active);
    }
  }

  const double lowest = freqs.front();
  const double highest = freqs.back();
  const double ratio = total != 0 ? active / total : 0;
  // Example: IDLE 50, then 30 and 20, with table {0, 400, 800}: active 50, total 100, average
  // 400·0.6 + 800·0.4 = 560, usage max(560, 400) × 0.5 / 800 = 0.35.
  return GpuState{
      .freq = to_mhz(average),
      .usage = static_cast<float>(std::max(average, lowest) * ratio / highest),
  };
}

GpuState average_gpu_states(std::span<const GpuState, 4> states) {
  std::uint32_t freq_sum = 0;
  float usage_sum = 0;
  for (const GpuState& state : states) {
    freq_sum += state.freq;
    usage_sum += state.usage;
  }
  // Integer division truncates: frequencies 1000, 1001, 1001 and 1001 sum to 4003 and give 1000.
  return GpuState{.freq = freq_sum / 4, .usage = usage_sum * 0.25F};
}

}  // namespace mac_gpu
