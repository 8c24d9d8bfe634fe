// Deferreds dropped without being settled.
//
// Each environment gets, with its first promise, a thread-safe function kept in its instance data,
// through which a dropped deferred is rejected on the environment's JavaScript thread with an Error
// whose message is kDroppedMessage. The function is unref'd so that it never keeps the event loop
// alive: a rejection queued while nothing else keeps the loop running is lost with the process.
#pragma once

#include <node_api.h>

#include <string_view>

namespace desktop_native::napi {

inline constexpr std::string_view kDroppedMessage =
    "the pending result of a desktop_native call was dropped without being settled";

// Makes the environment's thread-safe function unless it exists. JavaScript thread only.
void ensure_drop_queue(napi_env env);

// Queues `deferred` for rejection. Without a queue (the environment is being torn down) the
// promise goes with its environment. JavaScript thread only.
void reject_as_dropped(napi_env env, napi_deferred deferred) noexcept;

}  // namespace desktop_native::napi
