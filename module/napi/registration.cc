/*
 * Exporter::add creates each exported function with its name as the function's data, gives it a
 * finalizer that does nothing, and sets it on the exports object under its property key, in the
 * order of the calls. A refusal while JavaScript has an exception pending stops registration
 * quietly, for this call and every later one. Any other refused status ends the process through
 * registration_fault, with a message naming the property, the operation and the status.
 */
#include "napi/registration.h"

#include <cstdlib>
#include <string>

#include "napi/loader.h"

namespace desktop_native::napi {
namespace {

// Attached to each exported function; the only data is the name, a literal that outlives the
// process, so there is nothing to release.
void finalize_nothing(node_api_basic_env /*env*/, void* /*data*/, void* /*hint*/) {}

[[noreturn]] void registration_fault(const char* property, const char* operation, napi_status status) {
  // For property "x", operation "napi_set_property" and status 1, the message reads "cannot
  // register x: napi_set_property failed with status 1".
  const std::string message = std::string("cannot register ") + property + ": " + operation +
                              " failed with status " + std::to_string(static_cast<int>(status));
  napi::host().napi_fatal_error("desktop_native", NAPI_AUTO_LENGTH, message.c_str(),
                                    message.size());
  std::abort();  // The host's fatal error does not return; this only tells the compiler so.
}

}  // namespace

Exporter& Exporter::add(const char* property, const char* name, napi_callback callback) noexcept {
  if (stopped_) return *this;
  const auto& host = napi::host();
  // False when registration has to stop here because JavaScript has an exception pending.
  const auto succeeded = [&](napi_status status, const char* operation) {
    if (status == napi_ok) return true;
    bool pending = false;
    // A call can fail with some other status while an exception is pending, so the host is asked
    // as well; if that query itself fails, the failure counts as a fault.
    if (status == napi_pending_exception ||
        (host.napi_is_exception_pending(env_, &pending) == napi_ok && pending)) {
      // Makes the check at the top of add return at once for every later export.
      stopped_ = true;
      return false;
    }
    // Never returns, so the lambda only ever gives true or false.
    registration_fault(property, operation, status);
  };

  napi_value function = nullptr;
  napi_value key = nullptr;
  // The && chain short-circuits: after the first step that gives false, the later host calls are
  // skipped and the property is never set.
  static_cast<void>(
      succeeded(host.napi_create_function(env_, name, NAPI_AUTO_LENGTH, callback,
                                          const_cast<char*>(name), &function),
                "napi_create_function") &&
      succeeded(host.napi_add_finalizer(env_, function, nullptr, &finalize_nothing, nullptr, nullptr),
                "napi_add_finalizer") &&
      succeeded(host.napi_create_string_utf8(env_, property, NAPI_AUTO_LENGTH, &key),
                "napi_create_string_utf8") &&
      succeeded(host.napi_set_property(env_, exports_, key, function), "napi_set_property"));
  return *this;
}

}  // namespace desktop_native::napi
