/*
 * Settles the module's promises and turns internal failures into rejections. settle_promise runs
 * the caller's settle only when no failure is already in hand. It then takes any pending
 * JavaScript exception. It rejects with a wrapping Error when there is a failure, with the
 * exception alone when only that is pending, and resolves with settle's value otherwise. Without
 * an environment it gives up instead. The wrapping Error carries the failure under "panic": an
 * Error with the failure's text, or, when there is none, an Error with kUnknownPanicMessage whose
 * "cause" is a type-tagged external holding a copy of the failure.
 */
#include "napi/promise_boundary.h"

#include <memory>
#include <string>

#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native::napi {
namespace {

void delete_failure(napi_env /*env*/, void* data, void* /*hint*/) {
  delete static_cast<InternalFailure*>(data);
}

// The failure itself, handed to JavaScript as an opaque value that only this module can recognise.
napi_value make_failure_external(napi_env env, const InternalFailure& failure) {
  const auto& host = napi::host();
  // Should napi_create_external fail, the unique_ptr still frees the copy; once it succeeds,
  // delete_failure frees it when the host finalizes the external.
  auto copy = std::make_unique<InternalFailure>(failure);
  napi_value external = nullptr;
  check_status(env, host.napi_create_external(env, copy.get(), delete_failure, nullptr, &external),
               "napi_create_external");
  static_cast<void>(copy.release());
  // Tagging comes after the release because, by now, the external already owns the copy even if
  // tagging fails.
  check_status(env, host.napi_type_tag_object(env, external, &kInternalFailureTag),
               "napi_type_tag_object");
  return external;
}

napi_value make_panic(napi_env env, const InternalFailure& failure) {
  if (failure.text()) return make_error(env, *failure.text());
  napi_value panic = make_error(env, kUnknownPanicMessage);
  set_property(env, panic, "cause", make_failure_external(env, failure));
  return panic;
}

napi_value make_settling_failure_error(napi_env env, const InternalFailure& failure,
                                       std::optional<napi_value> exception) {
  napi_value error =
      make_error(env, exception ? kSettlingFailureWithExceptionPhrase : kSettlingFailurePhrase);
  set_property(env, error, "panic", make_panic(env, failure));
  if (exception) set_property(env, error, "cause", *exception);
  return error;
}

std::optional<napi_value> take_pending_exception(napi_env env) {
  const auto& host = napi::host();
  bool pending = false;
  check_status(env, host.napi_is_exception_pending(env, &pending), "napi_is_exception_pending");
  // The exception is cleared so that the host will make the rejection's Error at all; most
  // Node-API calls refuse to run while one is pending.
  if (!pending) return std::nullopt;
  napi_value exception = nullptr;
  check_status(env, host.napi_get_and_clear_last_exception(env, &exception),
               "napi_get_and_clear_last_exception");
  return exception;
}

// The environment is going away: nobody can see the promise any more, but a failure must not
// vanish without a trace.
void give_up(Deferred& deferred, const std::optional<InternalFailure>& failure) noexcept {
  if (failure) {
    // napi_fatal_error does not return; the process ends with the failure's text, or with
    // kUnknownPanicMessage when the failure has none.
    const std::string text = failure->text().value_or(std::string(kUnknownPanicMessage));
    napi::host().napi_fatal_error("desktop_native", NAPI_AUTO_LENGTH, text.c_str(),
                                      text.size());
  }
  // Releasing stops the Deferred's destructor from queueing the handle as dropped in an
  // environment that is gone.
  static_cast<void>(deferred.release());
}

}  // namespace

namespace detail {

void settle_promise(napi_env env, Deferred deferred, std::optional<InternalFailure> failure,
                    SettleFunction settle, void* context) noexcept {
  if (env == nullptr) {
    give_up(deferred, failure);
    return;
  }
  const auto& host = napi::host();
  napi_value value = nullptr;
  // With a failure already in hand, settle is never run, so the job's value is never built from a
  // failed execute.
  if (!failure && settle != nullptr) {
    try {
      value = settle(env, context);
      // A null value turns into an internal failure here, instead of resolving the promise with
      // nothing.
      check_invariant(value != nullptr, "a promise was to be resolved without a value");
    } catch (const PendingJavaScriptException&) {
      // Taken below with whatever else is pending.
    } catch (const HostCannotRunJavaScript&) {
      give_up(deferred, failure);
      return;
    } catch (...) {
      failure = capture_internal_failure();
    }
  }
  try {
    // This is taken even when there is a failure. For example, if settle threw a TypeError through
    // throw_type_error, this takes it and the promise is rejected with that TypeError. If execute
    // failed and nothing is pending, the promise is rejected with kSettlingFailurePhrase and a
    // "panic" property.
    const std::optional<napi_value> exception = take_pending_exception(env);
    if (failure) {
      napi_value error = make_settling_failure_error(env, *failure, exception);
      check_status(env, host.napi_reject_deferred(env, deferred.release(), error),
                   "napi_reject_deferred");
    } else if (exception) {
      check_status(env, host.napi_reject_deferred(env, deferred.release(), *exception),
                   "napi_reject_deferred");
    } else {
      check_status(env, host.napi_resolve_deferred(env, deferred.release(), value),
                   "napi_resolve_deferred");
    }
  } catch (const HostCannotRunJavaScript&) {
    give_up(deferred, failure);
  } catch (...) {
    // Even the rejection could not be made. The failure's diagnostic is on standard error, and
    // there is nobody else left to tell: the promise stays pending.
    static_cast<void>(capture_internal_failure());
    // Releasing keeps the destructor from queueing this handle for a second rejection through the
    // drop queue.
    static_cast<void>(deferred.release());
  }
}

}  // namespace detail

napi_value reject_pending_exception(napi_env env) {
  const std::optional<napi_value> exception = take_pending_exception(env);
  // The caller must have an exception pending; otherwise check_invariant throws, and no promise is
  // made.
  check_invariant(exception.has_value(), "a promise was to be rejected for an exception that is not pending");
  // The exception is taken before the promise is made, because napi_create_promise would fail
  // while it is still pending.
  auto [deferred, promise] = Deferred::create(env);
  // settle rethrows the saved exception, so settle_promise finds it pending and rejects the new
  // promise with it.
  settle_promise(env, std::move(deferred), std::nullopt,
                 [thrown = *exception](napi_env settling_env) -> napi_value { throw_value(settling_env, thrown); });
  return promise;
}

}  // namespace desktop_native::napi
