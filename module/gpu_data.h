// The JavaScript function that measures GPU load and memory use.
#pragma once

#include <node_api.h>

#include "napi/call_context.h"

namespace desktop_native {

// getMacOsGpuData(): a promise, returned at once, of {gpuUsagePercent, ramTotal, ramUsage} measured
// over 100 ms on a worker thread of the host. It rejects with Error "Failed to create GPU metrics
// sampler" or "Failed to get GPU metrics" when the measurement fails.
napi_value get_macos_gpu_data(napi::CallContext& call);

}  // namespace desktop_native
