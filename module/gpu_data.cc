#include "gpu_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "internal_failure.h"
#include "mac_gpu/internal_failure.h"
#include "mac_gpu/metrics/sampler.h"
#include "napi/async_job.h"
#include "napi/errors.h"
#include "napi/values.h"

namespace desktop_native {
namespace {

constexpr const char* kResourceName = "desktop_native::get_macos_gpu_data";
constexpr std::uint32_t kSamplingDurationMs = 100;

// Which step of the measurement failed. The error texts of mac_gpu stay behind on purpose: they
// describe the machine, and JavaScript gets only these two fixed messages.
enum class MeasurementFailure : std::uint8_t { create_sampler, get_metrics };

std::string_view message_of(MeasurementFailure failure) {
  switch (failure) {
    case MeasurementFailure::create_sampler:
      return "Failed to create GPU metrics sampler";
    case MeasurementFailure::get_metrics:
      return "Failed to get GPU metrics";
  }
  return "Failed to get GPU metrics";
}

struct GpuDataJob final : napi::AsyncJob {
  // Input, set on the JavaScript thread.
  std::uint32_t duration_ms = kSamplingDurationMs;
  // Output, set on the worker thread.
  std::variant<std::monostate, mac_gpu::Metrics, MeasurementFailure> outcome;

  void execute() override {
    try {
      // The sampler lives only in this scope, so it is released on this worker thread whatever
      // happens.
      base::Result<mac_gpu::Sampler, mac_gpu::Error> sampler = mac_gpu::Sampler::create();
      if (!sampler) {
        outcome = MeasurementFailure::create_sampler;
        return;
      }
      const base::Result<mac_gpu::Metrics, mac_gpu::Error> metrics =
          sampler.value().get_metrics(duration_ms);
      if (!metrics) {
        outcome = MeasurementFailure::get_metrics;
        return;
      }
      outcome = metrics.value();
    } catch (const mac_gpu::InternalFailure& failure) {
      // mac_gpu leaves the diagnostic to whoever catches its faults; this one names where the
      // fault was noticed rather than this handler.
      throw make_internal_failure(std::string(failure.what()), failure.where());
    }
  }

  napi_value settle(napi_env env) override {
    if (const auto* failure = std::get_if<MeasurementFailure>(&outcome)) {
      napi::throw_error(env, message_of(*failure));
    }
    const auto* metrics = std::get_if<mac_gpu::Metrics>(&outcome);
    check_invariant(metrics != nullptr, "the GPU data job ended without an outcome");
    napi_value result = napi::make_object(env);
    napi::set_property(env, result, "gpuUsagePercent",
                          napi::make_number(env, static_cast<double>(metrics->gpu_usage)));
    napi::set_property(env, result, "ramTotal",
                          napi::make_number(env, static_cast<double>(metrics->ram_total)));
    napi::set_property(env, result, "ramUsage",
                          napi::make_number(env, static_cast<double>(metrics->ram_usage)));
    return result;
  }
};

}  // namespace

napi_value get_macos_gpu_data(napi::CallContext& call) {
  return napi::queue_async_job(call.env(), kResourceName, std::make_unique<GpuDataJob>());
}

}  // namespace desktop_native
