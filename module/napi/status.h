// Node-API statuses that can only mean a fault become internal failures.
#pragma once

#include <node_api.h>

#include "base/source_location.h"

namespace desktop_native::napi {

// Thrown in place of an internal failure when the host refused a call because it can no longer
// run JavaScript: its environment is shutting down (a Worker being terminated, the process
// exiting). Nobody is left to see a result or an error then.
struct HostCannotRunJavaScript {};

// Raises an internal failure naming the operation and the status unless the status is napi_ok.
void check_status(napi_status status, const char* operation,
                  base::SourceLocation where = base::SourceLocation::current());

// The same for calls that may run while the environment shuts down, which then throw
// HostCannotRunJavaScript instead.
void check_status(napi_env env, napi_status status, const char* operation,
                  base::SourceLocation where = base::SourceLocation::current());

}  // namespace desktop_native::napi
