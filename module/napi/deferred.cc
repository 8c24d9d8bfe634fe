#include "napi/deferred.h"

#include "napi/dropped_promises.h"
#include "napi/loader.h"
#include "napi/status.h"

namespace desktop_native::napi {

std::pair<Deferred, napi_value> Deferred::create(napi_env env) {
  // The queue first: once the promise exists, nothing may fail before the Deferred owns it.
  ensure_drop_queue(env);
  napi_deferred handle = nullptr;
  napi_value promise = nullptr;
  check_status(env, napi::host().napi_create_promise(env, &handle, &promise),
               "napi_create_promise");
  return {Deferred(env, handle), promise};
}

Deferred::~Deferred() {
  if (handle_ != nullptr) reject_as_dropped(env_, handle_);
}

}  // namespace desktop_native::napi
