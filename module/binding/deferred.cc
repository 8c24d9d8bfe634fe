#include "binding/deferred.h"

#include "binding/dropped_promises.h"
#include "binding/status.h"
#include "napi_loader.h"

namespace desktop_native::binding {

std::pair<Deferred, napi_value> Deferred::create(napi_env env) {
  // The queue first: once the promise exists, nothing may fail before the Deferred owns it.
  ensure_drop_queue(env);
  napi_deferred handle = nullptr;
  napi_value promise = nullptr;
  check_status(env, node_api::host().napi_create_promise(env, &handle, &promise),
               "napi_create_promise");
  return {Deferred(env, handle), promise};
}

Deferred::~Deferred() {
  if (handle_ != nullptr) reject_as_dropped(env_, handle_);
}

}  // namespace desktop_native::binding
