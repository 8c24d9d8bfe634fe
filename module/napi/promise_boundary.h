// The boundary in which the module settles its promises, on the JavaScript thread.
//
// `settle` gives the value to resolve with; a JavaScript exception it throws (napi::throw_error)
// rejects the promise with that very exception. An internal failure, kept from a worker thread or
// raised while settling, rejects it with an Error saying kSettlingFailurePhrase whose property
// "panic" is an Error with the failure's text (or "Unknown panic", with the failure itself as its
// "cause": an external tagged with kInternalFailureTag). A JavaScript exception pending beside an
// internal failure becomes the outer Error's "cause", and its message says both happened.
//
// When the host can no longer run JavaScript (its environment is shutting down) nothing is settled:
// with an internal failure in hand the process ends through napi_fatal_error, without one the
// promise goes with its environment.
#pragma once

#include <node_api.h>

#include <optional>
#include <string_view>
#include <type_traits>

#include "internal_failure.h"
#include "napi/deferred.h"

namespace desktop_native::napi {

inline constexpr std::string_view kSettlingFailurePhrase =
    "an internal failure occurred in the desktop_native module while the promise was being settled";
inline constexpr std::string_view kSettlingFailureWithExceptionPhrase =
    "an internal failure occurred in the desktop_native module while the promise was being "
    "settled, and a JavaScript exception was thrown as well";
inline constexpr std::string_view kUnknownPanicMessage = "Unknown panic";

// Marks the external that carries a failure without text, for napi_check_object_type_tag.
inline constexpr napi_type_tag kInternalFailureTag = {0x6465736b'746f705fULL,
                                                      0x6661696c'75726531ULL};

namespace detail {
using SettleFunction = napi_value (*)(napi_env env, void* context);
void settle_promise(napi_env env, Deferred deferred, std::optional<InternalFailure> failure,
                    SettleFunction settle, void* context) noexcept;
}  // namespace detail

// Settles `deferred`: rejected for `failure` when there is one (then `settle` is not called),
// otherwise with what `settle(env)` gives or throws.
template <class Settle>
void settle_promise(napi_env env, Deferred deferred, std::optional<InternalFailure> failure,
                    Settle&& settle) noexcept {
  using Function = std::remove_reference_t<Settle>;
  detail::settle_promise(
      env, std::move(deferred), std::move(failure),
      [](napi_env settling_env, void* context) {
        return (*static_cast<Function*>(context))(settling_env);
      },
      &settle);
}

// Rejects `deferred` for an internal failure.
inline void reject_for_failure(napi_env env, Deferred deferred, InternalFailure failure) noexcept {
  detail::settle_promise(env, std::move(deferred), std::move(failure), nullptr, nullptr);
}

// A new promise, rejected with the JavaScript exception pending now, which is cleared: a function
// that returns a promise rejects for its argument errors rather than throwing them.
[[nodiscard]] napi_value reject_pending_exception(napi_env env);

}  // namespace desktop_native::napi
