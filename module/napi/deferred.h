// The settling side of a promise made by the module.
//
// Settling gives the handle up to the host, which frees it. A Deferred destroyed while it still
// holds its handle sends it to be rejected with an Error saying kDroppedMessage on the JavaScript
// thread (see dropped_promises.h), so that no promise of the module stays pending for ever. A
// Deferred is made, settled and destroyed on the JavaScript thread of its environment; only the
// work that decides its fate may run elsewhere.
#pragma once

#include <node_api.h>

#include <utility>

namespace desktop_native::napi {

class Deferred {
 public:
  // A new promise and the deferred that settles it. The first call in an environment also makes
  // that environment's queue of dropped deferreds.
  [[nodiscard]] static std::pair<Deferred, napi_value> create(napi_env env);
  // Takes over a handle that was given up earlier, to settle it after all.
  [[nodiscard]] static Deferred adopt(napi_env env, napi_deferred handle) noexcept {
    return Deferred(env, handle);
  }

  Deferred(Deferred&& other) noexcept
      : env_(other.env_), handle_(std::exchange(other.handle_, nullptr)) {}
  Deferred& operator=(Deferred&&) = delete;
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;
  ~Deferred();

  // Gives the handle up: to napi_resolve_deferred or napi_reject_deferred, or to nobody when the
  // environment is going away with the promise. Null once given up.
  [[nodiscard]] napi_deferred release() noexcept { return std::exchange(handle_, nullptr); }

 private:
  Deferred(napi_env env, napi_deferred handle) noexcept : env_(env), handle_(handle) {}

  napi_env env_;
  napi_deferred handle_;
};

}  // namespace desktop_native::napi
