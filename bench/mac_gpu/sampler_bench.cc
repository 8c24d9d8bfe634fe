// Times one measurement as getMacOsGpuData makes it (Sampler::create, then get_metrics(100)) with
// the sample SoC description, beside its peer in the same run: the bare 100 ms window it sleeps
// through. The difference is what sampling, the registry walk and the memory queries cost.
#include <MacSystemStandIn.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "mac_gpu/metrics/sampler.h"
#include "mac_gpu/sources/libc_ram.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fastest, middle and slowest of one set of timed runs, in milliseconds.
struct Figures {
  double min_ms;
  double median_ms;
  double max_ms;
};

// Times `run` with the steady clock `runs` times, sorts the times and takes index size/2 as the
// median: with 20 runs, the eleventh fastest. `runs` must be at least 1, or front() and back()
// read an empty vector.
Figures time_runs(int runs, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

void print(const char* label, const Figures& f) {
  std::printf("%-44s min %8.3f ms  median %8.3f ms  max %8.3f ms\n", label, f.min_ms, f.median_ms,
              f.max_ms);
}

}  // namespace

int main() {
  ::setenv(mac_system_standin::kSocDescriptionVariable, VEXLO_SAMPLE_SOC_DESCRIPTION, 1);
  constexpr int kRuns = 20;
  // `last` keeps the latest successful metrics for the closing line; `failed` gathers a failure
  // from any of the four timed blocks.
  mac_gpu::Metrics last{};
  bool failed = false;

  print("measurement (create + get_metrics(100))", time_runs(kRuns, [&] {
          // A new sampler per run, so creation is inside every sample; a failed create returns
          // early and shortens that sample.
          auto sampler = mac_gpu::Sampler::create();
          if (!sampler) {
            failed = true;
            return;
          }
          auto metrics = sampler.value().get_metrics(100);
          if (metrics) last = metrics.value();
          failed = failed || !metrics;
        }));
  print("peer: the bare 100 ms window", time_runs(kRuns, [] {
          // Four sleeps of 25 ms make the 100 ms window; each may overrun, so the peer carries
          // scheduling slack too.
          for (int i = 0; i < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }));
  print("Sampler::create alone",
        time_runs(kRuns, [&] { failed = failed || !mac_gpu::Sampler::create(); }));
  print("libc_ram alone", time_runs(kRuns, [&] { failed = failed || !mac_gpu::libc_ram(); }));

  // Checked only after all four figures are printed, so they appear even when a run failed.
  if (failed) {
    std::fprintf(stderr, "a measurement failed\n");
    return 1;
  }
  std::printf("last measurement: gpu_usage %.4f, gpu_freq %u MHz, ram %llu of %llu bytes\n",
              static_cast<double>(last.gpu_usage), last.gpu_freq,
              static_cast<unsigned long long>(last.ram_usage),
              static_cast<unsigned long long>(last.ram_total));
  return 0;
}
