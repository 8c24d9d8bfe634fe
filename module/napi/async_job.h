// Work that runs on the host's worker pool and settles a promise.
//
// A job is one object with an input half, filled on the JavaScript thread before it is queued, and
// an output half, filled by execute on a worker thread; settle turns the output into the promise's
// value on the JavaScript thread. Anything execute throws is kept as an internal failure and
// settles the promise through the boundary of promise_boundary.h; so does any other status than
// success at completion. A job the host cancels never settles itself: its promise is rejected as
// dropped (dropped_promises.h).
#pragma once

#include <node_api.h>

#include <memory>

namespace desktop_native::napi {

class AsyncJob {
 public:
  AsyncJob() = default;
  AsyncJob(const AsyncJob&) = delete;
  AsyncJob& operator=(const AsyncJob&) = delete;
  virtual ~AsyncJob() = default;

  // On a worker thread. Must not touch JavaScript.
  virtual void execute() = 0;
  // On the JavaScript thread, after execute returned: the value to resolve with. A JavaScript
  // exception it throws (napi::throw_error) rejects the promise with that exception.
  [[nodiscard]] virtual napi_value settle(napi_env env) = 0;
};

// Makes a promise, queues `job` under `resource_name` (what async hooks and diagnostics show) and
// returns the promise. Should making or queueing the work item fail, the promise is rejected for
// that internal failure rather than left pending. `queued`, when given, receives the work item,
// which stays valid until the host completes it (for napi_cancel_async_work).
[[nodiscard]] napi_value queue_async_job(napi_env env, const char* resource_name,
                                         std::unique_ptr<AsyncJob> job,
                                         napi_async_work* queued = nullptr);

}  // namespace desktop_native::napi
