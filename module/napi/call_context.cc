/*
 * Implements the lazy fetch of a call's arguments. Every accessor first calls fetch_arguments,
 * which asks the host once for the count, then for the arguments and the function's bound data,
 * and caches both.
 */
#include "napi/call_context.h"

#include "internal_failure.h"
#include "napi/loader.h"
#include "napi/status.h"

namespace desktop_native::napi {

std::size_t CallContext::argument_count() {
  fetch_arguments();
  return arguments_.size();
}

const char* CallContext::function_name() {
  fetch_arguments();
  return function_name_;
}

napi_value CallContext::argument(std::size_t index) {
  fetch_arguments();
  check_invariant(index < arguments_.size(), "argument index out of range");
  return arguments_[index];
}

void CallContext::fetch_arguments() {
  if (fetched_) return;
  const auto& host = napi::host();
  // The first query only counts; the second fills exactly that many slots.
  std::size_t count = 0;
  check_status(host.napi_get_cb_info(env_, info_, &count, nullptr, nullptr, nullptr),
               "napi_get_cb_info");
  arguments_.resize(count);
  std::size_t filled = count;
  void* data = nullptr;
  check_status(host.napi_get_cb_info(env_, info_, &filled, arguments_.data(), nullptr, &data),
               "napi_get_cb_info");
  function_name_ = static_cast<const char*>(data);
  check_invariant(filled == count, "the argument count changed between two queries");
  // This is set only after every check has passed, so a call that throws leaves the next read to
  // ask the host again.
  fetched_ = true;
}

}  // namespace desktop_native::napi
