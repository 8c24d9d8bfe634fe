// The catching boundary of the synchronous exported functions. The host calls `synchronous<F>`;
// F sees plain C++ through the readers and value makers, and whatever it throws stops here:
// a JavaScript exception it raised is left pending for the host, and an internal failure becomes
// an Error with kInternalErrorPhrase.
#pragma once

#include <node_api.h>

#include <string_view>

#include "napi/call_context.h"

namespace desktop_native::napi {

inline constexpr std::string_view kInternalErrorPhrase =
    "an internal error occurred in the desktop_native module";

using SynchronousFunction = napi_value (*)(CallContext& call);

napi_value call_synchronously(napi_env env, napi_callback_info info,
                              SynchronousFunction function) noexcept;

// The callback handed to the host. Functions are created without bound data, so each exported
// function gets its own instantiation.
template <SynchronousFunction Function>
napi_value synchronous(napi_env env, napi_callback_info info) noexcept {
  return call_synchronously(env, info, Function);
}

}  // namespace desktop_native::napi
