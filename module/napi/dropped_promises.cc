#include "napi/dropped_promises.h"

#include <memory>
#include <optional>

#include "napi/deferred.h"
#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/promise_boundary.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native::napi {
namespace {

// The environment's instance data. The thread-safe function holds a reference on the environment,
// so the host finalizes it (function_closed) before the instance data (delete_queue).
struct DropQueue {
  napi_threadsafe_function function = nullptr;
  // The host has torn the function down with the environment; it must not be made again.
  bool closed = false;
};

constexpr const char* kResourceName = "desktop_native::dropped_deferred";

void delete_queue(napi_env /*env*/, void* data, void* /*hint*/) {
  delete static_cast<DropQueue*>(data);
}

void function_closed(napi_env /*env*/, void* data, void* /*hint*/) {
  auto* queue = static_cast<DropQueue*>(data);
  queue->function = nullptr;
  queue->closed = true;
}

void reject_dropped(napi_env env, napi_value /*callback*/, void* /*context*/, void* data) {
  auto* handle = static_cast<napi_deferred>(data);
  // No environment: the function is being torn down, and the promise goes with the environment.
  if (env == nullptr) return;
  settle_promise(
      env, Deferred::adopt(env, handle), std::nullopt,
      [](napi_env settling_env) -> napi_value { throw_error(settling_env, kDroppedMessage); });
}

DropQueue* find_queue(napi_env env) {
  void* data = nullptr;
  check_status(env, napi::host().napi_get_instance_data(env, &data), "napi_get_instance_data");
  return static_cast<DropQueue*>(data);
}

}  // namespace

void ensure_drop_queue(napi_env env) {
  const auto& host = napi::host();
  DropQueue* queue = find_queue(env);
  if (queue == nullptr) {
    auto made = std::make_unique<DropQueue>();
    check_status(env, host.napi_set_instance_data(env, made.get(), delete_queue, nullptr),
                 "napi_set_instance_data");
    queue = made.release();
  }
  if (queue->function != nullptr || queue->closed) return;
  // No JavaScript function: reject_dropped does the work, with the environment it is given.
  check_status(env,
               host.napi_create_threadsafe_function(
                   env, nullptr, nullptr, make_string(env, kResourceName), 0, 1, queue,
                   function_closed, nullptr, reject_dropped, &queue->function),
               "napi_create_threadsafe_function");
  check_status(env, host.napi_unref_threadsafe_function(env, queue->function),
               "napi_unref_threadsafe_function");
}

void reject_as_dropped(napi_env env, napi_deferred deferred) noexcept {
  void* data = nullptr;
  if (napi::host().napi_get_instance_data(env, &data) != napi_ok || data == nullptr) return;
  const auto* queue = static_cast<const DropQueue*>(data);
  if (queue->function == nullptr) return;
  // Fails only once the host is closing the function, when the promise is going away anyway.
  static_cast<void>(napi::host().napi_call_threadsafe_function(queue->function, deferred,
                                                                   napi_tsfn_nonblocking));
}

}  // namespace desktop_native::napi
