#include "napi/status.h"

#include <string>

#include "internal_failure.h"
#include "napi/loader.h"

namespace desktop_native::napi {
namespace {

// Whether a failed status means that the host can no longer run JavaScript.
bool host_cannot_run_javascript(napi_env env, napi_status status) noexcept {
  if (status == napi_cannot_run_js) return true;
  if (status != napi_pending_exception) return false;
  // Hosts give napi_cannot_run_js only to modules built for a newer Node-API version than ours;
  // to us they say napi_pending_exception, with nothing pending.
  bool pending = false;
  return napi::host().napi_is_exception_pending(env, &pending) == napi_ok && !pending;
}

}  // namespace

void check_status(napi_status status, const char* operation, base::SourceLocation where) {
  if (status == napi_ok) return;
  raise_internal_failure(std::string(operation) + " failed with status " +
                             std::to_string(static_cast<int>(status)),
                         where);
}

void check_status(napi_env env, napi_status status, const char* operation,
                  base::SourceLocation where) {
  if (status != napi_ok && host_cannot_run_javascript(env, status)) throw HostCannotRunJavaScript{};
  check_status(status, operation, where);
}

}  // namespace desktop_native::napi
