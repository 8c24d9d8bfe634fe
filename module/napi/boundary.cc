#include "napi/boundary.h"

#include <optional>
#include <string>

#include "internal_failure.h"
#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native::napi {
namespace {

// Runs with an internal failure already in hand, so nothing here raises another: statuses are
// read, but there is nothing left to do when the host refuses.
void throw_internal_error(napi_env env, const std::optional<std::string>& text) {
  const auto& host = napi::host();
  bool pending = false;
  if (host.napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value dropped = nullptr;
    static_cast<void>(host.napi_get_and_clear_last_exception(env, &dropped));
  }
  std::string message(kInternalErrorPhrase);
  if (text) message.append(": ").append(*text);
  napi_value js_message = nullptr;
  napi_value error = nullptr;
  if (message.size() <= kMaxStringBytes &&
      host.napi_create_string_utf8(env, message.data(), message.size(), &js_message) == napi_ok &&
      host.napi_create_error(env, nullptr, js_message, &error) == napi_ok) {
    static_cast<void>(host.napi_throw(env, error));
  }
}

}  // namespace

napi_value call_synchronously(napi_env env, napi_callback_info info,
                              SynchronousFunction function) noexcept {
  try {
    CallContext call(env, info);
    return function(call);
  } catch (const PendingJavaScriptException&) {
    return nullptr;
  } catch (const HostCannotRunJavaScript&) {
    return nullptr;
  } catch (...) {
    try {
      throw_internal_error(env, capture_internal_failure().text());
    } catch (...) {
      // Even the message could not be built; the call ends without an error rather than
      // letting an exception into the host.
    }
    return nullptr;
  }
}

}  // namespace desktop_native::napi
