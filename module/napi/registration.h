// Puts exported functions on the exports object, in the order of the calls to `add`.
#pragma once

#include <node_api.h>

namespace desktop_native::napi {

class Exporter {
 public:
  Exporter(napi_env env, napi_value exports) noexcept : env_(env), exports_(exports) {}

  // Creates the function under its function-object `name` and sets it as `property`. Once the
  // host reports a pending exception, this and every later `add` do nothing, so the functions
  // after it are missing. Any other refusal leaves the module unusable and ends the process.
  // `name` must live as long as the process (a literal): the function carries it as its data, for
  // the `code` of its argument errors (CallContext::function_name).
  Exporter& add(const char* property, const char* name, napi_callback callback) noexcept;

 private:
  napi_env env_;
  napi_value exports_;
  bool stopped_ = false;
};

}  // namespace desktop_native::napi
