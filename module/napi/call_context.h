// One call of an exported function as the Node-API layer sees it: the environment, the arguments
// and the function's name, which are fetched from the host only when the first one is read, so
// that functions taking none never ask.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <vector>

namespace desktop_native::napi {

class CallContext {
 public:
  CallContext(napi_env env, napi_callback_info info) noexcept : env_(env), info_(info) {}
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  [[nodiscard]] napi_env env() const noexcept { return env_; }

  // The number of arguments really passed, an explicit undefined included.
  [[nodiscard]] std::size_t argument_count();
  // The function-object name the function was registered under, or null for one made without it.
  [[nodiscard]] const char* function_name();
  // The argument at `index`, which must be below argument_count().
  [[nodiscard]] napi_value argument(std::size_t index);

 private:
  void fetch_arguments();

  napi_env env_;
  napi_callback_info info_;
  bool fetched_ = false;
  std::vector<napi_value> arguments_;
  const char* function_name_ = nullptr;
};

}  // namespace desktop_native::napi
