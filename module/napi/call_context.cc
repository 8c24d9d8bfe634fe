#include "napi/call_context.h"

#include "internal_failure.h"
#include "napi/loader.h"
#include "napi/status.h"

namespace desktop_native::napi {

std::size_t CallContext::argument_count() {
  fetch_arguments();
  return arguments_.size();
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
  check_status(host.napi_get_cb_info(env_, info_, &filled, arguments_.data(), nullptr, nullptr),
               "napi_get_cb_info");
  check_invariant(filled == count, "the argument count changed between two queries");
  fetched_ = true;
}

}  // namespace desktop_native::napi
